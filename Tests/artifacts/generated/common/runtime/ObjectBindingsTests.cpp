#include "artifacts/generated/common/runtime/ObjectBindings.gen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Player/MainThreadID.h"
#include "Tests/Runtime/Serialization/PersistentStore/PersistentStoreTestWorld.h"
#include "Tests/artifacts/generated/common/runtime/ObjectBindingsFixture.h"

namespace orvix::test
{
namespace
{
namespace ob = ObjectBindings;

using ObjectClassBindingsTest = ObjectBindingsTest;

int32_t IDReadAtOffset(const Object& object, int32_t offset)
{
    int32_t id = 0;
    std::memcpy(&id, reinterpret_cast<const char*>(&object) + offset, sizeof(id));
    return id;
}

TEST_F(ObjectClassBindingsTest, InstanceIDLiesWhereManagedCodeReadsIt)
{
    ASSERT_EQ(ob::GetOffsetOfInstanceIDInCPlusPlusObject(), 8);
    GameObject& cube = NewActive("Cube");
    const Object* objects[] = {&cube, &TransformOf(cube), cube.QueryComponent<ProbeComponent>(), GetTagManager()};
    for (const Object* object : objects)
    {
        SCOPED_TRACE(object->GetType()->className);
        EXPECT_NE(object->GetInstanceID(), 0);
        EXPECT_EQ(IDReadAtOffset(*object, ob::GetOffsetOfInstanceIDInCPlusPlusObject()), object->GetInstanceID());
    }
}

TEST_F(ObjectClassBindingsTest, EnsureRunningOnMainThreadRaisesElsewhere)
{
    const pthread_t previous = GetMainThreadID();
    SetMainThreadID(pthread_self());
    ob::EnsureRunningOnMainThread();
    EXPECT_TRUE(raised.empty());
    std::thread other([] { ob::EnsureRunningOnMainThread(); });
    other.join();
    EXPECT_EQ(raised, (std::vector<Raised>{{"InvalidOperationException",
                                            "EnsureRunningOnMainThread can only be called from the main thread"}}));
    SetMainThreadID(previous);
}

TEST_F(ObjectClassBindingsTest, DestructionGoesToTheScriptingLayer)
{
    GameObject& cube = NewActive("Cube");
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* what; // null: no call reaches the layer
        int32_t number;
        float seconds;
        Object* object;
    };
    const Case cases[] = {
        {"Destroy", [&] { ob::Destroy(Wrap(cube), 2.5f); }, "destroyObject", cube.GetInstanceID(), 2.5f, nullptr},
        {"DestroyObject", [&] { ob::DestroyObject(Wrap(cube), 0.0f); }, "destroyObject", cube.GetInstanceID(), 0.0f,
         nullptr},
        {"Destroy null", [&] { ob::Destroy(nullptr, 1.0f); }, nullptr, 0, 0.0f, nullptr},
        {"Destroy dead", [&] { ob::Destroy(Dead(), 1.0f); }, nullptr, 0, 0.0f, nullptr},
        {"DestroyImmediate", [&] { ob::DestroyImmediate(Wrap(cube), 1); }, "destroyObjectImmediate", 1, 0.0f, &cube},
        {"DestroyImmediate null", [&] { ob::DestroyImmediate(nullptr, 0); }, "destroyObjectImmediate", 0, 0.0f,
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        calls.clear();
        c.call();
        EXPECT_TRUE(raised.empty());
        if (c.what == nullptr)
        {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].what, c.what);
        EXPECT_EQ(calls[0].number, c.number);
        EXPECT_EQ(calls[0].seconds, c.seconds);
        EXPECT_EQ(calls[0].object, c.object);
    }
}

TEST_F(ObjectClassBindingsTest, ObjectSearchesUseTheirModes)
{
    ScriptingWrapper* type = Token();
    struct Case
    {
        const char* name;
        ScriptingArray* (*call)(ManagedObjectRef);
        int32_t mode;
    };
    const Case cases[] = {{"FindObjectsOfType", &ob::FindObjectsOfType, 1},
                          {"FindSceneObjectsOfType", &ob::FindSceneObjectsOfType, 1},
                          {"FindObjectsOfTypeIncludingAssets", &ob::FindObjectsOfTypeIncludingAssets, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        calls.clear();
        c.call(type);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].what, "findObjectsOfType");
        EXPECT_EQ(calls[0].managed, type);
        EXPECT_EQ(calls[0].number, c.mode);
    }
}

TEST_F(ObjectClassBindingsTest, NamesHideFlagsAndDisplayStrings)
{
    GameObject& cube = NewActive("Cube");
    Component& probe = *cube.QueryComponent<ProbeComponent>();
    EXPECT_EQ(Text(ob::get_name(Wrap(cube))), "Cube");
    ob::set_name(Wrap(cube), Managed("Box"));
    EXPECT_STREQ(cube.GetName(), "Box");
    EXPECT_EQ(Text(ob::get_name(Wrap(probe))), "Box") << "a component answers with its GameObject's name";

    struct FlagCase
    {
        int32_t set;
        int32_t expected;
    };
    for (const FlagCase& c : {FlagCase{0, 0}, FlagCase{4, 4}, FlagCase{32 | 1, 33}, FlagCase{0xFF, 0x7F}})
    {
        SCOPED_TRACE(c.set);
        ob::set_hideFlags(Wrap(cube), c.set);
        EXPECT_EQ(ob::get_hideFlags(Wrap(cube)), c.expected);
    }
    ob::set_hideFlags(Wrap(cube), 0);

    struct TextCase
    {
        const char* name;
        ManagedObjectRef object;
        const char* expected;
    };
    const TextCase texts[] = {{"GameObject", Wrap(cube), "Box (OrvixEngine.GameObject)"},
                              {"Transform", Wrap(TransformOf(cube)), "Box (OrvixEngine.Transform)"},
                              {"null", nullptr, "null"},
                              {"dead", Dead(), "null"}};
    for (const TextCase& c : texts)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(ob::ToString(c.object)), c.expected);
    }
    EXPECT_TRUE(raised.empty());
}

std::vector<Object*>& KeptObjects()
{
    static std::vector<Object*> kept;
    return kept;
}

TEST_F(ObjectClassBindingsTest, DontDestroyOnLoadSkipsMissingObjects)
{
    GameObject& cube = NewActive("Cube");
    KeptObjects().clear();
    ob::SetDontDestroyOnLoadHandler([](Object& object) { KeptObjects().push_back(&object); });
    ob::DontDestroyOnLoad(nullptr);
    ob::DontDestroyOnLoad(Dead());
    ob::DontDestroyOnLoad(Wrap(cube));
    ob::SetDontDestroyOnLoadHandler(nullptr);
    ob::DontDestroyOnLoad(Wrap(cube));
    EXPECT_EQ(KeptObjects(), (std::vector<Object*>{&cube}));
    EXPECT_TRUE(raised.empty());
}

TEST_F(ObjectClassBindingsTest, CallsOnAMissingObjectRaise)
{
    GameObject& cube = NewActive("Cube");
    const Vector3f position(1, 2, 3);
    const Quaternionf rotation = Quaternionf::identity();
    struct Case
    {
        const char* name;
        std::function<void(ManagedObjectRef)> call;
    };
    const Case cases[] = {
        {"get_name", [](ManagedObjectRef o) { EXPECT_EQ(ob::get_name(o), nullptr); }},
        {"set_name", [&](ManagedObjectRef o) { ob::set_name(o, Managed("X")); }},
        {"get_hideFlags", [](ManagedObjectRef o) { EXPECT_EQ(ob::get_hideFlags(o), 0); }},
        {"set_hideFlags", [](ManagedObjectRef o) { ob::set_hideFlags(o, 1); }},
        {"Internal_CloneSingle", [](ManagedObjectRef o) { EXPECT_EQ(ob::Internal_CloneSingle(o), nullptr); }},
        {"Internal_InstantiateSingle",
         [&](ManagedObjectRef o) {
             EXPECT_EQ(ob::INTERNAL_CALL_Internal_InstantiateSingle(o, position, rotation), nullptr);
         }},
        {"CloneSingleWithParent, dead source",
         [&](ManagedObjectRef o) {
             EXPECT_EQ(ob::Internal_CloneSingleWithParent(o, Wrap(TransformOf(cube)), 1), nullptr);
         }},
        {"CloneSingleWithParent, dead parent",
         [&](ManagedObjectRef o) { EXPECT_EQ(ob::Internal_CloneSingleWithParent(Wrap(cube), o, 1), nullptr); }},
        {"CloneSingleWithParent, both dead",
         [&](ManagedObjectRef o) { EXPECT_EQ(ob::Internal_CloneSingleWithParent(o, o, 1), nullptr); }},
        {"InstantiateSingleWithParent, both dead",
         [&](ManagedObjectRef o) {
             EXPECT_EQ(ob::INTERNAL_CALL_Internal_InstantiateSingleWithParent(o, o, position, rotation), nullptr);
         }},
    };
    const uint32_t objectsBefore = GetObjectRegistry()->GetCount();
    for (const Case& c : cases)
    {
        for (ManagedObjectRef object : {static_cast<ManagedObjectRef>(nullptr), Dead()})
        {
            SCOPED_TRACE(std::string(c.name) + (object == nullptr ? " (null)" : " (dead)"));
            raised.clear();
            c.call(object);
            EXPECT_EQ(raised, (std::vector<Raised>{{"NullReferenceException", ""}}));
        }
    }
    EXPECT_STREQ(cube.GetName(), "Cube");
    EXPECT_EQ(cube.GetHideFlags(), 0u);
    EXPECT_EQ(GetObjectRegistry()->GetCount(), objectsBefore) << "no clone was made";
}

TEST_F(ObjectClassBindingsTest, ClonesComeBackAsWrappers)
{
    GameObject& cube = NewActive("Cube");
    GameObject& parent = NewActive("Parent");
    TransformOf(parent).SetLocalPosition(Vector3f(10, 0, 0));

    GameObject* copy = Native<GameObject>(ob::Internal_CloneSingle(Wrap(cube)));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &cube);
    EXPECT_STREQ(copy->GetName(), "Cube(Clone)");

    GameObject* placed = Native<GameObject>(
        ob::INTERNAL_CALL_Internal_InstantiateSingle(Wrap(cube), Vector3f(1, 2, 3), Quaternionf::identity()));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(TransformOf(*placed).GetPosition(), Vector3f(1, 2, 3));

    GameObject* child =
        Native<GameObject>(ob::Internal_CloneSingleWithParent(Wrap(cube), Wrap(TransformOf(parent)), 0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(TransformOf(*child).GetParent(), &TransformOf(parent));
    EXPECT_EQ(TransformOf(*child).GetPosition(), Vector3f(10, 0, 0)) << "local pose kept";

    GameObject* placedChild = Native<GameObject>(ob::INTERNAL_CALL_Internal_InstantiateSingleWithParent(
        Wrap(cube), Wrap(TransformOf(parent)), Vector3f(4, 5, 6), Quaternionf::identity()));
    ASSERT_NE(placedChild, nullptr);
    EXPECT_EQ(TransformOf(*placedChild).GetParent(), &TransformOf(parent));
    EXPECT_EQ(TransformOf(*placedChild).GetPosition(), Vector3f(4, 5, 6));
    EXPECT_TRUE(raised.empty());
}

// The instance-ID check against a store with one file on disk.
class InstanceIDExistenceTest : public PersistentStoreTest
{
};

TEST_F(InstanceIDExistenceTest, LiveLoadableUnknownAndDestroyedIDs)
{
    const std::string path = Write("existence.assets", AssetFile({{1, kFixtureAssetClassID, 7, 0, 0}}, {}));
    const InstanceID onDisk = store->GetInstanceIDOfPathID(Text(path), 1);
    const InstanceID missingLocal = store->GetInstanceIDOfPathID(Text(path), 2);
    Object* runtimeObject = ProduceObject(FixtureAsset::GetClassType(), FixtureAsset::GetClassType(), 0, kMemBaseObject,
                                          kObjectCreateNormal);
    ASSERT_NE(runtimeObject, nullptr);
    const InstanceID live = runtimeObject->GetInstanceID();
    Object* doomed = ProduceObject(FixtureAsset::GetClassType(), FixtureAsset::GetClassType(), 0, kMemBaseObject,
                                   kObjectCreateNormal);
    ASSERT_NE(doomed, nullptr);
    const InstanceID destroyed = doomed->GetInstanceID();
    DestroySingleObject(doomed);

    struct Case
    {
        const char* name;
        InstanceID id;
        bool expected;
    };
    const Case cases[] = {
        {"zero", 0, false},
        {"live run-time object", live, true},
        {"unloaded object its file holds", onDisk, true},
        {"local ID the file does not hold", missingLocal, false},
        {"destroyed run-time object", destroyed, false},
        {"never used positive ID", 987654, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ob::DoesObjectWithInstanceIDExist(c.id), c.expected);
    }
    EXPECT_EQ(FindInObjectRegistry(onDisk), nullptr) << "asking does not load the object";
    ASSERT_NE(store->LoadObject(onDisk), nullptr);
    EXPECT_TRUE(ob::DoesObjectWithInstanceIDExist(onDisk));
}
} // namespace
} // namespace orvix::test
