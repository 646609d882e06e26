#pragma once
// What lower layers ask of the terrain-physics module, when it is present
// (GetTerrainPhysicsInterface).

class Object;

class TerrainPhysicsModuleInterface
{
public:
    virtual ~TerrainPhysicsModuleInterface() = default;
    // True when the object is a terrain collider that already has its
    // physics shape; a reload of its data then leaves it alone.
    virtual bool TerrainColliderHasPhysicsShape(const Object& collider) const = 0;
};
