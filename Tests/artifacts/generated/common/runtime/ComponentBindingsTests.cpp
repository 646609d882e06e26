#include "artifacts/generated/common/runtime/ComponentBindings.gen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Tests/artifacts/generated/common/runtime/ObjectBindingsFixture.h"

namespace orvix::test
{
namespace
{
namespace cb = ComponentBindings;

using ComponentBindingsTest = ObjectBindingsTest;

TEST_F(ComponentBindingsTest, TransformAndGameObjectOfAttachedAndDetachedComponents)
{
    GameObject& cube = NewActive("Cube");
    Component& probe = *cube.QueryComponent<ProbeComponent>();
    ProbeComponent& loose = NewComponent<ProbeComponent>("loose");
    struct Case
    {
        const char* name;
        ManagedObjectRef self;
        Object* expectedTransform;
        Object* expectedGameObject;
        std::vector<Raised> expectedRaised;
    };
    const Case cases[] = {
        {"attached", Wrap(probe), &TransformOf(cube), &cube, {}},
        {"detached",
         Wrap(loose),
         nullptr,
         nullptr,
         {{"EngineException", "The component is not attached to any game object!"}}},
        {"dead", Dead(), nullptr, nullptr, {{"NullReferenceException", ""}, {"NullReferenceException", ""}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        raised.clear();
        EXPECT_EQ(Native<Object>(cb::get_transform(c.self)), c.expectedTransform);
        EXPECT_EQ(Native<Object>(cb::get_gameObject(c.self)), c.expectedGameObject);
        EXPECT_EQ(raised, c.expectedRaised);
    }
    EXPECT_EQ(Native<Object>(cb::get_transform(Wrap(TransformOf(cube)))), &TransformOf(cube));
}

TEST_F(ComponentBindingsTest, FastPathClearsTheSlotWithoutAGameObject)
{
    GameObject& cube = NewActive("Cube");
    ProbeComponent& loose = NewComponent<ProbeComponent>("loose");
    ScriptingWrapper* found = Token();
    searchResult = found;
    struct Case
    {
        const char* name;
        ManagedObjectRef self;
        ManagedObjectRef expectedSlot;
        bool raises;
    };
    const Case cases[] = {
        {"attached", Wrap(TransformOf(cube)), found, false},
        {"detached", Wrap(loose), nullptr, true},
        {"dead", Dead(), nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        raised.clear();
        calls.clear();
        ManagedObjectRef slots[2] = {Token(), Token()};
        ManagedObjectRef guard = slots[1];
        cb::GetComponentFastPath(c.self, Token(), &slots[1]);
        EXPECT_EQ(slots[0], c.expectedSlot);
        EXPECT_EQ(slots[1], guard);
        EXPECT_EQ(raised.size(), c.raises ? 1u : 0u);
        EXPECT_TRUE(raised.empty() || raised[0] == (Raised{"NullReferenceException", ""}));
        EXPECT_EQ(calls.size(), c.raises ? 0u : 1u);
    }
}

TEST_F(ComponentBindingsTest, CallsActOnTheGameObjectAndDoNothingWithoutOne)
{
    GameObject& cube = NewActive("Cube");
    ProbeComponent& loose = NewComponent<ProbeComponent>("loose");
    ScriptingWrapper* type = Token();
    ScriptingWrapper* list = Token();
    ScriptingWrapper* value = Token();
    struct Case
    {
        const char* what;
        std::function<void(ManagedObjectRef)> call;
    };
    const Case cases[] = {
        {"getComponentByName", [&](ManagedObjectRef self) { cb::GetComponent(self, Managed("MeshFilter")); }},
        {"findComponents", [&](ManagedObjectRef self) { cb::GetComponentsForListInternal(self, type, list); }},
        {"sendMessageUpwards", [&](ManagedObjectRef self) { cb::SendMessageUpwards(self, Managed("Go"), value, 1); }},
        {"sendMessage", [&](ManagedObjectRef self) { cb::SendMessage(self, Managed("Go"), value, 1); }},
        {"broadcastMessage", [&](ManagedObjectRef self) { cb::BroadcastMessage(self, Managed("Go"), value, 1); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        calls.clear();
        raised.clear();
        c.call(Wrap(TransformOf(cube)));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].what, c.what);
        const ServiceCall& call = calls[0];
        if (call.what == "findComponents")
        {
            EXPECT_EQ(call.request.gameObject, &cube);
            EXPECT_EQ(call.request.managedType, type);
            EXPECT_EQ(call.request.resultList, list);
            EXPECT_EQ(call.request.recursive, 0);
            EXPECT_EQ(call.request.singleResult, 0);
            EXPECT_EQ(call.request.includeInactive, 1);
            EXPECT_EQ(call.request.direction, kComponentSearchChildren);
            EXPECT_EQ(call.request.typedResult, 0);
            EXPECT_EQ(call.request.firstFurtherFlag, 1);
            EXPECT_EQ(call.request.secondFurtherFlag, 1);
        }
        else
        {
            EXPECT_EQ(call.gameObject, &cube);
            EXPECT_EQ(call.text, call.what == "getComponentByName" ? "MeshFilter" : "Go");
        }
        EXPECT_TRUE(raised.empty());

        calls.clear();
        c.call(Wrap(loose));
        EXPECT_TRUE(calls.empty()) << "a detached component reaches no GameObject";
        EXPECT_TRUE(raised.empty());
        c.call(Dead());
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(raised, (std::vector<Raised>{{"NullReferenceException", ""}}));
    }
}
} // namespace
} // namespace orvix::test
