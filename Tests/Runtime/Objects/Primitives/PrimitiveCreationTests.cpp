#include "Runtime/Objects/Primitives/PrimitiveCreation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CapsuleCollider.h"
#include "Modules/Physics/MeshCollider.h"
#include "Modules/Physics/PhysicsInterface.h"
#include "Modules/Physics/SphereCollider.h"
#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/Mesh.h"
#include "Runtime/Rendering/MeshFilter.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypes.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/SerializedFileWriter/SerializedFileWriter.h"
#include "Tests/Support/TemporaryFolder.h"

using namespace orvix::test;

namespace
{
constexpr int32_t kMeshClassID = 43;
constexpr InstanceID kDefaultMaterialID = 4242;

InstanceID DefaultMaterial()
{
    return kDefaultMaterialID;
}

// The built-in file's meshes, in ascending local identifiers; the plane is
// left out so that a missing mesh can be seen.
struct StoredMesh
{
    int64_t local;
    const char* name;
};
const StoredMesh kStoredMeshes[] = {
    {10202, "Cube"}, {10206, "Cylinder"}, {10207, "Sphere"}, {10208, "Capsule"}, {10210, "Quad"},
};

std::vector<uint8_t> NameData(const char* name)
{
    std::vector<uint8_t> out;
    const uint32_t length = static_cast<uint32_t>(std::strlen(name));
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    out.insert(out.end(), name, name + length);
    while (out.size() % 4 != 0)
        out.push_back(0);
    return out;
}

class PrimitiveCreationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        // The store reads the built-in file through the file system.
        if (GetCommonStringIndex() == nullptr)
            CreateCommonStringIndex();
        if (!FileSystemExists())
            CreateFileSystem();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterNonObjectTypes();
        RegisterEditorExtensionClass();
        RegisterNamedObjectClass();
        RegisterComponentClass();
        RegisterGameObjectClass();
        RegisterBehaviourClass();
        RegisterTransformClass();
        RegisterRendererClasses();
        RegisterMeshClass();
        RegisterMeshFilterClass();
        RegisterMeshRendererClass();
        RegisterColliderClasses();
        GetTypeRegistry()->InitializeAllTypes();
        GetTypeRegistry()->CallInitializeCallbacks();
        GetMessageHandlerRegistry().Initialize(Object::GetClassType());
        GetMessageHandlerRegistry().ResolveHandlers();
        CleanupComponentRequirements();
        InitializeComponentRequirements();

        CreatePersistentStore();
        const std::string builtin = folder.PathOf("orvix default resources");
        WriteBuiltinFile(builtin);
        GetPersistentStore()->SetPathRedirect(EngineString(kBuiltinResourcesName), EngineString(builtin.c_str()));
        DestroyBuiltinResourceManager();
        CreateBuiltinResourceManager();
        InitializeBuiltinResources();
        CreatePhysicsInterface();
        SetDefaultMaterialSource(&DefaultMaterial);
    }

    void TearDown() override
    {
        SetDefaultMaterialSource(nullptr);
        DestroyPhysicsInterface();
        DestroyBuiltinResourceManager();
        ClearAwakeQueueBuckets();
        // Transforms first (every one here is a root), then the rest.
        for (const TypeRecord* type : {Transform::GetClassType(), Object::GetClassType()})
        {
            dynamic_array<Object*> left(kMemTempAlloc);
            FindObjectsOfType(type, left, false);
            for (Object* object : left)
                DestroySingleObject(object);
        }
        CleanupComponentRequirements();
        GetMessageHandlerRegistry().Clear();
        GetTypeRegistry()->CallCleanupCallbacks();
        DestroyPersistentStore();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
    }

    static void WriteBuiltinFile(const std::string& path)
    {
        FixtureFile file;
        file.version = 17;
        file.typeTreesEnabled = false;
        file.engineVersion = GetPlayerEngineVersionString();
        FixtureTypeEntry mesh;
        mesh.classID = kMeshClassID;
        file.types.push_back(mesh);
        for (const StoredMesh& stored : kStoredMeshes)
        {
            FixtureObjectEntry object;
            object.localIdentifier = stored.local;
            object.typeKey = 0;
            object.data = NameData(stored.name);
            file.objects.push_back(object);
        }
        ASSERT_TRUE(WriteFixtureToDisk(path, WriteSerializedFixture(file)));
    }

    static int CountGameObjects()
    {
        dynamic_array<Object*> all(kMemTempAlloc);
        FindObjectsOfType(GameObject::GetClassType(), all, false);
        return static_cast<int>(all.size());
    }

    static std::string ComponentNames(const GameObject& gameObject)
    {
        std::string names;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (i != 0)
                names += ", ";
            names += gameObject.GetComponentAtIndex(i).GetType()->className;
        }
        return names;
    }

    TemporaryFolder folder;
};

struct PrimitiveCase
{
    int32_t type;
    const char* name;
    const char* components;
    // Name of the stored mesh; null when the built-in file lacks it.
    const char* meshName;
};

const PrimitiveCase kPrimitiveCases[] = {
    {kPrimitiveSphere, "Sphere", "Transform, MeshFilter, SphereCollider, MeshRenderer", "Sphere"},
    {kPrimitiveCapsule, "Capsule", "Transform, MeshFilter, CapsuleCollider, MeshRenderer", "Capsule"},
    {kPrimitiveCylinder, "Cylinder", "Transform, MeshFilter, CapsuleCollider, MeshRenderer", "Cylinder"},
    {kPrimitiveCube, "Cube", "Transform, MeshFilter, BoxCollider, MeshRenderer", "Cube"},
    {kPrimitivePlane, "Plane", "Transform, MeshFilter, MeshCollider, MeshRenderer", nullptr},
    {kPrimitiveQuad, "Quad", "Transform, MeshFilter, MeshCollider, MeshRenderer", "Quad"},
};
} // namespace

TEST_F(PrimitiveCreationTest, EachShapeIsActiveNamedMeshedAndOrdered)
{
    for (const PrimitiveCase& c : kPrimitiveCases)
    {
        EngineMessageCapture capture;
        GameObject* gameObject = CreatePrimitive(c.type);
        ASSERT_NE(gameObject, nullptr) << c.name;
        EXPECT_TRUE(gameObject->IsActive()) << c.name;
        EXPECT_STREQ(gameObject->GetName(), c.name);
        EXPECT_EQ(ComponentNames(*gameObject), c.components) << c.name;

        MeshFilter* filter = gameObject->QueryComponent<MeshFilter>();
        MeshRenderer* renderer = gameObject->QueryComponent<MeshRenderer>();
        ASSERT_NE(filter, nullptr) << c.name;
        ASSERT_NE(renderer, nullptr) << c.name;
        EXPECT_EQ(renderer->GetSharedMesh(), filter->GetSharedMesh()) << "the filter hands its mesh on: " << c.name;
        EXPECT_EQ(renderer->GetMaterialCount(), 1) << c.name;
        EXPECT_EQ(renderer->GetMaterial(0), kDefaultMaterialID) << c.name;
        if (c.meshName == nullptr)
        {
            EXPECT_EQ(filter->GetSharedMesh(), 0) << c.name;
            EXPECT_EQ(capture.CountStartingWith("The resource New-Plane.fbx could not be loaded"), 1);
            continue;
        }
        Object* mesh = InstanceIDToObject(filter->GetSharedMesh(), false);
        ASSERT_NE(mesh, nullptr) << c.name;
        EXPECT_TRUE(mesh->IsDerivedFrom(Mesh::GetClassType())) << c.name;
        EXPECT_STREQ(mesh->GetName(), c.meshName);
        EXPECT_TRUE(capture.Messages().empty()) << c.name << ": " << capture.Messages()[0].text;
    }
}

TEST_F(PrimitiveCreationTest, CollidersFitTheirShape)
{
    GameObject* capsule = CreatePrimitive(kPrimitiveCapsule);
    GameObject* cylinder = CreatePrimitive(kPrimitiveCylinder);
    GameObject* sphere = CreatePrimitive(kPrimitiveSphere);
    GameObject* cube = CreatePrimitive(kPrimitiveCube);
    GameObject* quad = CreatePrimitive(kPrimitiveQuad);
    ASSERT_TRUE(capsule && cylinder && sphere && cube && quad);

    for (GameObject* shape : {capsule, cylinder})
    {
        CapsuleCollider* collider = shape->QueryComponent<CapsuleCollider>();
        ASSERT_NE(collider, nullptr) << shape->GetName();
        EXPECT_EQ(collider->GetHeight(), 2.0f) << shape->GetName();
        EXPECT_EQ(collider->GetRadius(), 0.5f) << shape->GetName();
        EXPECT_EQ(shape->QueryComponent<MeshCollider>(), nullptr) << "not a mesh collider: " << shape->GetName();
    }
    EXPECT_EQ(sphere->QueryComponent<SphereCollider>()->GetRadius(), 0.5f);
    EXPECT_EQ(cube->QueryComponent<BoxCollider>()->GetSize().x, 1.0f);
    MeshCollider* quadCollider = quad->QueryComponent<MeshCollider>();
    ASSERT_NE(quadCollider, nullptr);
    EXPECT_NE(quadCollider->GetSharedMesh(), 0);
    EXPECT_EQ(quadCollider->GetSharedMesh(), quad->QueryComponent<MeshFilter>()->GetSharedMesh())
        << "the reset takes the mesh just assigned";
}

TEST_F(PrimitiveCreationTest, WithoutThePhysicsModuleTheCapsuleKeepsItsHeight)
{
    DestroyPhysicsInterface();
    GameObject* capsule = CreatePrimitive(kPrimitiveCapsule);
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->QueryComponent<CapsuleCollider>()->GetHeight(), 1.0f);
    CreatePhysicsInterface();
}

TEST_F(PrimitiveCreationTest, TypesOutsideTheTableCreateNothing)
{
    const int32_t types[] = {6, -1, 7, 1000, INT32_MIN, INT32_MAX};
    for (int32_t type : types)
    {
        EngineMessageCapture capture;
        EXPECT_EQ(CreatePrimitive(type), nullptr) << type;
        EXPECT_EQ(CreatePrimitiveNamed("Named", type), nullptr) << type;
        EXPECT_EQ(CountGameObjects(), 0) << type;
        EXPECT_TRUE(capture.Messages().empty()) << type;
    }
}

TEST_F(PrimitiveCreationTest, NamedFormAndMissingDefaultMaterial)
{
    SetDefaultMaterialSource(nullptr);
    GameObject* gameObject = CreatePrimitiveNamed("Floor", kPrimitiveCube);
    ASSERT_NE(gameObject, nullptr);
    EXPECT_STREQ(gameObject->GetName(), "Floor");
    EXPECT_EQ(ComponentNames(*gameObject), "Transform, MeshFilter, BoxCollider, MeshRenderer");
    MeshRenderer* renderer = gameObject->QueryComponent<MeshRenderer>();
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterial(0), 0);
}
