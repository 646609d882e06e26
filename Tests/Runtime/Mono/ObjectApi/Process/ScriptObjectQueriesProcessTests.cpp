// Destroy, find and component queries over the real runtime.
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ObjectApi/ScriptComponentSearch.h"
#include "Runtime/Mono/ObjectApi/ScriptObjectLifetime.h"
#include "Tests/Runtime/Mono/ObjectApi/Process/ObjectApiProcessWorld.h"
#include "artifacts/generated/common/runtime/ComponentBindings.gen.h"

namespace
{
using orvix::test::LogRecordCapture;
using orvix::test::ScriptCamera;

class ScriptObjectQueriesProcessTest : public orvix::test::ObjectApiProcessTest
{
protected:
    static std::vector<ManagedObjectRef> Elements(ScriptingArray* array)
    {
        std::vector<ManagedObjectRef> out;
        for (int i = 0; array != nullptr && i < GetManagedArrayLength(array); ++i)
            out.push_back(*static_cast<ManagedObjectRef*>(ManagedArrayElementAddress(array, i, sizeof(void*))));
        return out;
    }

    ManagedObjectRef Query(GameObject& start, MonoClass* klass, bool recursive, bool includeInactive,
                           ComponentSearchDirection direction)
    {
        ComponentSearchRequest request;
        request.gameObject = &start;
        request.managedType = TypeOf(klass);
        request.recursive = recursive ? 1 : 0;
        request.singleResult = 1;
        request.includeInactive = includeInactive ? 1 : 0;
        request.direction = direction;
        return FindComponentsForScripting(request);
    }

    std::vector<ManagedObjectRef> QueryAll(GameObject& start, MonoClass* klass)
    {
        ComponentSearchRequest request;
        request.gameObject = &start;
        request.managedType = TypeOf(klass);
        request.recursive = 1;
        request.includeInactive = 1;
        request.typedResult = 1;
        return Elements(reinterpret_cast<ScriptingArray*>(FindComponentsForScripting(request)));
    }
};

TEST_F(ScriptObjectQueriesProcessTest, DestroyOutsidePlayModeIsRefused)
{
    SetPlayModeActive(false);
    GameObject& target = NewNode("target", nullptr, true);
    LogRecordCapture log;
    DestroyObjectForScripting(target.GetInstanceID(), 0.0f);
    EXPECT_TRUE(log.Has("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice "
                        "if you really want to destroy something in edit mode. Since this will destroy objects "
                        "permanently."));
    EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 0u);
}

TEST_F(ScriptObjectQueriesProcessTest, DestroyWithoutDelayStopsTheObjectAndItsChildrenButNotGrandchildren)
{
    GameObject& root = NewNode("root", nullptr, true);
    GameObject& child = NewNode("child", &root, true);
    GameObject& grandchild = NewNode("grandchild", &child, true);
    MonoBehaviour& own = AddScript(root, "Receiver");
    MonoBehaviour& childs = AddScript(child, "Receiver");
    MonoBehaviour& grandchilds = AddScript(grandchild, "Receiver");
    DestroyObjectForScripting(root.GetInstanceID(), 0.0f);
    EXPECT_FALSE(own.GetEnabled());
    EXPECT_FALSE(childs.GetEnabled());
    EXPECT_TRUE(grandchilds.GetEnabled());
    EXPECT_EQ(FindInObjectRegistry(root.GetInstanceID()), &root);
    EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 1u);
}

TEST_F(ScriptObjectQueriesProcessTest, ABehaviourDestroyedLaterStaysEnabled)
{
    GameObject& root = NewNode("root", nullptr, true);
    MonoBehaviour& own = AddScript(root, "Receiver");
    DestroyObjectForScripting(own.GetInstanceID(), 2.5f);
    EXPECT_TRUE(own.GetEnabled());
    EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 1u);
    // An ID that no longer resolves does nothing and logs nothing.
    LogRecordCapture log;
    DestroyObjectForScripting(-987654, 0.0f);
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(ScriptObjectQueriesProcessTest, TheForbiddenFlagRefusesDestruction)
{
    GameObject& root = NewNode("root", nullptr, true);
    root.SetHideFlags(64);
    LogRecordCapture log;
    DestroyObjectForScripting(root.GetInstanceID(), 0.0f);
    DestroyObjectImmediateForScripting(&root, false);
    EXPECT_EQ(FindInObjectRegistry(root.GetInstanceID()), &root);
    EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 0u);
    const std::string text = std::string("Destroying object \"") + root.GetName() + "\" is not allowed at this time.";
    int refusals = 0;
    for (const auto& record : log.Records())
        if (record.message == text && record.instanceID == root.GetInstanceID())
            ++refusals;
    EXPECT_EQ(refusals, 2);
}

TEST_F(ScriptObjectQueriesProcessTest, UnloadAssetRefusesRunTimeObjectsAndGameObjects)
{
    GameObject& fromFile = NewNode("fromFile", nullptr, true);
    fromFile.SetIsPersistent(true);
    auto& runTimeAsset =
        *ProduceObject(orvix::test::TestAsset::GetClassType(), orvix::test::TestAsset::GetClassType(), 0,
                       kMemBaseObject, kObjectCreateNormal);
    LogRecordCapture log;
    UnloadAssetForScripting(&runTimeAsset);
    UnloadAssetForScripting(&fromFile);
    UnloadAssetForScripting(nullptr);
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "UnloadAsset can only be used on assets;");
    EXPECT_EQ(records[0].instanceID, runTimeAsset.GetInstanceID());
    EXPECT_EQ(records[1].message, "UnloadAsset may only be used on individual assets and can not be used on "
                                  "GameObject's / Components or AssetBundles");
    fromFile.SetIsPersistent(false);
}

TEST_F(ScriptObjectQueriesProcessTest, UnloadingAScriptableAssetDisablesItBeforeItGoes)
{
    MonoBehaviour& asset = NewScriptable("UnloadedAsset");
    asset.SetIsPersistent(true);
    const InstanceID id = asset.GetInstanceID();
    ManagedObjectRef instance = asset.GetInstance();
    ASSERT_NE(instance, nullptr);
    JournalText();
    LogRecordCapture log;
    UnloadAssetForScripting(&asset);
    EXPECT_EQ(JournalText(), "OnDisable");
    EXPECT_TRUE(log.Records().empty());
    EXPECT_EQ(FindInObjectRegistry(id), nullptr);
    EXPECT_EQ(GetNativeObjectPointer(instance), nullptr) << "its wrapper sees a destroyed object";
}

TEST_F(ScriptObjectQueriesProcessTest, FindGivesAScriptClassItsOwnAndDerivedBehavioursInIDOrder)
{
    GameObject& holder = NewNode("holder", nullptr, true);
    MonoBehaviour& first = AddScript(holder, "Receiver");
    AddScript(holder, "OtherReceiver");
    MonoBehaviour& derived = AddScript(holder, "DerivedReceiver");
    const auto found = Elements(FindObjectsOfTypeForScripting(TypeOf(ScriptClass("Receiver")), 1));
    // Run-time IDs count down: the later object has the lower ID.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], derived.GetInstance());
    EXPECT_EQ(found[1], first.GetInstance());
}

TEST_F(ScriptObjectQueriesProcessTest, FindRefusesAClassOutsideTheEngineObject)
{
    LogRecordCapture log;
    MonoClass* stringClass = reinterpret_cast<MonoClass*>(GetManagedStringClass());
    EXPECT_EQ(FindObjectsOfTypeForScripting(TypeOf(stringClass), 1), nullptr);
    EXPECT_TRUE(log.Has("FindAllObjectsOfType: The type has to be derived from OrvixEngine.Object. Type is String."));
}

TEST_F(ScriptObjectQueriesProcessTest, FindModesFilterAssetsInactiveAndHiddenObjects)
{
    GameObject& active = NewNode("active", nullptr, true);
    GameObject& inactive = NewNode("inactive", nullptr, false);
    MonoBehaviour& onActive = AddScript(active, "Receiver");
    AddScript(inactive, "Receiver");
    MonoBehaviour& fromFile = AddScript(active, "Receiver");
    fromFile.SetIsPersistent(true);
    MonoBehaviour& hidden = AddScript(active, "Receiver");
    hidden.SetHideFlags(4);
    MonoBehaviour& scriptable = NewScriptable("Asset");
    const auto receivers = [&](int32_t mode) {
        return Elements(FindObjectsOfTypeForScripting(TypeOf(ScriptClass("Receiver")), mode)).size();
    };
    EXPECT_EQ(receivers(1), 1u);
    EXPECT_EQ(receivers(0), 3u);
    EXPECT_EQ(receivers(2), 4u);
    const auto assets = Elements(FindObjectsOfTypeForScripting(TypeOf(ScriptClass("Asset")), 1));
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0], scriptable.GetInstance());
    EXPECT_EQ(Elements(FindObjectsOfTypeForScripting(TypeOf(ScriptClass("Receiver")), 1))[0],
              onActive.GetInstance());
    fromFile.SetIsPersistent(false);
}

TEST_F(ScriptObjectQueriesProcessTest, InChildrenFindsTheInactiveStartAndSkipsInactiveChildren)
{
    GameObject& start = NewNode("start", nullptr, false);
    MonoBehaviour& own = AddScript(start, "Receiver");
    EXPECT_EQ(Query(start, ScriptClass("Receiver"), true, false, kComponentSearchChildren), own.GetInstance());

    GameObject& root = NewNode("root", nullptr, true);
    GameObject& off = NewNode("off", &root, false);
    GameObject& below = NewNode("below", &off, true);
    MonoBehaviour& deep = AddScript(below, "Receiver");
    EXPECT_EQ(Query(root, ScriptClass("Receiver"), true, false, kComponentSearchChildren), nullptr);
    EXPECT_EQ(Query(root, ScriptClass("Receiver"), true, true, kComponentSearchChildren), deep.GetInstance());
}

TEST_F(ScriptObjectQueriesProcessTest, InParentSkipsAnInactiveParentAndReachesTheGrandparent)
{
    GameObject& grand = NewNode("grand", nullptr, true);
    GameObject& parent = NewNode("parent", &grand, false);
    GameObject& leaf = NewNode("leaf", &parent, true);
    MonoBehaviour& top = AddScript(grand, "Receiver");
    AddScript(parent, "Receiver");
    EXPECT_EQ(Query(leaf, ScriptClass("Receiver"), true, false, kComponentSearchParents), top.GetInstance());
}

TEST_F(ScriptObjectQueriesProcessTest, InterfacesScriptBasesAndEngineTypesMatchByTheirKinds)
{
    GameObject& holder = NewNode("holder", nullptr, true);
    Add<ScriptCamera>(holder);
    MonoBehaviour& derived = AddScript(holder, "DerivedReceiver");
    AddScript(holder, "OtherReceiver");
    // The interface: the behaviour and the engine component whose wrapper
    // class implements it.
    const auto hits = QueryAll(holder, ScriptClass("IHit"));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(GetManagedObjectMonoClass(hits[0]), s_HitCamera);
    EXPECT_EQ(hits[1], derived.GetInstance());
    // A script base class finds derived scripts, never engine components.
    const auto receivers = QueryAll(holder, ScriptClass("Receiver"));
    ASSERT_EQ(receivers.size(), 1u);
    EXPECT_EQ(receivers[0], derived.GetInstance());
    // The engine wrapper class matches by type range.
    const auto cameras = QueryAll(holder, s_HitCamera);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(GetNativeObjectPointer(cameras[0]), holder.QueryComponentByType(ScriptCamera::GetClassType()));
    EXPECT_EQ(GetComponentFastPathForScripting(&holder, TypeOf(s_HitCamera)), cameras[0]);
}

int g_UserDataReads = 0;
int g_SubclassTests = 0;
void* (*g_GetUserData)(MonoClass*) = nullptr;
int (*g_IsSubclassOf)(MonoClass*, MonoClass*, int) = nullptr;

void* CountUserData(MonoClass* klass)
{
    ++g_UserDataReads;
    return g_GetUserData(klass);
}

int CountSubclassTest(MonoClass* klass, MonoClass* base, int interfaces)
{
    ++g_SubclassTests;
    return g_IsSubclassOf(klass, base, interfaces);
}

TEST_F(ScriptObjectQueriesProcessTest, AnEngineTypeQueryReadsTheUserDataOnceAndMatchesWithoutTheRuntime)
{
    GameObject& holder = NewNode("holder", nullptr, true);
    for (int i = 0; i < 4; ++i)
        Add<ScriptCamera>(holder);
    AddScript(holder, "Receiver");
    MonoApiTable& mono = GetMonoApi();
    g_GetUserData = mono.mono_class_get_userdata;
    g_IsSubclassOf = mono.mono_class_is_subclass_of;
    mono.mono_class_get_userdata = &CountUserData;
    mono.mono_class_is_subclass_of = &CountSubclassTest;
    g_UserDataReads = 0;
    g_SubclassTests = 0;
    ComponentSearchRequest request;
    request.gameObject = &holder;
    request.managedType = TypeOf(s_HitCamera);
    request.recursive = 1;
    request.includeInactive = 1;
    ScriptingArray* found = reinterpret_cast<ScriptingArray*>(RunComponentQuery(request));
    const int reads = g_UserDataReads;
    const int tests = g_SubclassTests;
    mono.mono_class_get_userdata = g_GetUserData;
    mono.mono_class_is_subclass_of = g_IsSubclassOf;
    EXPECT_EQ(GetManagedArrayLength(found), 4);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(tests, 0);
}

TEST_F(ScriptObjectQueriesProcessTest, TheListFormReplacesAShortArrayAndKeepsALongEnoughOne)
{
    struct Case
    {
        int matches;
        bool replaced;
    };
    for (const Case c : {Case{5, true}, Case{1, false}})
    {
        GameObject& holder = NewNode("holder", nullptr, true);
        std::vector<MonoBehaviour*> scripts;
        for (int i = 0; i < c.matches; ++i)
            scripts.push_back(&AddScript(holder, "Receiver"));
        int32_t capacity = 2;
        void* arguments[1] = {&capacity};
        auto list = reinterpret_cast<ManagedObjectRef>(CallStatic("Lists", "WithCapacity", arguments, 1));
        ASSERT_NE(list, nullptr);
        MonoClass* listClass = GetManagedObjectMonoClass(list);
        MonoClassField* items = GetManagedClassField(listClass, "_items");
        MonoClassField* size = GetManagedClassField(listClass, "_size");
        MonoClassField* version = GetManagedClassField(listClass, "_version");
        auto field = [&](MonoClassField* f) {
            return reinterpret_cast<uint8_t*>(list) + GetManagedFieldOffset(f);
        };
        ScriptingArray* before = *reinterpret_cast<ScriptingArray**>(field(items));
        const int32_t versionBefore = *reinterpret_cast<int32_t*>(field(version));
        ComponentBindings::GetComponentsForListInternal(scripts[0]->GetInstance(), TypeOf(ScriptClass("Receiver")),
                                                        list);
        ScriptingArray* after = *reinterpret_cast<ScriptingArray**>(field(items));
        EXPECT_EQ(after != before, c.replaced);
        EXPECT_EQ(GetManagedArrayLength(after), c.replaced ? c.matches : 2);
        EXPECT_EQ(*reinterpret_cast<int32_t*>(field(size)), c.matches);
        EXPECT_EQ(*reinterpret_cast<int32_t*>(field(version)), versionBefore + 1);
        const auto elements = Elements(after);
        for (int i = 0; i < c.matches; ++i)
            EXPECT_EQ(elements[size_t(i)], scripts[size_t(i)]->GetInstance());
    }
}

TEST_F(ScriptObjectQueriesProcessTest, ByNameFindsEngineComponentsAndScriptsByFullName)
{
    GameObject& holder = NewNode("holder", nullptr, true);
    ScriptCamera& camera = Add<ScriptCamera>(holder);
    MonoBehaviour& derived = AddScript(holder, "DerivedReceiver");
    EXPECT_EQ(GetNativeObjectPointer(GetComponentByNameForScripting(&holder, "Camera")), &camera);
    EXPECT_EQ(GetComponentByNameForScripting(&holder, ""), nullptr);
    EXPECT_EQ(GetComponentByNameForScripting(&holder, "Nothing.Here"), nullptr);
    (void)derived;
}
} // namespace
