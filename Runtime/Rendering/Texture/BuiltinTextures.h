#pragma once
// The engine's own small textures, made on first use and freed by the
// runtime clean-up.
class Texture2D;

// The 4 by 4 opaque white texture; null only when memory is exhausted.
Texture2D* GetBuiltinWhiteTexture();
