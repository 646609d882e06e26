#include "Modules/TerrainPhysics/TerrainPhysicsModule.h"

#include <new>

#include "Modules/TerrainPhysics/TerrainCollider.h"
#include "Runtime/Core/ModuleCallbacks.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/TerrainPhysicsModuleInterface.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
class TerrainPhysicsInterface final : public TerrainPhysicsModuleInterface
{
public:
    bool TerrainColliderHasPhysicsShape(const Object& collider) const override
    {
        const TerrainCollider* terrainCollider = dynamic_cast<const TerrainCollider*>(&collider);
        return terrainCollider != nullptr && terrainCollider->HasPhysicsShape();
    }
};
} // namespace

void RegisterTerrainPhysicsModule()
{
    // The module's classes take kTerrainPhysicsModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterTerrainPhysicsModuleBindings);
    callbacks.initialize.Register(&InitializeTerrainPhysicsModule);
    callbacks.shutdown.Register(&ShutdownTerrainPhysicsModule);
}

void RegisterTerrainPhysicsModuleBindings() {}

void InitializeTerrainPhysicsModule()
{
    if (GetTerrainPhysicsInterface() != nullptr)
        return;
    SetTerrainPhysicsInterface(new (kMemTerrainPhysics, 16, __FILE__, __LINE__) TerrainPhysicsInterface);
}

void ShutdownTerrainPhysicsModule()
{
    TerrainPhysicsModuleInterface* moduleInterface = GetTerrainPhysicsInterface();
    if (moduleInterface == nullptr)
        return;
    SetTerrainPhysicsInterface(nullptr);
    moduleInterface->~TerrainPhysicsModuleInterface();
    FreeMemory(moduleInterface, kMemTerrainPhysics);
}
