#include "Modules/Physics/Collider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CapsuleCollider.h"
#include "Modules/Physics/MeshCollider.h"
#include "Modules/Physics/PhysicsInterface.h"
#include "Modules/Physics/PhysicsModuleInterface.h"
#include "Modules/Physics/SphereCollider.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/MeshFilter.h"

namespace
{
class ColliderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterNonObjectTypes();
        RegisterEditorExtensionClass();
        RegisterNamedObjectClass();
        RegisterComponentClass();
        RegisterGameObjectClass();
        RegisterMeshFilterClass();
        RegisterColliderClasses();
        GetTypeRegistry()->InitializeAllTypes();
    }

    void TearDown() override
    {
        DestroyPhysicsInterface();
        dynamic_array<Object*> left(kMemTempAlloc);
        FindObjectsOfType(Object::GetClassType(), left, false);
        for (Object* object : left)
            DestroySingleObject(object);
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
    }

    template<typename T> T& Produce()
    {
        return *static_cast<T*>(
            ProduceObject(T::GetClassType(), T::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    }
};
} // namespace

TEST_F(ColliderTest, ClassesRegisterUnderTheColliderBase)
{
    struct Case
    {
        const char* name;
        int32_t classID;
        bool isAbstract;
    } cases[] = {{"Collider", 56, true},
                 {"BoxCollider", 65, false},
                 {"SphereCollider", 135, false},
                 {"CapsuleCollider", 136, false},
                 {"MeshCollider", 64, false}};
    for (const Case& c : cases)
    {
        const TypeRecord* type = FindTypeByName(c.name, 0);
        ASSERT_NE(type, nullptr) << c.name;
        EXPECT_EQ(type->persistentTypeID, c.classID) << c.name;
        EXPECT_EQ(type->isAbstract != 0, c.isAbstract) << c.name;
        EXPECT_EQ(type->factory == nullptr, c.isAbstract) << c.name;
        EXPECT_STREQ(type->module, "Physics") << c.name;
        EXPECT_TRUE(type->IsDerivedFrom(Collider::GetClassType())) << c.name;
    }
}

TEST_F(ColliderTest, DefaultsAndReset)
{
    CapsuleCollider& capsule = Produce<CapsuleCollider>();
    EXPECT_EQ(capsule.GetRadius(), 0.5f);
    EXPECT_EQ(capsule.GetHeight(), 1.0f);
    EXPECT_EQ(capsule.GetDirection(), 1);
    EXPECT_TRUE(capsule.GetEnabled());
    EXPECT_FALSE(capsule.GetIsTrigger());
    capsule.SetHeight(3.0f);
    capsule.Reset();
    EXPECT_EQ(capsule.GetHeight(), 1.0f);

    BoxCollider& box = Produce<BoxCollider>();
    EXPECT_EQ(box.GetSize().y, 1.0f);
    EXPECT_EQ(box.GetCenter().x, 0.0f);
    SphereCollider& sphere = Produce<SphereCollider>();
    EXPECT_EQ(sphere.GetRadius(), 0.5f);
    sphere.SetEnabled(false);
    EXPECT_FALSE(sphere.GetEnabled());
}

TEST_F(ColliderTest, CapsuleHeightStoresEveryValue)
{
    CapsuleCollider& capsule = Produce<CapsuleCollider>();
    const float values[] = {2.0f, 2.0f, -4.0f, 0.0f, std::numeric_limits<float>::infinity()};
    for (float value : values)
    {
        capsule.SetHeight(value);
        EXPECT_EQ(capsule.GetHeight(), value);
    }
    capsule.SetHeight(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(capsule.GetHeight()));
    capsule.SetHeight(2.0f);
    EXPECT_EQ(capsule.GetHeight(), 2.0f) << "a NaN is replaced like any other value";
}

TEST_F(ColliderTest, MeshColliderResetTakesTheFiltersMesh)
{
    MeshCollider& loose = Produce<MeshCollider>();
    loose.Reset();
    EXPECT_EQ(loose.GetSharedMesh(), 0);

    GameObject& gameObject = Produce<GameObject>();
    MeshFilter& filter = Produce<MeshFilter>();
    gameObject.AppendComponent(filter);
    MeshCollider& collider = Produce<MeshCollider>();
    gameObject.AppendComponent(collider);
    collider.Reset();
    EXPECT_EQ(collider.GetSharedMesh(), 0) << "the filter holds no mesh yet";
    filter.SetSharedMesh(31);
    collider.Reset();
    EXPECT_EQ(collider.GetSharedMesh(), 31);
    EXPECT_FALSE(collider.GetConvex());
}

TEST_F(ColliderTest, TheModuleInterfaceIsPublishedAndWithdrawn)
{
    EXPECT_EQ(GetPhysicsInterface(), nullptr);
    CreatePhysicsInterface();
    PhysicsModuleInterface* physics = GetPhysicsInterface();
    ASSERT_NE(physics, nullptr);
    CreatePhysicsInterface();
    EXPECT_EQ(GetPhysicsInterface(), physics) << "a second start keeps the first interface";
    CapsuleCollider& capsule = Produce<CapsuleCollider>();
    physics->SetCapsuleColliderHeight(capsule, 2.0f);
    EXPECT_EQ(capsule.GetHeight(), 2.0f);
    DestroyPhysicsInterface();
    EXPECT_EQ(GetPhysicsInterface(), nullptr);
    DestroyPhysicsInterface();
}
