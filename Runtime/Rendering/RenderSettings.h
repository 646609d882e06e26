#pragma once
// The scene's environment lighting settings, one per scene; the active
// scene's sits in its manager-context slot. Fog, ambient light, skybox and
// sun come with the lighting subsystem; the scene manager needs only the
// scene's own object and the ambient probe its sun, so the sun is all this
// class stores yet.
#include "Runtime/Objects/GameManager.h"

class Light;

class RenderSettings : public LevelGameManager
{
public:
    RenderSettings(MemoryLabel label, ObjectCreationMode mode);
    ~RenderSettings() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    // The light that stands for the sun, or null (also once it is destroyed).
    Light* GetSun() const;
    void SetSun(Light* sun);

private:
    InstanceID m_Sun = 0;
};

// The active scene's settings, or null.
RenderSettings* GetRenderSettings();

// Class "RenderSettings", type ID 104, base LevelGameManager.
void RegisterRenderSettingsClass();
