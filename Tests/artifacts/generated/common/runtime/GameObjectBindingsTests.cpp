#include "artifacts/generated/common/runtime/GameObjectBindings.gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/artifacts/generated/common/runtime/ObjectBindingsFixture.h"

namespace orvix::test
{
namespace
{
namespace gb = GameObjectBindings;

using GameObjectBindingsTest = ObjectBindingsTest;

size_t CountLogged(const LogMessageRecorder& recorder, const std::string& text)
{
    size_t count = 0;
    for (const LogMessageRecorder::Message& message : recorder.Messages())
        count += message.text.rfind(text, 0) == 0 ? 1 : 0;
    return count;
}

TEST_F(GameObjectBindingsTest, NullOrDeadSelfRaisesAnEmptyNullReferenceAndDoesNothingElse)
{
    ScriptingWrapper* type = Token();
    struct Case
    {
        const char* name;
        std::function<void(ManagedObjectRef)> call;
    };
    const Case cases[] = {
        {"GetComponent", [&](ManagedObjectRef self) { EXPECT_EQ(gb::GetComponent(self, type), nullptr); }},
        {"GetComponentByName",
         [&](ManagedObjectRef self) { EXPECT_EQ(gb::GetComponentByName(self, Managed("Transform")), nullptr); }},
        {"GetComponentInChildren",
         [&](ManagedObjectRef self) { EXPECT_EQ(gb::GetComponentInChildren(self, type, 1), nullptr); }},
        {"GetComponentInParent",
         [&](ManagedObjectRef self) { EXPECT_EQ(gb::GetComponentInParent(self, type), nullptr); }},
        {"GetComponentsInternal",
         [&](ManagedObjectRef self) {
             EXPECT_EQ(gb::GetComponentsInternal(self, type, 1, 1, 1, 0, nullptr), nullptr);
         }},
        {"AddComponentInternal",
         [&](ManagedObjectRef self) { EXPECT_EQ(gb::AddComponentInternal(self, Managed("ProbeBehaviour")), nullptr); }},
        {"Internal_AddComponentWithType",
         [&](ManagedObjectRef self) { EXPECT_EQ(gb::Internal_AddComponentWithType(self, type), nullptr); }},
        {"get_transform", [&](ManagedObjectRef self) { EXPECT_EQ(gb::get_transform(self), nullptr); }},
        {"get_layer", [&](ManagedObjectRef self) { EXPECT_EQ(gb::get_layer(self), 0); }},
        {"set_layer", [&](ManagedObjectRef self) { gb::set_layer(self, 4); }},
        {"get_active", [&](ManagedObjectRef self) { EXPECT_FALSE(gb::get_active(self)); }},
        {"set_active", [&](ManagedObjectRef self) { gb::set_active(self, 1); }},
        {"SetActive", [&](ManagedObjectRef self) { gb::SetActive(self, 1); }},
        {"get_activeSelf", [&](ManagedObjectRef self) { EXPECT_FALSE(gb::get_activeSelf(self)); }},
        {"get_activeInHierarchy", [&](ManagedObjectRef self) { EXPECT_FALSE(gb::get_activeInHierarchy(self)); }},
        {"SetActiveRecursively", [&](ManagedObjectRef self) { gb::SetActiveRecursively(self, 1); }},
        {"get_isStatic", [&](ManagedObjectRef self) { EXPECT_FALSE(gb::get_isStatic(self)); }},
        {"set_isStatic", [&](ManagedObjectRef self) { gb::set_isStatic(self, 1); }},
        {"get_isStaticBatchable", [&](ManagedObjectRef self) { EXPECT_FALSE(gb::get_isStaticBatchable(self)); }},
        {"get_tag", [&](ManagedObjectRef self) { EXPECT_EQ(gb::get_tag(self), nullptr); }},
        {"set_tag with a defined tag", [&](ManagedObjectRef self) { gb::set_tag(self, Managed("Respawn")); }},
        {"CompareTag with a defined tag",
         [&](ManagedObjectRef self) { EXPECT_FALSE(gb::CompareTag(self, Managed("Untagged"))); }},
        {"SendMessageUpwards", [&](ManagedObjectRef self) { gb::SendMessageUpwards(self, Managed("A"), type, 0); }},
        {"SendMessage", [&](ManagedObjectRef self) { gb::SendMessage(self, Managed("A"), type, 0); }},
        {"BroadcastMessage", [&](ManagedObjectRef self) { gb::BroadcastMessage(self, Managed("A"), type, 0); }},
        {"INTERNAL_get_scene",
         [&](ManagedObjectRef self) {
             int32_t handle = 7;
             gb::INTERNAL_get_scene(self, &handle);
             EXPECT_EQ(handle, 0);
         }},
    };
    for (const Case& c : cases)
    {
        for (ManagedObjectRef self : {static_cast<ManagedObjectRef>(nullptr), Dead()})
        {
            SCOPED_TRACE(std::string(c.name) + (self == nullptr ? " (null)" : " (dead)"));
            raised.clear();
            calls.clear();
            LogMessageRecorder recorder;
            c.call(self);
            EXPECT_EQ(raised, (std::vector<Raised>{{"NullReferenceException", ""}}));
            EXPECT_TRUE(calls.empty()) << calls.front().what;
            EXPECT_TRUE(recorder.Messages().empty()) << recorder.Messages().front().text;
        }
    }
}

TEST_F(GameObjectBindingsTest, FastPathClearsTheSlotBeforeRaisingForANullSelf)
{
    GameObject& cube = NewActive("Cube");
    ScriptingWrapper* found = Token();
    searchResult = found;
    struct Case
    {
        const char* name;
        ManagedObjectRef self;
        ManagedObjectRef expectedSlot;
        size_t raisedCount;
    };
    const Case cases[] = {
        {"live", Wrap(cube), found, 0},
        {"null", nullptr, nullptr, 1},
        {"dead", Dead(), nullptr, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        raised.clear();
        calls.clear();
        ManagedObjectRef slots[2] = {Token(), Token()};
        ManagedObjectRef guard = slots[1];
        gb::GetComponentFastPath(c.self, Token(), &slots[1]);
        EXPECT_EQ(slots[0], c.expectedSlot);
        EXPECT_EQ(slots[1], guard) << "only the slot before the address is written";
        EXPECT_EQ(raised.size(), c.raisedCount);
        EXPECT_EQ(calls.size(), 1 - c.raisedCount);
        if (!calls.empty())
        {
            EXPECT_EQ(calls[0].gameObject, &cube);
        }
    }
}

TEST_F(GameObjectBindingsTest, ComponentSearchesPassTheirRequestFlags)
{
    GameObject& cube = NewActive("Cube");
    ScriptingWrapper* type = Token();
    ScriptingWrapper* list = Token();
    ScriptingWrapper* found = Token();
    searchResult = found;
    struct Expected
    {
        uint8_t recursive, single, includeInactive;
        int32_t direction;
        uint8_t typed, first, second;
        bool list;
    };
    struct Case
    {
        const char* name;
        std::function<ManagedObjectRef(ManagedObjectRef)> call;
        Expected expected;
    };
    const Case cases[] = {
        {"GetComponent",
         [&](ManagedObjectRef self) { return gb::GetComponent(self, type); },
         {0, 1, 1, 0, 1, 1, 1, false}},
        {"GetComponentInChildren inactive too",
         [&](ManagedObjectRef self) { return gb::GetComponentInChildren(self, type, 1); },
         {1, 1, 1, 0, 1, 1, 0, false}},
        {"GetComponentInChildren active only",
         [&](ManagedObjectRef self) { return gb::GetComponentInChildren(self, type, 0); },
         {1, 1, 0, 0, 1, 1, 0, false}},
        {"GetComponentInParent",
         [&](ManagedObjectRef self) { return gb::GetComponentInParent(self, type); },
         {1, 1, 0, 1, 1, 1, 0, false}},
        {"GetComponentsInternal children into a list",
         [&](ManagedObjectRef self) { return gb::GetComponentsInternal(self, type, 0, 1, 0, 0, list); },
         {1, 0, 0, 0, 0, 1, 1, true}},
        {"GetComponentsInternal reverse typed",
         [&](ManagedObjectRef self) { return gb::GetComponentsInternal(self, type, 1, 0, 1, 1, nullptr); },
         {0, 0, 1, 1, 1, 1, 1, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        calls.clear();
        EXPECT_EQ(c.call(Wrap(cube)), found);
        ASSERT_EQ(calls.size(), 1u);
        const ComponentSearchRequest& request = calls[0].request;
        EXPECT_EQ(request.gameObject, &cube);
        EXPECT_EQ(request.managedType, type);
        EXPECT_EQ(request.resultList, c.expected.list ? list : nullptr);
        EXPECT_EQ(request.recursive, c.expected.recursive);
        EXPECT_EQ(request.singleResult, c.expected.single);
        EXPECT_EQ(request.includeInactive, c.expected.includeInactive);
        EXPECT_EQ(request.direction, c.expected.direction);
        EXPECT_EQ(request.typedResult, c.expected.typed);
        EXPECT_EQ(request.firstFurtherFlag, c.expected.first);
        EXPECT_EQ(request.secondFurtherFlag, c.expected.second);
    }
    calls.clear();
    EXPECT_EQ(gb::GetComponentByName(Wrap(cube), Managed("MeshFilter")), found);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, "getComponentByName");
    EXPECT_EQ(calls[0].text, "MeshFilter");
}

TEST_F(GameObjectBindingsTest, SetLayerStoresZeroToThirtyOneAndKeepsTheLayerOtherwise)
{
    GameObject& cube = NewActive("Cube");
    struct Case
    {
        int32_t value;
        int32_t expectedLayer;
        bool refused;
    };
    const Case cases[] = {{0, 0, false}, {31, 31, false}, {32, 3, true}, {-1, 3, true}, {1 << 30, 3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        cube.SetLayer(3);
        EventLog().clear();
        LogMessageRecorder recorder;
        gb::set_layer(Wrap(cube), c.value);
        EXPECT_EQ(gb::get_layer(Wrap(cube)), c.expectedLayer);
        EXPECT_EQ(CountLogged(recorder,
                              "A game object can only be in one layer. The layer needs to be in the range [0...31]"),
                  c.refused ? 1u : 0u);
        const bool notified = std::count(EventLog().begin(), EventLog().end(), "Cube:OnLayersChanged") == 1;
        EXPECT_EQ(notified, !c.refused);
        EXPECT_TRUE(raised.empty());
    }
}

TEST_F(GameObjectBindingsTest, CompareTagLogsUndefinedTagsAndGivesFalseEvenWithoutSelf)
{
    GameObject& camera = NewActive("Camera");
    camera.SetTag(5);
    struct Case
    {
        const char* name;
        ManagedObjectRef self;
        const char* tag;
        bool expected;
        const char* logged;
        size_t raisedCount;
    };
    const Case cases[] = {
        {"same tag", Wrap(camera), "MainCamera", true, nullptr, 0},
        {"other tag", Wrap(camera), "Untagged", false, nullptr, 0},
        {"undefined", Wrap(camera), "Nope", false, "Tag: Nope is not defined.", 0},
        {"empty", Wrap(camera), "", false, "Tag: tag name is null or empty.", 0},
        {"undefined on a null self", nullptr, "Nope", false, "Tag: Nope is not defined.", 0},
        {"undefined on a dead self", Dead(), "Nope", false, "Tag: Nope is not defined.", 0},
        {"defined on a dead self", Dead(), "MainCamera", false, nullptr, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        raised.clear();
        LogMessageRecorder recorder;
        EXPECT_EQ(gb::CompareTag(c.self, Managed(c.tag)), c.expected);
        if (c.logged != nullptr)
            EXPECT_EQ(CountLogged(recorder, c.logged), 1u);
        else
            EXPECT_TRUE(recorder.Messages().empty());
        EXPECT_EQ(raised.size(), c.raisedCount);
    }
    LogMessageRecorder recorder;
    EXPECT_FALSE(gb::CompareTag(Wrap(camera), nullptr));
    EXPECT_EQ(CountLogged(recorder, "Tag: tag name is null or empty."), 1u);
}

TEST_F(GameObjectBindingsTest, TagGetterAndSetter)
{
    GameObject& cube = NewActive("Cube");
    struct GetCase
    {
        uint16_t tag;
        const char* expected; // null: raises
    };
    const GetCase gets[] = {{0, "Untagged"}, {5, "MainCamera"}, {1, "Respawn"}, {20007, nullptr}, {999, nullptr}};
    for (const GetCase& c : gets)
    {
        SCOPED_TRACE(c.tag);
        raised.clear();
        cube.SetTag(c.tag);
        ScriptingString* name = gb::get_tag(Wrap(cube));
        if (c.expected != nullptr)
        {
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(Text(name), c.expected);
            EXPECT_TRUE(raised.empty());
        }
        else
        {
            EXPECT_EQ(name, nullptr);
            EXPECT_EQ(raised, (std::vector<Raised>{{"EngineException", "GameObject has undefined tag!"}}));
        }
    }

    struct SetCase
    {
        const char* name;
        bool live;
        const char* tag;
        uint16_t expectedTag;
        const char* logged;
        size_t raisedCount;
    };
    const SetCase sets[] = {
        {"defined", true, "Finish", 2, nullptr, 0},
        {"undefined keeps the tag", true, "Nope", 1, "Tag: Nope is not defined.", 0},
        {"empty keeps the tag", true, "", 1, "Tag: tag name is null or empty.", 0},
        {"undefined on a dead self logs first", false, "Nope", 1, "Tag: Nope is not defined.", 0},
        {"defined on a dead self raises", false, "Finish", 1, nullptr, 1},
    };
    for (const SetCase& c : sets)
    {
        SCOPED_TRACE(c.name);
        cube.SetTag(1);
        raised.clear();
        LogMessageRecorder recorder;
        gb::set_tag(c.live ? Wrap(cube) : Dead(), Managed(c.tag));
        EXPECT_EQ(cube.GetTag(), c.expectedTag);
        if (c.logged != nullptr)
            EXPECT_EQ(CountLogged(recorder, c.logged), 1u);
        else
            EXPECT_TRUE(recorder.Messages().empty());
        EXPECT_EQ(raised.size(), c.raisedCount);
    }
}

TEST_F(GameObjectBindingsTest, FindByTagRaisesForUndefinedTagsAndSkipsInactiveObjects)
{
    GameObject& first = NewActive("First");
    GameObject& second = NewActive("Second");
    GameObject& asleep = NewNode("Asleep", nullptr, false);
    GameObject& finish = NewActive("Finish");
    first.SetTag(1);
    second.SetTag(1);
    asleep.SetTag(1);
    finish.SetTag(2);

    EXPECT_EQ(Native<GameObject>(gb::FindGameObjectWithTag(Managed("Finish"))), &finish);
    EXPECT_EQ(gb::FindGameObjectWithTag(Managed("EditorOnly")), nullptr);

    ScriptingArray* all = reinterpret_cast<ScriptingArray*>(gb::FindGameObjectsWithTag(Managed("Respawn")));
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(arrays.size(), 1u);
    EXPECT_EQ(arrays[0].elementClass, GameObjectClass());
    EXPECT_EQ(arrays[0].elementSize, int(sizeof(void*)));
    ASSERT_EQ(GetManagedArrayLength(all), 2);
    // The active list holds the most recently tagged first.
    std::vector<GameObject*> found;
    for (int i = 0; i < 2; ++i)
        found.push_back(Native<GameObject>(*static_cast<ManagedObjectRef*>(ManagedArrayElementAddress(all, i, 8))));
    EXPECT_EQ(found, (std::vector<GameObject*>{&second, &first}));
    EXPECT_TRUE(raised.empty());

    struct Case
    {
        const char* tag; // null: a null reference
        const char* message;
    };
    const Case cases[] = {{"Nope", "Tag: Nope is not defined."}, {"", nullptr}, {nullptr, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag == nullptr ? "(null)" : c.tag);
        arrays.clear();
        raised.clear();
        LogMessageRecorder recorder;
        ScriptingString* name = c.tag != nullptr ? Managed(c.tag) : nullptr;
        EXPECT_EQ(gb::FindGameObjectWithTag(name), nullptr);
        EXPECT_EQ(gb::FindGameObjectsWithTag(name), nullptr);
        EXPECT_TRUE(arrays.empty());
        if (c.message != nullptr)
            EXPECT_EQ(raised, (std::vector<Raised>{{"EngineException", c.message}, {"EngineException", c.message}}));
        else // the argument form, which reports as an error until a runtime installs it
            EXPECT_EQ(CountLogged(recorder, "Tag: tag name is null or empty."), 2u);
    }
}

TEST_F(GameObjectBindingsTest, ActiveAndStaticFlags)
{
    GameObject& root = NewActive("Root");
    GameObject& child = NewNode("Child", &root, true);
    EXPECT_TRUE(gb::get_active(Wrap(child)));
    gb::set_active(Wrap(root), 0);
    EXPECT_FALSE(gb::get_activeInHierarchy(Wrap(child)));
    EXPECT_TRUE(gb::get_activeSelf(Wrap(child)));
    EXPECT_FALSE(gb::get_activeSelf(Wrap(root)));
    gb::SetActive(Wrap(root), 1);
    EXPECT_TRUE(gb::get_active(Wrap(child)));
    gb::SetActiveRecursively(Wrap(root), 0);
    EXPECT_FALSE(gb::get_activeSelf(Wrap(child)));
    EXPECT_FALSE(gb::get_activeSelf(Wrap(root)));
    gb::SetActiveRecursively(Wrap(root), 1);
    EXPECT_TRUE(gb::get_activeInHierarchy(Wrap(child)));

    gb::set_isStatic(Wrap(root), 1);
    EXPECT_FALSE(gb::get_isStatic(Wrap(root)));
    EXPECT_FALSE(gb::get_isStaticBatchable(Wrap(root)));
    EXPECT_TRUE(raised.empty());
}

TEST_F(GameObjectBindingsTest, TransformFindAndScene)
{
    GameObject& root = NewActive("Root");
    GameObject& child = NewNode("Child", &root, true);
    EXPECT_EQ(Native<Transform>(gb::get_transform(Wrap(child))), &TransformOf(child));

    struct Case
    {
        const char* path;
        GameObject* expected;
    };
    const Case cases[] = {{"Root/Child", &child}, {"/Root", &root}, {"Child", &child}, {"Root/Nope", nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Native<GameObject>(gb::Find(Managed(c.path))), c.expected);
    }
    EXPECT_EQ(gb::Find(nullptr), nullptr);

    GameObject& bare = NewGameObject("Bare", true);
    EXPECT_EQ(gb::get_transform(Wrap(bare)), nullptr);
    int32_t handle = 9;
    gb::INTERNAL_get_scene(Wrap(bare), &handle);
    EXPECT_EQ(handle, 0) << "no Transform";
    handle = 9;
    gb::INTERNAL_get_scene(Wrap(root), &handle);
    EXPECT_EQ(handle, 0) << "in no scene";
}

TEST_F(GameObjectBindingsTest, AddingComponentsByNameAndType)
{
    GameObject& cube = NewActive("Cube");
    ProbeBehaviour* added = Native<ProbeBehaviour>(gb::AddComponentInternal(Wrap(cube), Managed("ProbeBehaviour")));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetGameObjectPtr(), &cube);
    EXPECT_EQ(cube.GetComponentCount(), 3);

    struct Case
    {
        const char* name;
        std::function<ManagedObjectRef()> call;
        const char* logged;
    };
    const Case cases[] = {
        {"unknown class name", [&] { return gb::AddComponentInternal(Wrap(cube), Managed("Nope")); },
         "Can't add component because class 'Nope' doesn't exist!"},
        {"not a component", [&] { return gb::AddComponentInternal(Wrap(cube), Managed("GameObject")); },
         "Can't add component because 'GameObject' is not derived from Component."},
        // The test runtime knows no managed classes.
        {"type without a class", [&] { return gb::Internal_AddComponentWithType(Wrap(cube), Token()); },
         "AddComponent asking for invalid type"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogMessageRecorder recorder;
        EXPECT_EQ(c.call(), nullptr);
        EXPECT_EQ(CountLogged(recorder, c.logged), 1u);
        EXPECT_EQ(cube.GetComponentCount(), 3);
        EXPECT_TRUE(raised.empty());
    }
}

TEST_F(GameObjectBindingsTest, CreatedGameObjectsAreBoundToTheirNewWrapper)
{
    struct Case
    {
        const char* name; // null: a null reference
        const char* expectedName;
    };
    const Case cases[] = {{nullptr, "New Game Object"}, {"Player", "Player"}, {"", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name == nullptr ? "(null)" : c.name);
        calls.clear();
        ScriptingWrapper* fresh = Token();
        gb::Internal_CreateGameObject(fresh, c.name != nullptr ? Managed(c.name) : nullptr);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].what, "bindManagedWrapper");
        EXPECT_EQ(calls[0].managed, fresh);
        GameObject* created = Native<GameObject>(fresh);
        ASSERT_NE(created, nullptr);
        EXPECT_STREQ(created->GetName(), c.expectedName);
        EXPECT_TRUE(created->IsActive());
        ASSERT_EQ(created->GetComponentCount(), 1);
        EXPECT_EQ(created->GetComponentAtIndex(0).GetType(), Transform::GetClassType());
    }
}

TEST_F(GameObjectBindingsTest, PrimitiveTypesOutsideTheTableCreateNothing)
{
    const uint32_t objectsBefore = GetObjectRegistry()->GetCount();
    for (int32_t type : {6, -1, 1 << 20})
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(gb::CreatePrimitive(type), nullptr);
        EXPECT_EQ(GetObjectRegistry()->GetCount(), objectsBefore);
    }
    EXPECT_TRUE(raised.empty());
}

TEST_F(GameObjectBindingsTest, MillionCharacterNamesGetTheirMessages)
{
    GameObject& cube = NewActive("Cube");
    cube.SetTag(1);
    const std::string huge(1000000, 'x');
    {
        LogMessageRecorder recorder;
        EXPECT_FALSE(gb::CompareTag(Wrap(cube), Managed(huge)));
        gb::set_tag(Wrap(cube), Managed(huge));
        EXPECT_EQ(cube.GetTag(), 1u);
        EXPECT_EQ(CountLogged(recorder, "Tag: xxxx"), 2u);
    }
    {
        LogMessageRecorder recorder;
        EXPECT_EQ(gb::FindGameObjectWithTag(Managed(huge)), nullptr);
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_EQ(raised[0].type, "EngineException");
        EXPECT_EQ(raised[0].message.rfind("Tag: xxxx", 0), 0u);
    }
    {
        LogMessageRecorder recorder;
        EXPECT_EQ(gb::AddComponentInternal(Wrap(cube), Managed(huge)), nullptr);
        EXPECT_EQ(CountLogged(recorder, "Can't add component because class 'xxxx"), 1u);
        EXPECT_EQ(cube.GetComponentCount(), 2);
    }
    calls.clear();
    gb::GetComponentByName(Wrap(cube), Managed(huge));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text.size(), huge.size());
}

TEST_F(GameObjectBindingsTest, MessageSendsReachTheScriptingLayer)
{
    GameObject& cube = NewActive("Cube");
    ScriptingWrapper* value = Token();
    struct Case
    {
        const char* what;
        void (*call)(ManagedObjectRef, ManagedStringRef, ManagedObjectRef, int32_t);
    };
    const Case cases[] = {{"sendMessageUpwards", &gb::SendMessageUpwards},
                          {"sendMessage", &gb::SendMessage},
                          {"broadcastMessage", &gb::BroadcastMessage}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        calls.clear();
        c.call(Wrap(cube), Managed("OnHit"), value, 1);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].what, c.what);
        EXPECT_EQ(calls[0].gameObject, &cube);
        EXPECT_EQ(calls[0].text, "OnHit");
        EXPECT_EQ(calls[0].managed, value);
        EXPECT_EQ(calls[0].number, 1);
    }
}
} // namespace
} // namespace orvix::test
