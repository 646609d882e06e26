#include "Runtime/Player/QualitySetting.h"

#include <algorithm>
#include <cstring>

namespace
{
// The fields in which the six default levels differ; the rest keep the new
// record's values.
struct DefaultLevel
{
    const char* name;
    int32_t pixelLightCount;
    int32_t shadows;
    int32_t shadowResolution;
    int32_t shadowCascades;
    float shadowDistance;
    int32_t shadowmaskMode;
    int32_t blendWeights;
    int32_t textureQuality;
    int32_t anisotropicTextures;
    int32_t antiAliasing;
    int32_t vSyncCount;
    bool softParticles;
    bool softVegetation;
    bool realtimeReflectionProbes;
    bool billboardsFaceCameraPosition;
    float lodBias;
    int32_t particleRaycastBudget;
};

constexpr DefaultLevel kDefaultLevels[kDefaultQualityLevelCount] = {
    {"Very Low", 0, 0, 0, 1, 15.0f, 0, 1, 1, 0, 0, 0, false, false, false, false, 0.3f, 4},
    {"Low", 0, 0, 0, 1, 20.0f, 0, 2, 0, 0, 0, 0, false, false, false, false, 0.4f, 16},
    {"Medium", 1, 1, 0, 1, 20.0f, 0, 2, 0, 1, 0, 1, false, false, false, false, 0.7f, 64},
    {"High", 2, 2, 1, 2, 40.0f, 1, 2, 0, 1, 0, 1, false, true, true, true, 1.0f, 256},
    {"Very High", 3, 2, 2, 2, 70.0f, 1, 4, 0, 2, 2, 1, true, true, true, true, 1.5f, 1024},
    {"Ultra", 4, 2, 2, 4, 150.0f, 1, 4, 0, 2, 2, 1, true, true, true, true, 2.0f, 4096},
};

// 1, 2 or 4: a 3 goes down to 2.
int32_t OneTwoOrFour(int32_t value)
{
    if (value < 1)
        return 1;
    if (value == 3)
        return 2;
    return std::min(value, 4);
}
} // namespace

void MakeDefaultQualityLevels(QualitySetting (&levels)[kDefaultQualityLevelCount])
{
    for (int32_t i = 0; i < kDefaultQualityLevelCount; ++i)
    {
        const DefaultLevel& source = kDefaultLevels[i];
        QualitySetting& level = levels[i];
        const MemoryLabel label = level.name.GetMemoryLabel();
        level = QualitySetting(label);
        level.name = EngineString(source.name, std::strlen(source.name), label);
        level.pixelLightCount = source.pixelLightCount;
        level.shadows = source.shadows;
        level.shadowResolution = source.shadowResolution;
        level.shadowCascades = source.shadowCascades;
        level.shadowDistance = source.shadowDistance;
        level.shadowmaskMode = source.shadowmaskMode;
        level.blendWeights = source.blendWeights;
        level.textureQuality = source.textureQuality;
        level.anisotropicTextures = source.anisotropicTextures;
        level.antiAliasing = source.antiAliasing;
        level.vSyncCount = source.vSyncCount;
        level.softParticles = source.softParticles;
        level.softVegetation = source.softVegetation;
        level.realtimeReflectionProbes = source.realtimeReflectionProbes;
        level.billboardsFaceCameraPosition = source.billboardsFaceCameraPosition;
        level.lodBias = source.lodBias;
        level.particleRaycastBudget = source.particleRaycastBudget;
    }
}

const char* GetDefaultQualityLevelName(int32_t index)
{
    return index >= 0 && index < kDefaultQualityLevelCount ? kDefaultLevels[index].name : "";
}

void MakeQualitySettingConsistent(QualitySetting& level)
{
    level.pixelLightCount = std::max(level.pixelLightCount, 0);
    level.shadows = std::clamp(level.shadows, 0, 2);
    level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
    level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
    level.shadowCascades = OneTwoOrFour(level.shadowCascades);
    if (level.antiAliasing < 2)
        level.antiAliasing = 0;
    else if (level.antiAliasing < 4)
        level.antiAliasing = 2;
    else if (level.antiAliasing < 8)
        level.antiAliasing = 4;
    else
        level.antiAliasing = 8;
    level.shadowDistance = std::max(level.shadowDistance, 0.0f);
    level.shadowNearPlaneOffset = std::max(level.shadowNearPlaneOffset, 0.0f);
    level.blendWeights = OneTwoOrFour(level.blendWeights);
    level.textureQuality = std::clamp(level.textureQuality, 0, 10);
    level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 2);
    // Written so that a NaN bias also becomes the floor.
    if (!(level.lodBias > 0.01f))
        level.lodBias = 0.01f;
    level.vSyncCount = std::clamp(level.vSyncCount, 0, 4);
    level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
}
