#pragma once
// Ready-made shapes for scripts: a new active GameObject named after the
// shape, with a MeshFilter holding the built-in mesh, a fitting collider and
// a MeshRenderer with the default material. Main thread only.
#include <cstdint>

#include "Runtime/Objects/ObjectTypes.h"

class GameObject;

enum PrimitiveType : int32_t
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};

// Null, and nothing created, for a type outside 0 to 5.
GameObject* CreatePrimitive(int32_t type);
GameObject* CreatePrimitiveNamed(const char* name, int32_t type);

// Until materials exist as engine objects, the default material (the render
// pipeline's of kind 0, else the engine's) comes from this source; without
// one the renderer's material stays 0.
using DefaultMaterialSource = InstanceID (*)();
void SetDefaultMaterialSource(DefaultMaterialSource source);
