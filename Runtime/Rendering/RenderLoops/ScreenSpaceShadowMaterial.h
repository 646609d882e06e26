#pragma once
// The material of the screen-space shadow pass, made on first use from its built-in shader
// setting and forgotten by the runtime clean-up, so that the next run makes
// it again from that run's settings. Main thread only.
class Material;

// The slot itself: null until the pass first makes its material.
Material*& GetScreenSpaceShadowMaterialSlot();
// The clean-up entry.
void ClearScreenSpaceShadowMaterial(void* userData);
