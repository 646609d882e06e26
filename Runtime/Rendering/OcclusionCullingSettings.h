#pragma once
// The scene's occlusion-culling settings, one per scene; the active scene's
// sits in its manager-context slot. The baked occlusion data it will name
// comes with the culling subsystem; the scene manager needs only the
// scene's own object, so this class stores nothing yet.
#include "Runtime/Objects/GameManager.h"

class OcclusionCullingSettings : public LevelGameManager
{
public:
    OcclusionCullingSettings(MemoryLabel label, ObjectCreationMode mode);
    ~OcclusionCullingSettings() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

// Class "OcclusionCullingSettings", type ID 29, base LevelGameManager.
void RegisterOcclusionCullingSettingsClass();
