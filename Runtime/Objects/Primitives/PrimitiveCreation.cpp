#include "Runtime/Objects/Primitives/PrimitiveCreation.h"

#include "Modules/Physics/CapsuleCollider.h"
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/PhysicsModuleInterface.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/AddComponent.h"
#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Objects/ComponentQueries.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Rendering/Mesh.h"
#include "Runtime/Rendering/MeshFilter.h"
#include "Runtime/Rendering/Renderer.h"

namespace
{
struct PrimitiveShape
{
    const char* gameObjectName;
    const char* meshName;
    const char* colliderClass;
};

const PrimitiveShape kPrimitiveShapes[] = {
    {"Sphere", "New-Sphere.fbx", "SphereCollider"},      {"Capsule", "New-Capsule.fbx", "CapsuleCollider"},
    {"Cylinder", "New-Cylinder.fbx", "CapsuleCollider"}, {"Cube", "Cube.fbx", "BoxCollider"},
    {"Plane", "New-Plane.fbx", "MeshCollider"},          {"Quad", "Quad.fbx", "MeshCollider"},
};
constexpr int32_t kPrimitiveTypeCount = static_cast<int32_t>(sizeof(kPrimitiveShapes) / sizeof(kPrimitiveShapes[0]));

DefaultMaterialSource g_DefaultMaterialSource = nullptr;

InstanceID BuiltinMeshID(const char* meshName)
{
    Object* mesh = GetBuiltinResource(Mesh::GetClassType(), EngineString(meshName));
    return mesh != nullptr ? mesh->GetInstanceID() : 0;
}

void FitCollider(GameObject& gameObject, int32_t type)
{
    switch (type)
    {
    case kPrimitiveSphere:
        // The sphere collider's defaults already fit.
        break;
    case kPrimitiveCapsule:
    case kPrimitiveCylinder:
        if (PhysicsModuleInterface* physics = GetPhysicsInterface())
        {
            if (CapsuleCollider* capsule = gameObject.QueryComponent<CapsuleCollider>())
                physics->SetCapsuleColliderHeight(*capsule, 2.0f);
        }
        break;
    default:
        // Sized from the mesh that was just assigned.
        if (Collider* collider = gameObject.QueryComponent<Collider>())
            ResetAndAwakeObject(*collider);
        break;
    }
}
} // namespace

void SetDefaultMaterialSource(DefaultMaterialSource source)
{
    g_DefaultMaterialSource = source;
}

GameObject* CreatePrimitive(int32_t type)
{
    // A negative type has no name either; CreatePrimitiveNamed refuses it too.
    if (type < 0 || type >= kPrimitiveTypeCount)
        return nullptr;
    return CreatePrimitiveNamed(kPrimitiveShapes[type].gameObjectName, type);
}

GameObject* CreatePrimitiveNamed(const char* name, int32_t type)
{
    if (type < 0 || type >= kPrimitiveTypeCount)
        return nullptr;
    const PrimitiveShape& shape = kPrimitiveShapes[type];
    // The MeshFilter brings the Transform it requires in first.
    GameObject* gameObject = CreateGameObject(name, "MeshFilter", shape.colliderClass, "MeshRenderer", nullptr);
    if (gameObject == nullptr)
        return nullptr;

    if (MeshFilter* filter = gameObject->QueryComponent<MeshFilter>())
        filter->SetSharedMesh(BuiltinMeshID(shape.meshName));
    FitCollider(*gameObject, type);
    if (Renderer* renderer = gameObject->QueryComponent<Renderer>())
        renderer->SetMaterial(g_DefaultMaterialSource != nullptr ? g_DefaultMaterialSource() : 0, 0);
    return gameObject;
}
