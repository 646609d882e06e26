#include "artifacts/generated/common/runtime/TransformBindings.gen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Rotations.h"
#include "Runtime/Objects/TransformChangeDispatch.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/artifacts/generated/common/runtime/TransformBindingsFixture.h"
#include "artifacts/generated/common/runtime/RuntimeBindingsRegistration.h"

namespace orvix::test
{
namespace
{
namespace tb = TransformBindings;

std::vector<std::string> gNames;
std::vector<const void*> gFunctions;
void RecordInternalCall(const char* name, const void* function)
{
    gNames.push_back(name);
    gFunctions.push_back(function);
}

TEST(TransformBindingsRegistration, AllCallsUnderTheirNamesInOrder)
{
    const char* const names[] = {"INTERNAL_get_position",
                                 "INTERNAL_set_position",
                                 "INTERNAL_get_localPosition",
                                 "INTERNAL_set_localPosition",
                                 "INTERNAL_CALL_GetLocalEulerAngles",
                                 "INTERNAL_CALL_SetLocalEulerAngles",
                                 "INTERNAL_get_rotation",
                                 "INTERNAL_set_rotation",
                                 "INTERNAL_get_localRotation",
                                 "INTERNAL_set_localRotation",
                                 "INTERNAL_get_localScale",
                                 "INTERNAL_set_localScale",
                                 "INTERNAL_get_lossyScale",
                                 "INTERNAL_CALL_SetPositionAndRotation",
                                 "INTERNAL_get_worldToLocalMatrix",
                                 "INTERNAL_get_localToWorldMatrix",
                                 "INTERNAL_CALL_TransformDirection",
                                 "INTERNAL_CALL_InverseTransformDirection",
                                 "INTERNAL_CALL_TransformVector",
                                 "INTERNAL_CALL_InverseTransformVector",
                                 "INTERNAL_CALL_TransformPoint",
                                 "INTERNAL_CALL_InverseTransformPoint",
                                 "INTERNAL_CALL_RotateAroundLocal",
                                 "INTERNAL_CALL_RotateAround",
                                 "INTERNAL_CALL_RotateAroundInternal",
                                 "INTERNAL_CALL_LookAt",
                                 "get_hasChanged",
                                 "set_hasChanged",
                                 "get_parentInternal",
                                 "set_parentInternal",
                                 "SetParent",
                                 "get_root",
                                 "IsChildOf",
                                 "get_childCount",
                                 "GetChildCount",
                                 "GetChild",
                                 "GetSiblingIndex",
                                 "SetSiblingIndex",
                                 "SetAsFirstSibling",
                                 "SetAsLastSibling",
                                 "DetachChildren",
                                 "Find",
                                 "get_hierarchyCapacity",
                                 "get_hierarchyCount",
                                 "set_hierarchyCapacity"};
    gNames.clear();
    gFunctions.clear();
    SetScriptingAddInternalCall(&RecordInternalCall);
    RegisterTransformBindings();
    SetScriptingAddInternalCall(nullptr);
    ASSERT_EQ(gNames.size(), 45u);
    for (size_t i = 0; i < 45; ++i)
    {
        EXPECT_EQ(gNames[i], std::string("OrvixEngine.Transform::") + names[i]);
        EXPECT_NE(gFunctions[i], nullptr) << names[i];
        for (size_t j = i + 1; j < 45; ++j)
            EXPECT_NE(gFunctions[i], gFunctions[j]) << names[i] << " and " << names[j];
    }
    EXPECT_EQ(gFunctions[0], InternalCallAddress(&tb::INTERNAL_get_position));
    EXPECT_EQ(gFunctions[44], InternalCallAddress(&tb::set_hierarchyCapacity));
}

// A managed string as the runtime lays it out.
struct ManagedText
{
    explicit ManagedText(const std::u16string& text)
    {
        storage.resize(sizeof(ScriptingString) + text.size() * 2);
        ScriptingString* s = Get();
        s->length = int32_t(text.size());
        std::memcpy(s->characters, text.data(), text.size() * 2);
    }
    ScriptingString* Get() { return reinterpret_cast<ScriptingString*>(storage.data()); }
    std::vector<uint8_t> storage;
};

TEST_F(TransformBindingsTest, NullOrDeadSelfRaisesAnEmptyNullReferenceAndChangesNothing)
{
    Transform& other = NewTransform("other");
    Transform& child = NewTransform("child", &other);
    Vector3f v(7, 7, 7);
    Quaternionf q(0, 0, 0, 1);
    Matrix4x4f m;
    ManagedText name(u"child");
    const uint32_t capacity = other.GetHierarchy()->capacity;
    const std::vector<std::pair<const char*, std::function<void(ScriptingWrapper*)>>> calls = {
        {"get_position", [&](ScriptingWrapper* s) { tb::INTERNAL_get_position(s, &v); }},
        {"set_localPosition", [&](ScriptingWrapper* s) { tb::INTERNAL_set_localPosition(s, Vector3f(1, 2, 3)); }},
        {"get_rotation", [&](ScriptingWrapper* s) { tb::INTERNAL_get_rotation(s, &q); }},
        {"get_localToWorldMatrix", [&](ScriptingWrapper* s) { tb::INTERNAL_get_localToWorldMatrix(s, &m); }},
        {"TransformPoint", [&](ScriptingWrapper* s) { tb::INTERNAL_CALL_TransformPoint(s, Vector3f(1, 0, 0), &v); }},
        {"LookAt", [&](ScriptingWrapper* s) { tb::INTERNAL_CALL_LookAt(s, Vector3f(1, 0, 0), Vector3f(0, 1, 0)); }},
        {"set_parentInternal", [&](ScriptingWrapper* s) { tb::set_parentInternal(s, Wrap(other)); }},
        {"IsChildOf", [&](ScriptingWrapper* s) { EXPECT_FALSE(tb::IsChildOf(s, Wrap(other))); }},
        {"GetChild", [&](ScriptingWrapper* s) { EXPECT_EQ(tb::GetChild(s, 0), nullptr); }},
        {"get_root", [&](ScriptingWrapper* s) { EXPECT_EQ(tb::get_root(s), nullptr); }},
        {"Find", [&](ScriptingWrapper* s) { EXPECT_EQ(tb::Find(s, name.Get()), nullptr); }},
        {"DetachChildren", [&](ScriptingWrapper* s) { tb::DetachChildren(s); }},
        {"set_hierarchyCapacity", [&](ScriptingWrapper* s) { tb::set_hierarchyCapacity(s, 100); }},
        {"get_hierarchyCount", [&](ScriptingWrapper* s) { EXPECT_EQ(tb::get_hierarchyCount(s), 0); }},
    };
    for (const auto& [label, call] : calls)
    {
        for (ScriptingWrapper* self : {static_cast<ScriptingWrapper*>(nullptr), Dead()})
        {
            raised.clear();
            v = Vector3f(7, 7, 7);
            call(self);
            EXPECT_EQ(raised, (std::vector<Raised>{{"NullReferenceException", ""}})) << label;
            EXPECT_EQ(v.x, 7.0f) << label << ": the out value is left alone";
        }
    }
    EXPECT_EQ(child.GetParent(), &other);
    EXPECT_EQ(other.GetHierarchy()->capacity, capacity);
    EXPECT_EQ(ChildNames(other), (std::vector<std::string>{"child"}));

    // A dead parent argument of IsChildOf raises too.
    raised.clear();
    EXPECT_FALSE(tb::IsChildOf(Wrap(child), Dead()));
    EXPECT_EQ(raised, (std::vector<Raised>{{"NullReferenceException", ""}}));
}

TEST_F(TransformBindingsTest, ValuesTravelThroughReferences)
{
    Transform& parent = NewTransform("parent");
    Transform& child = NewTransform("child", &parent);
    tb::INTERNAL_set_localScale(Wrap(parent), Vector3f(2, -3, 1));
    tb::INTERNAL_set_localPosition(Wrap(child), Vector3f(1, 2, 3));
    Vector3f out;
    tb::INTERNAL_get_position(Wrap(child), &out);
    EXPECT_EQ(out, Vector3f(2, -6, 3));
    tb::INTERNAL_CALL_TransformDirection(Wrap(child), Vector3f(1, 2, 3), &out);
    EXPECT_NEAR(out.x, 1, 1e-6f);
    EXPECT_NEAR(out.y, -2, 1e-6f);
    EXPECT_NEAR(out.z, 3, 1e-6f);
    tb::INTERNAL_get_lossyScale(Wrap(child), &out);
    EXPECT_NEAR(out.x, 2, 1e-6f);
    EXPECT_NEAR(std::fabs(out.y), 3, 1e-6f);
    Matrix4x4f localToWorld;
    tb::INTERNAL_get_localToWorldMatrix(Wrap(child), &localToWorld);
    EXPECT_NEAR(localToWorld.Get(1, 3), -6, 1e-6f);
    tb::INTERNAL_CALL_SetLocalEulerAngles(Wrap(child), Vector3f(0, 90, 0), kOrderZXY);
    tb::INTERNAL_CALL_GetLocalEulerAngles(Wrap(child), kOrderZXY, &out);
    EXPECT_NEAR(out.y, 90, 1e-3f);
    tb::set_hasChanged(Wrap(child), 0);
    EXPECT_FALSE(tb::get_hasChanged(Wrap(child)));
    tb::set_hasChanged(Wrap(child), 2);
    EXPECT_TRUE(tb::get_hasChanged(Wrap(child))) << "any nonzero byte is true";
    EXPECT_TRUE(raised.empty());
}

TEST_F(TransformBindingsTest, LookAt)
{
    struct Case
    {
        Vector3f target;
        Vector3f up;
        Vector3f expectedForward;
    } cases[] = {
        {{0, 0, 5}, {0, 1, 0}, {0, 0, 1}},
        {{5, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        // Forward parallel to up: +z is turned onto the direction.
        {{0, 5, 0}, {0, 1, 0}, {0, 1, 0}},
        {{0, -2, 0}, {0, 1, 0}, {0, -1, 0}},
    };
    Transform& t = NewTransform("t");
    for (const Case& c : cases)
    {
        tb::INTERNAL_set_rotation(Wrap(t), Quaternionf(0, 0.7071068f, 0, 0.7071068f));
        tb::INTERNAL_CALL_LookAt(Wrap(t), c.target, c.up);
        Vector3f forward;
        tb::INTERNAL_CALL_TransformDirection(Wrap(t), Vector3f(0, 0, 1), &forward);
        EXPECT_NEAR(forward.x, c.expectedForward.x, 1e-5f) << c.target.x << "," << c.target.y;
        EXPECT_NEAR(forward.y, c.expectedForward.y, 1e-5f) << c.target.x << "," << c.target.y;
        EXPECT_NEAR(forward.z, c.expectedForward.z, 1e-5f) << c.target.x << "," << c.target.y;
    }
    // A target at the Transform's own position leaves the rotation unchanged.
    const Quaternionf before(0, 0.7071068f, 0, 0.7071068f);
    tb::INTERNAL_set_rotation(Wrap(t), before);
    for (const Vector3f& up : {Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0)})
    {
        tb::INTERNAL_CALL_LookAt(Wrap(t), Vector3f(0, 0, 0), up);
        Quaternionf after;
        tb::INTERNAL_get_rotation(Wrap(t), &after);
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.w, before.w);
    }
}

TEST_F(TransformBindingsTest, TreeQueriesReturnWrappers)
{
    Transform& root = NewTransform("R");
    Transform& a = NewTransform("A", &root);
    Transform& b = NewTransform("B", &root);
    Transform& a1 = NewTransform("A1", &a);
    EXPECT_EQ(tb::get_parentInternal(Wrap(a1)), Wrap(a));
    EXPECT_EQ(tb::get_parentInternal(Wrap(root)), nullptr);
    EXPECT_EQ(tb::get_root(Wrap(a1)), Wrap(root));
    EXPECT_TRUE(tb::IsChildOf(Wrap(a1), Wrap(root)));
    EXPECT_FALSE(tb::IsChildOf(Wrap(a1), Wrap(b)));
    EXPECT_EQ(tb::get_childCount(Wrap(root)), 2);
    EXPECT_EQ(tb::GetChildCount(Wrap(a)), 1);
    EXPECT_EQ(Native(tb::GetChild(Wrap(root), 1)), &b);
    EXPECT_EQ(tb::GetSiblingIndex(Wrap(b)), 1);
    ManagedText path(u"A/A1");
    ManagedText missing(u"C");
    EXPECT_EQ(Native(tb::Find(Wrap(root), path.Get())), &a1);
    EXPECT_EQ(tb::Find(Wrap(root), missing.Get()), nullptr);
    EXPECT_EQ(tb::get_hierarchyCount(Wrap(a1)), 4) << "the whole hierarchy, not the leaf's subtree";
    EXPECT_TRUE(raised.empty());

    for (int32_t index : {-1, 2, 1000})
    {
        raised.clear();
        EXPECT_EQ(tb::GetChild(Wrap(root), index), nullptr);
        EXPECT_EQ(raised, (std::vector<Raised>{{"EngineException", "Transform child out of bounds"}})) << index;
    }
}

TEST_F(TransformBindingsTest, SetParentFlagsAndDeadParents)
{
    Transform& p = NewTransform("P");
    tb::INTERNAL_set_position(Wrap(p), Vector3f(10, 0, 0));
    struct Case
    {
        const char* label;
        std::function<void(ScriptingWrapper* self, ScriptingWrapper* parent)> call;
        bool keepsWorld;
    } cases[] = {
        {"set_parentInternal", [](ScriptingWrapper* s, ScriptingWrapper* q) { tb::set_parentInternal(s, q); }, true},
        {"SetParent stays", [](ScriptingWrapper* s, ScriptingWrapper* q) { tb::SetParent(s, q, 1); }, true},
        {"SetParent local", [](ScriptingWrapper* s, ScriptingWrapper* q) { tb::SetParent(s, q, 0); }, false},
    };
    for (const Case& c : cases)
    {
        Transform& t = NewTransform(c.label);
        tb::INTERNAL_set_position(Wrap(t), Vector3f(1, 0, 0));
        c.call(Wrap(t), Wrap(p));
        EXPECT_EQ(t.GetParent(), &p) << c.label;
        Vector3f local;
        tb::INTERNAL_get_localPosition(Wrap(t), &local);
        EXPECT_EQ(local.x, c.keepsWorld ? -9.0f : 1.0f) << c.label;
        // A parent without its native object counts as null.
        c.call(Wrap(t), Dead());
        EXPECT_EQ(t.GetParent(), nullptr) << c.label;
    }
    EXPECT_TRUE(raised.empty());
}

TEST_F(TransformBindingsTest, SiblingCallsAndTheSiblingOrderMark)
{
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    const int32_t system = dispatch.RegisterSystem(kTransformChangeSiblingOrder);
    Transform& father = NewTransform("F");
    Transform& first = NewTransform("C0", &father);
    NewTransform("C1", &father);
    Transform& last = NewTransform("C2", &father);
    last.SetSystemInterested(system, true);
    first.SetSystemInterested(system, true);
    const uint64_t bit = uint64_t(1) << system;
    auto marked = [&](Transform& t) { return (t.GetHierarchy()->changed[t.GetNodeIndex()] & bit) != 0; };
    auto clearMarks = [&] {
        dynamic_array<TransformHierarchyRef> refs(kMemTempAlloc);
        dispatch.GetChangedTransforms(system, refs);
        EventLog().clear();
    };
    clearMarks();

    tb::SetSiblingIndex(Wrap(last), 2);
    EXPECT_FALSE(marked(last)) << "the index already holds it";
    EXPECT_TRUE(EventLog().empty());

    tb::SetAsLastSibling(Wrap(last));
    EXPECT_TRUE(marked(last)) << "re-inserted at the end";
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"F:OnTransformChildrenChanged"}));
    EXPECT_EQ(ChildNames(father), (std::vector<std::string>{"C0", "C1", "C2"}));
    clearMarks();

    tb::SetAsFirstSibling(Wrap(last));
    EXPECT_EQ(ChildNames(father), (std::vector<std::string>{"C2", "C0", "C1"}));
    tb::SetAsLastSibling(Wrap(last));
    EXPECT_EQ(ChildNames(father), (std::vector<std::string>{"C0", "C1", "C2"}));
    int32_t handle = system;
    clearMarks();
    dispatch.UnregisterSystem(handle);
}

TEST_F(TransformBindingsTest, DetachChildrenKeepsOrderAndWorldPoses)
{
    Transform& father = NewTransform("F");
    tb::INTERNAL_set_position(Wrap(father), Vector3f(5, 0, 0));
    Transform& c0 = NewTransform("C0", &father);
    Transform& c1 = NewTransform("C1", &father);
    tb::INTERNAL_set_localPosition(Wrap(c1), Vector3f(1, 0, 0));
    activeScene.roots.clear();
    tb::DetachChildren(Wrap(father));
    EXPECT_EQ(father.GetChildrenCount(), 0u);
    EXPECT_EQ(c0.GetParent(), nullptr);
    EXPECT_EQ(activeScene.roots, (std::vector<Transform*>{&c0, &c1}));
    Vector3f position;
    tb::INTERNAL_get_position(Wrap(c1), &position);
    EXPECT_EQ(position.x, 6.0f);
}

TEST_F(TransformBindingsTest, DetachChildrenEndsWhenAChildIsRefused)
{
    Transform& father = NewTransform("F");
    NewTransform("C0", &father);
    NewTransform("C1", &father);
    TransformProbe* probe = father.GetGameObject().QueryComponent<TransformProbe>();
    ASSERT_NE(probe, nullptr);
    // Inside the father's deactivation every move is refused.
    probe->onDeactivate = [&] { tb::DetachChildren(Wrap(father)); };
    LogMessageRecorder recorder;
    father.GetGameObject().SetActive(false);
    probe->onDeactivate = nullptr;
    EXPECT_EQ(ChildNames(father), (std::vector<std::string>{"C0", "C1"}));
    EXPECT_EQ(
        recorder.CountContaining("Cannot change GameObject hierarchy while activating or deactivating the parent."),
        1u);
}

TEST_F(TransformBindingsTest, HierarchyCapacity)
{
    Transform& root = NewTransform("R");
    Transform* leaf = &root;
    for (int i = 0; i < 4; ++i)
        leaf = &NewTransform("N", leaf);
    ASSERT_EQ(tb::get_hierarchyCount(Wrap(*leaf)), 5);
    struct Case
    {
        int32_t value;
        uint32_t capacity;
        bool warns;
    } cases[] = {{0, 5, true}, {12, 12, false}, {4, 5, true}, {5, 5, false}, {-1, 5, true}};
    for (const Case& c : cases)
    {
        LogMessageRecorder recorder;
        tb::set_hierarchyCapacity(Wrap(*leaf), c.value);
        EXPECT_EQ(tb::get_hierarchyCapacity(Wrap(root)), int32_t(c.capacity)) << c.value;
        EXPECT_EQ(root.GetHierarchy()->GetNodeCount(), 5u);
        const std::string text = "Changing desired transform hierarchy capacity (" + std::to_string(c.value) +
                                 ") to the current transform count (5)";
        EXPECT_EQ(recorder.CountContaining(text), c.warns ? 1u : 0u) << c.value;
        if (c.warns)
        {
            ASSERT_FALSE(recorder.Messages().empty());
            EXPECT_EQ(recorder.Messages()[0].mode, kLogModeScriptWarning);
        }
    }
    EXPECT_EQ(leaf->GetParent()->GetParent()->GetParent()->GetParent(), &root);
}
} // namespace
} // namespace orvix::test
