#include "Runtime/Rendering/MeshFilter.h"

#include <gtest/gtest.h>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/Mesh.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Serialization/FieldRenameRegistry.h"

namespace
{
// Counts the "OnMeshFilterChanged" messages its GameObject receives.
class FilterListener : public Component
{
public:
    FilterListener(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    const TypeRecord* GetType() const override { return &s_Record; }
    static const TypeRecord* GetClassType() { return &s_Record; }
    static inline TypeRecord s_Record = ORVIX_UNREGISTERED_TYPE_RECORD;
    int changes = 0;
};

void CountChange(Object* receiver, int32_t, MessageData&)
{
    ++static_cast<FilterListener*>(receiver)->changes;
}

class MeshFilterTest : public testing::Test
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
        RegisterRendererClasses();
        RegisterMeshClass();
        RegisterMeshFilterClass();
        RegisterMeshRendererClass();
        TypeRegistrationDescriptor descriptor = {};
        descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
        descriptor.init.base = Component::GetClassType();
        descriptor.init.factory = &ProduceObjectOfClass<FilterListener>;
        descriptor.init.className = "FilterListener";
        descriptor.init.module = "Core";
        descriptor.init.persistentTypeID = 9402;
        descriptor.init.size = static_cast<int32_t>(sizeof(FilterListener));
        descriptor.type = &FilterListener::s_Record;
        RegisterType(descriptor);
        GetTypeRegistry()->InitializeAllTypes();
        IndexGlobalMessageList();
        MessageHandlerRegistry& registry = GetMessageHandlerRegistry();
        registry.Initialize(Object::GetClassType());
        registry.RegisterHandler(FilterListener::GetClassType(), kOnMeshFilterChangedMessage, &CountChange, nullptr);
        registry.ResolveHandlers();
    }

    void TearDown() override
    {
        dynamic_array<Object*> left(kMemTempAlloc);
        FindObjectsOfType(Object::GetClassType(), left, false);
        for (Object* object : left)
            DestroySingleObject(object);
        GetMessageHandlerRegistry().Clear();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        // Other tests of this binary expect the messages as static
        // initialisation left them.
        if (MessageList* messages = GetMessageList())
        {
            for (MessageDescriptor* message : *messages)
                message->messageIndex = -1;
        }
    }

    template<typename T> T& Produce()
    {
        return *static_cast<T*>(
            ProduceObject(T::GetClassType(), T::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    }
    template<typename T> T& Add(GameObject& gameObject)
    {
        T& component = Produce<T>();
        gameObject.AppendComponent(component);
        return component;
    }
};
} // namespace

TEST_F(MeshFilterTest, SettingTheMeshHandsItToTheRendererAndTellsTheGameObject)
{
    GameObject& gameObject = Produce<GameObject>();
    MeshFilter& filter = Add<MeshFilter>(gameObject);
    MeshRenderer& renderer = Add<MeshRenderer>(gameObject);
    FilterListener& listener = Add<FilterListener>(gameObject);
    const InstanceID mesh = Produce<Mesh>().GetInstanceID();

    filter.SetSharedMesh(mesh);
    EXPECT_EQ(filter.GetSharedMesh(), mesh);
    EXPECT_EQ(renderer.GetSharedMesh(), mesh);
    EXPECT_EQ(listener.changes, 1);
    renderer.SetSharedMesh(0);
    filter.SetSharedMesh(mesh);
    EXPECT_EQ(renderer.GetSharedMesh(), mesh) << "the same mesh again is still handed on";
    EXPECT_EQ(listener.changes, 2);

    filter.WillRemoveFromGameObject();
    EXPECT_EQ(renderer.GetSharedMesh(), 0) << "removal clears the renderer";
    EXPECT_EQ(listener.changes, 3);
}

TEST_F(MeshFilterTest, WithoutRendererOrGameObject)
{
    MeshFilter& loose = Produce<MeshFilter>();
    loose.SetSharedMesh(77);
    EXPECT_EQ(loose.GetSharedMesh(), 77) << "only stored";

    GameObject& gameObject = Produce<GameObject>();
    MeshFilter& filter = Add<MeshFilter>(gameObject);
    FilterListener& listener = Add<FilterListener>(gameObject);
    filter.SetSharedMesh(78);
    EXPECT_EQ(listener.changes, 1) << "the message goes out without a renderer";
    filter.SyncMeshRenderer(false);
    EXPECT_EQ(listener.changes, 2);
}

TEST_F(MeshFilterTest, RendererMaterialSlots)
{
    MeshRenderer& renderer = Produce<MeshRenderer>();
    EXPECT_EQ(renderer.GetMaterialCount(), 0);
    struct Step
    {
        InstanceID material;
        int index;
        int count;
    } steps[] = {{5, 0, 1}, {6, 2, 3}, {7, 0, 3}, {8, -1, 3}};
    for (const Step& step : steps)
    {
        renderer.SetMaterial(step.material, step.index);
        EXPECT_EQ(renderer.GetMaterialCount(), step.count) << step.index;
    }
    EXPECT_EQ(renderer.GetMaterial(0), 7);
    EXPECT_EQ(renderer.GetMaterial(1), 0) << "slots passed over stay empty";
    EXPECT_EQ(renderer.GetMaterial(2), 6);
    EXPECT_EQ(renderer.GetMaterial(3), 0);
    EXPECT_EQ(renderer.GetMaterial(-1), 0);
}

TEST_F(MeshFilterTest, OldFieldNamesAreRegisteredWhenTheClassesStart)
{
    DestroyGlobalFieldRenameRegistry();
    CreateGlobalFieldRenameRegistry();
    const struct
    {
        const char* className;
        const char* oldName;
        const char* fieldName;
    } cases[] = {{"MeshFilter", "m_LodMesh", "m_Mesh"},
                 {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
                 {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"}};
    for (const auto& c : cases)
        EXPECT_EQ(FieldRenameRegistry::Find(GetGlobalFieldRenameRegistry(), c.className, c.fieldName), nullptr);
    GetTypeRegistry()->CallInitializeCallbacks();
    for (const auto& c : cases)
        EXPECT_TRUE(FieldRenameSetContains(
            FieldRenameRegistry::Find(GetGlobalFieldRenameRegistry(), c.className, c.fieldName), c.oldName))
            << c.className << " " << c.oldName;
    GetTypeRegistry()->CallCleanupCallbacks();
}
