#pragma once
// The scene's environment lighting settings, one per scene; the active
// scene's sits in its manager-context slot. Fog, ambient light, skybox and
// sun come with the lighting subsystem; the scene manager needs only the
// scene's own object, so this class stores nothing yet.
#include "Runtime/Objects/GameManager.h"

class RenderSettings : public LevelGameManager
{
public:
    RenderSettings(MemoryLabel label, ObjectCreationMode mode);
    ~RenderSettings() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

// Class "RenderSettings", type ID 104, base LevelGameManager.
void RegisterRenderSettingsClass();
