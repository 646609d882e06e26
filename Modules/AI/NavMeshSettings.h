#pragma once
// The scene's navigation settings, one per scene; the active scene's sits in
// its manager-context slot. The navigation-mesh data it will name comes with
// the navigation subsystem; the scene manager needs only the scene's own
// object, so this class stores nothing yet.
#include "Runtime/Objects/GameManager.h"

class NavMeshSettings : public LevelGameManager
{
public:
    NavMeshSettings(MemoryLabel label, ObjectCreationMode mode);
    ~NavMeshSettings() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

// Class "NavMeshSettings", type ID 196, base LevelGameManager, module "AI".
void RegisterNavMeshSettingsClass();
