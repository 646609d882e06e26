#include "Runtime/Rendering/Texture/TextureSettings.h"

#include <algorithm>

namespace
{
int32_t gAnisotropicMode = kAnisotropicEnable;
int32_t gMasterTextureLimit = 0;
int32_t gReloadCount = 0;
} // namespace

void SetGlobalAnisotropicMode(int32_t mode)
{
    gAnisotropicMode = std::clamp<int32_t>(mode, kAnisotropicDisable, kAnisotropicForceEnable);
}

int32_t GetGlobalAnisotropicMode()
{
    return gAnisotropicMode;
}

void SetMasterTextureLimit(int32_t limit, bool reload)
{
    if (limit == gMasterTextureLimit)
        return;
    gMasterTextureLimit = limit;
    if (reload)
        ++gReloadCount;
}

int32_t GetMasterTextureLimit()
{
    return gMasterTextureLimit;
}

int32_t GetMasterTextureLimitReloadCount()
{
    return gReloadCount;
}
