#pragma once
// One quality level: a named set of rendering and performance settings.
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Math/Vector3f.h"

class SafeReadTransfer;

inline constexpr int32_t kQualitySettingVersion = 2;
inline constexpr int32_t kDefaultQualityLevelCount = 6;

struct QualitySetting
{
    // Constructors, not an aggregate: the labelled arrays hand their label
    // to the name.
    QualitySetting() : QualitySetting(kMemString) {}
    explicit QualitySetting(MemoryLabel label) : name("Very Low", 8, label) {}
    QualitySetting(const QualitySetting& other) = default;
    QualitySetting& operator=(const QualitySetting& other) = default;

    static const char* GetTypeString() { return "QualitySetting"; }
    template<class Visitor> void Transfer(Visitor& transfer);

    EngineString name;
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 3.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split{1.0f / 15.0f, 0.2f, 7.0f / 15.0f};
    int32_t shadowmaskMode = 0;
    int32_t blendWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 4;
    float resolutionScalingFixedDPIFactor = 1.0f;
};

// "Very Low", "Low", "Medium", "High", "Very High", "Ultra", in that order.
void MakeDefaultQualityLevels(QualitySetting (&levels)[kDefaultQualityLevelCount]);
// The names of the six default levels.
const char* GetDefaultQualityLevelName(int32_t index);
// Brings the level's fields into their allowed values.
void MakeQualitySettingConsistent(QualitySetting& level);

template<class Visitor> void QualitySetting::Transfer(Visitor& transfer)
{
    transfer.SetVersion(kQualitySettingVersion);
    transfer.Transfer(name, "name");
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset");
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split");
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split");
    transfer.Transfer(shadowmaskMode, "shadowmaskMode");
    transfer.Transfer(blendWeights, "blendWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation", 1);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes");
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition");
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice");
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize");
    transfer.Transfer(resolutionScalingFixedDPIFactor, "resolutionScalingFixedDPIFactor");
    transfer.Align();
    if constexpr (std::is_same_v<Visitor, SafeReadTransfer>)
    {
        // Version 1 had an on/off "syncToVBL" where the count is now; a level
        // without it keeps the count it has.
        if (transfer.StoredVersionEquals(1))
        {
            bool syncToVBL = false;
            transfer.Transfer(syncToVBL, "syncToVBL");
            if (transfer.DidReadLastProperty())
                vSyncCount = syncToVBL ? 1 : 0;
        }
    }
}
