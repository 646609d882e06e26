#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"

#include <gtest/gtest.h>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Modules/Animation/AnimationModuleInterface.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviourEnabledBinding.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/FieldRenameRegistry.h"
#include "Tests/Runtime/Mono/MonoBehaviour/FakeScripts.h"

namespace
{
using orvix::test::FakeScript;
using orvix::test::GiveFakeScript;

class MonoBehaviourTest : public ::testing::Test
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
        RegisterComponentClass();
        RegisterGameObjectClass();
        RegisterBehaviourClass();
        RegisterMonoBehaviourClass();
        GetTypeRegistry()->InitializeAllTypes();
        GetTypeRegistry()->CallInitializeCallbacks();
    }
    void TearDown() override
    {
        GetTypeRegistry()->CallCleanupCallbacks();
        dynamic_array<Object*> left(kMemTempAlloc);
        FindObjectsOfType(Object::GetClassType(), left, false);
        for (Object* object : left)
            DestroySingleObject(object);
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
    }

    template<class T> static T& Produce()
    {
        return *static_cast<T*>(
            ProduceObject(T::GetClassType(), T::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    }
};

TEST_F(MonoBehaviourTest, JoinsOnlyTheListsOfTheScriptsMethods)
{
    struct Case
    {
        bool hasScript;
        FakeScript script;
    };
    const Case cases[] = {
        {true, {true, false, true, 5}},
        {true, {false, true, false, -3}},
        {true, {true, true, true, 0}},
        {false, {}},
    };
    for (const Case& c : cases)
    {
        GameObject& holder = Produce<GameObject>();
        holder.Activate();
        MonoBehaviour& behaviour = Produce<MonoBehaviour>();
        if (c.hasScript)
            GiveFakeScript(behaviour, c.script);
        holder.AppendComponent(behaviour);
        ASSERT_TRUE(behaviour.IsRegisteredWithUpdateManager());
        EXPECT_EQ(behaviour.GetUpdateNode().IsInList(), c.script.hasUpdate);
        EXPECT_EQ(behaviour.GetFixedUpdateNode().IsInList(), c.script.hasFixedUpdate);
        EXPECT_EQ(behaviour.GetLateUpdateNode().IsInList(), c.script.hasLateUpdate);
        EXPECT_EQ(behaviour.GetExecutionOrder(), c.script.executionOrder);
        holder.SetActive(false);
        EXPECT_FALSE(behaviour.GetUpdateNode().IsInList());
        EXPECT_FALSE(behaviour.GetFixedUpdateNode().IsInList());
        EXPECT_FALSE(behaviour.GetLateUpdateNode().IsInList());
        behaviour.SetScriptCache(nullptr);
    }
}

TEST_F(MonoBehaviourTest, ScriptComponentsAwakeLastInScriptOrder)
{
    MonoBehaviour& first = Produce<MonoBehaviour>();
    MonoBehaviour& second = Produce<MonoBehaviour>();
    GiveFakeScript(first, {true, false, false, 10});
    GiveFakeScript(second, {true, false, false, -10});
    EXPECT_EQ(ObjectAwakeQueue::BucketOf(first), kAwakeBucketMonoBehaviour);
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(first);
    queue.Add(second);
    queue.AwakeAll(0, false);
    const dynamic_array<AwakeQueueItem>& scripts = queue.GetBucket(kAwakeBucketMonoBehaviour);
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0].object, &second);
    EXPECT_EQ(scripts[1].object, &first);
    first.SetScriptCache(nullptr);
    second.SetScriptCache(nullptr);
}
struct RecordingAnimation : AnimationModuleInterface
{
    void RegisterBinding(const TypeRecord* type, int32_t customType, AnimationPropertyBinding* binding) override
    {
        registeredType = type;
        registeredCustomType = customType;
        registered = binding;
    }
    const TypeRecord* registeredType = nullptr;
    int32_t registeredCustomType = 0;
    AnimationPropertyBinding* registered = nullptr;
};

TEST_F(MonoBehaviourTest, AnimationDrivesTheEnabledSwitchThroughTheClassBinding)
{
    EXPECT_EQ(GetMonoBehaviourEnabledBinding(), nullptr) << "no animation module: no binding";
    RecordingAnimation animation;
    SetAnimationInterface(&animation);
    // The class starts again, now with the module present.
    GetTypeRegistry()->CallCleanupCallbacks();
    GetTypeRegistry()->CallInitializeCallbacks();
    SetAnimationInterface(nullptr);
    ASSERT_NE(animation.registered, nullptr);
    EXPECT_EQ(animation.registeredType, MonoBehaviour::GetClassType());
    EXPECT_EQ(animation.registeredCustomType, 24);
    const AnimationPropertyBinding& binding = *animation.registered;

    GameObject& holder = Produce<GameObject>();
    holder.Activate();
    MonoBehaviour& behaviour = Produce<MonoBehaviour>();
    holder.AppendComponent(behaviour);
    BoundProperty bound;
    bound.targetObject = &behaviour;
    struct Case
    {
        float value;
        bool enabled;
    };
    const Case cases[] = {{0.0005f, false}, {-0.5f, true}, {0.0f, false}, {0.002f, true}, {-0.0009f, false},
                          {1.0f, true}};
    for (const Case& c : cases)
    {
        binding.SetFloatValue(bound, c.value);
        EXPECT_EQ(behaviour.GetEnabled(), c.enabled) << c.value;
        EXPECT_EQ(binding.GetFloatValue(bound), c.enabled ? 1.0f : 0.0f) << c.value;
    }
    struct BindCase
    {
        const char* attribute;
        bool reference;
        bool binds;
    };
    const BindCase bindCases[] = {{"m_Enabled", false, true}, {"m_Enabled", true, false}, {"m_Name", false, false}};
    for (const BindCase& c : bindCases)
    {
        GenericBinding generic;
        EXPECT_EQ(binding.GenerateBinding(EngineString(c.attribute), c.reference, generic), c.binds) << c.attribute;
    }
    EXPECT_EQ(binding.GetValueType(GenericBinding{}), &GetNonObjectTypeRecord(kNonObjectBool));
    EXPECT_EQ(binding.GetPPtrValue(bound), 0);
    EXPECT_STREQ(binding.SerializedPropertyPathToCurveAttribute(EngineString("m_Enabled")).c_str(), "");
    EXPECT_STREQ(binding.CurveAttributeToSerializedPath(GenericBinding{}).c_str(), "");
}

TEST_F(MonoBehaviourTest, AClonedScriptComponentHasItsSourcesScript)
{
    MonoBehaviour& source = Produce<MonoBehaviour>();
    GiveFakeScript(source, {true, false, true, 7});
    Object* clone = CloneObject(source);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, &source);
    ASSERT_TRUE(clone->IsDerivedFrom(MonoBehaviour::GetClassType()));
    EXPECT_EQ(static_cast<MonoBehaviour*>(clone)->GetScriptCache(), source.GetScriptCache());
    EXPECT_EQ(MonoScriptCache::GetRefCount(source.GetScriptCache()), 3) << "the table, the source and the clone";
    EXPECT_EQ(static_cast<MonoBehaviour*>(clone)->GetExecutionOrder(), 7);
}
TEST(MonoBehaviourRenames, TheOldClassIdentifierNameIsRegisteredWhenTheClassStarts)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    DestroyGlobalFieldRenameRegistry();
    CreateGlobalFieldRenameRegistry();
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
    TypeRegistry::CreateGlobal();
    ObjectRegistry::Create();
    RegisterEditorExtensionClass();
    RegisterComponentClass();
    RegisterBehaviourClass();
    RegisterMonoBehaviourClass();
    GetTypeRegistry()->InitializeAllTypes();
    GetTypeRegistry()->CallInitializeCallbacks();
    EXPECT_TRUE(FieldRenameSetContains(
        FieldRenameRegistry::Find(GetGlobalFieldRenameRegistry(), "MonoBehaviour", "m_ScriptingClassIdentifier"),
        "m_EditorClassIdentifier"));
    EXPECT_TRUE(FieldRenameSetContains(
        FieldRenameRegistry::Find(GetGlobalFieldRenameRegistry(), "GUISkin", "m_CustomStyles"), "customStyles"));
    GetTypeRegistry()->CallCleanupCallbacks();
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
}
} // namespace
