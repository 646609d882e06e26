#pragma once
// The engine-wide texture settings that the quality level chooses: the
// anisotropic filtering mode and the master texture limit (mip levels
// dropped from every texture). Main thread only.
#include <cstdint>

enum AnisotropicMode : int32_t
{
    kAnisotropicDisable = 0,
    kAnisotropicEnable = 1,
    kAnisotropicForceEnable = 2,
};

// Modes outside 0 to 2 are kept to that range.
void SetGlobalAnisotropicMode(int32_t mode);
int32_t GetGlobalAnisotropicMode();

// An equal limit does nothing. A new one is stored; with reload, every
// loaded texture is to be uploaded again at it, which counts as one reload
// pass (no texture upload reads the limit yet, so there is nothing more).
void SetMasterTextureLimit(int32_t limit, bool reload);
int32_t GetMasterTextureLimit();
int32_t GetMasterTextureLimitReloadCount();
