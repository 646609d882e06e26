// The scene calls of scripts over a real scene registry: argument faults
// raise, refusals of the registry come back as values.
#include "artifacts/generated/common/runtime/SceneManagerBindings.gen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Mono/ManagedArgumentErrors.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedErrors.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Tests/Runtime/Assets/SceneTestWorld.h"
#include "artifacts/generated/common/runtime/ObjectBindings.gen.h"
#include "artifacts/generated/common/runtime/SceneBindings.gen.h"
#include "artifacts/generated/common/runtime/SceneUtilityBindings.gen.h"

namespace orvix::test
{
namespace
{
namespace sm = SceneManagerBindings;
namespace sb = SceneBindings;

std::vector<std::string> g_Raised;
std::vector<std::unique_ptr<uint8_t[]>> g_Storage;
std::vector<std::unique_ptr<ScriptingWrapper>> g_Wrappers;

void OnArgument(const char* message)
{
    g_Raised.push_back("ArgumentException: " + std::string(message));
}
void OnInvalidOperation(const char* message)
{
    g_Raised.push_back("InvalidOperationException: " + std::string(message));
}
void OnIndex(const char* message)
{
    g_Raised.push_back("IndexOutOfRangeException: " + std::string(message));
}
void OnNullReference(const char* message)
{
    g_Raised.push_back("NullReferenceException: " + std::string(message));
}

ScriptingString* NewString(const std::string& text)
{
    g_Storage.emplace_back(new uint8_t[sizeof(ScriptingString) + 2 * text.size() + 2]());
    auto* string = reinterpret_cast<ScriptingString*>(g_Storage.back().get());
    string->length = static_cast<int32_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        string->characters[i] = static_cast<unsigned char>(text[i]);
    return string;
}

ScriptingWrapper* WrapperFor(void* native)
{
    for (const auto& wrapper : g_Wrappers)
    {
        if (wrapper->cachedNativePointer == native)
            return wrapper.get();
    }
    g_Wrappers.emplace_back(new ScriptingWrapper{});
    g_Wrappers.back()->cachedNativePointer = native;
    return g_Wrappers.back().get();
}

ScriptingObjectServiceCalls MakeServices()
{
    ScriptingObjectServiceCalls calls{};
    calls.newString = [](const char* text, int32_t length) { return NewString(std::string(text, size_t(length))); };
    return calls;
}

const ScriptingObjectServiceCalls kServices = MakeServices();

std::string Text(ManagedStringRef managed)
{
    if (managed == nullptr)
        return "(null)";
    EngineString text;
    EngineStringFromManagedRef(text, managed);
    return std::string(text.c_str(), text.size());
}

class SceneBindingsTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        g_Raised.clear();
        SetManagedArgumentRaiser(&OnArgument);
        SetManagedInvalidOperationRaiser(&OnInvalidOperation);
        SetManagedIndexOutOfRangeRaiser(&OnIndex);
        SetManagedNullReferenceRaiser(&OnNullReference);
        SetManagedWrapperCreator(&WrapperFor);
        m_PreviousServices = SetScriptingObjectServiceCalls(&kServices);
        for (const char* path : {"Assets/Level0.orvix", "Assets/Sub/Level1.orvix", "Assets/Other.orvix"})
            m_Settings.scenes.push_back(EngineString(path));
        // As after a load: the level file names follow the scenes.
        m_Settings.AwakeAfterLoad(0);
        Registry().CreateInitialScene();
    }
    void TearDown() override
    {
        SetBuildSettingsInstance(nullptr);
        SetScriptingObjectServiceCalls(m_PreviousServices);
        SetManagedWrapperCreator(nullptr);
        SetManagedNullReferenceRaiser(nullptr);
        SetManagedIndexOutOfRangeRaiser(nullptr);
        SetManagedInvalidOperationRaiser(nullptr);
        SetManagedArgumentRaiser(nullptr);
        ObjectBindings::SetDontDestroyOnLoadHandler(nullptr);
        SceneTest::TearDown();
        g_Wrappers.clear();
        g_Storage.clear();
    }

    // A loaded scene saved under a build path.
    SceneRecord& LoadedBuildScene(int32_t buildIndex)
    {
        SceneRecord& scene = *Registry().CreateScene();
        scene.SetPath(m_Settings.scenes[size_t(buildIndex)], GUID());
        return scene;
    }

    BuildSettings m_Settings;
    const ScriptingObjectServiceCalls* m_PreviousServices = nullptr;
};

TEST_F(SceneBindingsTest, SceneQueriesAnswerForTheHandle)
{
    SceneRecord* active = Registry().GetActiveScene();
    const int32_t keep = Registry().GetDontDestroyOnLoadScene().GetHandle();
    EXPECT_TRUE(sb::IsValidInternal(keep));
    EXPECT_EQ(Text(sb::GetNameInternal(keep)), "DontDestroyOnLoad");
    EXPECT_EQ(Text(sb::GetPathInternal(keep)), "DontDestroyOnLoad");
    EXPECT_EQ(sb::GetBuildIndexInternal(keep), -1);
    EXPECT_EQ(sb::GetLoadingStateInternal(keep), kSceneLoaded);
    EXPECT_EQ(sm::get_sceneCount(), 1) << "the DontDestroyOnLoad scene is not counted";
    EXPECT_EQ(sm::get_sceneCountInBuildSettings(), 3);
    EXPECT_FALSE(sb::IsValidInternal(0));
    EXPECT_EQ(sb::GetNameInternal(12345), nullptr);
    EXPECT_EQ(sb::GetBuildIndexInternal(12345), -1);
    EXPECT_EQ(Text(sb::GetGUIDInternal(active->GetHandle())), "00000000000000000000000000000000");
    EXPECT_FALSE(sb::GetIsDirtyInternal(active->GetHandle()));
    NewRoot("r");
    EXPECT_EQ(sb::GetRootCountInternal(active->GetHandle()), 1);

    int32_t result = -1;
    sm::INTERNAL_CALL_GetActiveScene(&result);
    EXPECT_EQ(result, active->GetHandle());
    sm::INTERNAL_CALL_GetSceneAt(0, &result);
    EXPECT_EQ(result, active->GetHandle());
    EXPECT_TRUE(g_Raised.empty());
    for (int32_t index : {1, -1})
    {
        sm::INTERNAL_CALL_GetSceneAt(index, &result);
        EXPECT_EQ(result, 0);
    }
    EXPECT_EQ(g_Raised, (std::vector<std::string>{"IndexOutOfRangeException: Scene index \"1\" is out of range.",
                                                  "IndexOutOfRangeException: Scene index \"-1\" is out of range."}));
    g_Raised.clear();
    sm::INTERNAL_CALL_GetSceneByBuildIndex(1, &result);
    EXPECT_EQ(result, 0) << "a build scene that is not open";
    EXPECT_TRUE(g_Raised.empty());
    sm::INTERNAL_CALL_GetSceneByBuildIndex(3, &result);
    EXPECT_EQ(g_Raised, (std::vector<std::string>{"ArgumentException: GetSceneByBuildIndex: Invalid build index: "
                                                  "3\nTo add a scene to the build settings use the menu File->Build "
                                                  "Settings..."}));
}

TEST_F(SceneBindingsTest, CreateSceneRefusesEmptyAndTakenNames)
{
    int32_t created = 0;
    sm::INTERNAL_CALL_CreateScene(NewString("Extra"), &created);
    ASSERT_NE(created, 0);
    EXPECT_EQ(Text(sb::GetNameInternal(created)), "Extra");
    EXPECT_TRUE(sb::GetIsLoadedInternal(created));
    struct Case
    {
        const char* name;
        const char* raised;
    };
    const Case cases[] = {
        {"", "ArgumentException: The input scene name cannot be empty"},
        {"EXTRA", "ArgumentException: Scene with name \"EXTRA\" already exists"},
    };
    for (const Case& c : cases)
    {
        g_Raised.clear();
        int32_t result = -1;
        sm::INTERNAL_CALL_CreateScene(NewString(c.name), &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(g_Raised, (std::vector<std::string>{c.raised}));
    }
    EXPECT_EQ(sm::get_sceneCount(), 2);

    g_Raised.clear();
    sb::SetNameInternal(created, NewString("Renamed"));
    EXPECT_EQ(Text(sb::GetNameInternal(created)), "Renamed");
    SceneRecord& saved = LoadedBuildScene(0);
    sb::SetNameInternal(saved.GetHandle(), NewString("Other"));
    EXPECT_EQ(g_Raised, (std::vector<std::string>{"InvalidOperationException: Setting a name on a saved scene is not "
                                                  "allowed (the filename is used as name). Scene: "
                                                  "'Assets/Level0.orvix'"}));
    EXPECT_EQ(Text(sb::GetNameInternal(saved.GetHandle())), "Level0");
}

TEST_F(SceneBindingsTest, SetActiveMergeAndMoveCheckTheirScenes)
{
    SceneRecord* first = Registry().GetActiveScene();
    SceneRecord& loaded = *Registry().CreateScene();
    SceneRecord& loading = *Registry().CreateScene();
    loading.SetLoadingState(kSceneLoading);
    const int32_t invalid = 0;
    const int32_t firstHandle = first->GetHandle();
    const int32_t loadedHandle = loaded.GetHandle();
    const int32_t loadingHandle = loading.GetHandle();
    loading.SetName(EngineString("Busy"));

    EXPECT_FALSE(sm::INTERNAL_CALL_SetActiveScene(&invalid));
    EXPECT_FALSE(sm::INTERNAL_CALL_SetActiveScene(&loadingHandle));
    EXPECT_TRUE(sm::INTERNAL_CALL_SetActiveScene(&loadedHandle));
    EXPECT_FALSE(sm::INTERNAL_CALL_SetActiveScene(&loadedHandle)) << "already active";
    EXPECT_EQ(g_Raised, (std::vector<std::string>{
                            "ArgumentException: SceneManager.SetActiveScene failed; invalid scene",
                            "ArgumentException: SceneManager.SetActiveScene failed; scene 'Busy' is not loaded and "
                            "therefore cannot be set active"}));

    struct MergeCase
    {
        int32_t source;
        int32_t destination;
        const char* raised;
    };
    const MergeCase merges[] = {
        {invalid, invalid, "ArgumentException: DestinationScene is invalid"},
        {firstHandle, loadingHandle, "ArgumentException: Destination scene is not loaded"},
        {invalid, loadedHandle, "ArgumentException: Source scene is invalid"},
        {loadingHandle, loadedHandle, "ArgumentException: Source scene is not loaded"},
    };
    for (const MergeCase& c : merges)
    {
        g_Raised.clear();
        sm::INTERNAL_CALL_MergeScenes(&c.source, &c.destination);
        EXPECT_EQ(g_Raised, (std::vector<std::string>{c.raised}));
    }
    g_Raised.clear();
    sm::INTERNAL_CALL_MergeScenes(&loadedHandle, &loadedHandle);
    EXPECT_TRUE(g_Raised.empty());
    EXPECT_EQ(sm::get_sceneCount(), 3) << "merging a scene into itself does nothing";

    GameObject& root = NewRoot("root");
    GameObject& child = NewChild(root, "child");
    sm::INTERNAL_CALL_MoveGameObjectToScene(WrapperFor(&child), &firstHandle);
    sm::INTERNAL_CALL_MoveGameObjectToScene(nullptr, &firstHandle);
    sm::INTERNAL_CALL_MoveGameObjectToScene(WrapperFor(&root), &invalid);
    EXPECT_EQ(g_Raised, (std::vector<std::string>{"ArgumentException: Gameobject is not a root in a scene",
                                                  "NullReferenceException: ",
                                                  "ArgumentException: Destination scene is not valid"}));
    g_Raised.clear();
    sm::INTERNAL_CALL_MoveGameObjectToScene(WrapperFor(&root), &loadingHandle);
    EXPECT_TRUE(g_Raised.empty()) << "a loading scene takes roots";
    EXPECT_EQ(RootNames(loading), (std::vector<std::string>{"root"}));
}

TEST_F(SceneBindingsTest, UnloadByNameRefusesImmediateUnloadsDuringPhysicsCallbacks)
{
    SceneRecord& level1 = *Registry().CreateScene();
    level1.SetPath(EngineString("Assets/Sub/Level1.orvix"), GUID());
    const int32_t handle = level1.GetHandle();
    const uint32_t previous = SetObjectOperationRestrictions(kObjectRestrictionNoImmediateDestroy);
    uint8_t success = 1;
    EXPECT_EQ(sm::UnloadSceneNameIndexInternal(NewString("Level1"), -1, 1, &success), nullptr);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(g_Raised, (std::vector<std::string>{"InvalidOperationException: Scene cannot be unloaded synchronous "
                                                  "during physics callbacks, use UnloadSceneAsync(...)"}));
    EXPECT_EQ(level1.GetLoadingState(), kSceneLoaded);
    g_Raised.clear();
    sm::UnloadSceneNameIndexInternal(NewString("Sub/level1"), -1, 0, &success);
    EXPECT_EQ(g_Raised, (std::vector<std::string>{"ArgumentException: Scene to unload is invalid"}))
        << "a name with a folder is a path, compared with its case";
    g_Raised.clear();
    sm::UnloadSceneNameIndexInternal(NewString("Sub/Level1"), -1, 0, &success);
    EXPECT_TRUE(g_Raised.empty());
    EXPECT_EQ(success, 1) << "queued, not refused";
    EXPECT_EQ(level1.GetLoadingState(), kSceneUnloading);
    SetObjectOperationRestrictions(previous);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(sb::IsValidInternal(handle));

    // The last loaded scene: the registry's warning, no exception.
    const int32_t last = Registry().GetActiveScene()->GetHandle();
    messages.Clear();
    EXPECT_FALSE(sm::INTERNAL_CALL_UnloadSceneInternal(&last));
    EXPECT_TRUE(g_Raised.empty());
    EXPECT_EQ(messages.CountStartingWith("Unloading the last loaded scene"), 1);
    const int32_t invalid = 0;
    EXPECT_FALSE(sm::INTERNAL_CALL_UnloadSceneInternal(&invalid));
    EXPECT_EQ(g_Raised, (std::vector<std::string>{"ArgumentException: Scene to unload is invalid"}));
    StopPreloadManager();
}

TEST_F(SceneBindingsTest, UtilityMapsBuildIndexesAndPaths)
{
    struct Case
    {
        const char* path;
        int32_t index;
    };
    const Case cases[] = {{"Assets/Sub/Level1.orvix", 1}, {"Level1", 1}, {"sub/level1", 1}, {"other", 2},
                          {"Missing", -1},
                          // A path with a slash is compared with whole paths and with paths
                          // stripped of "Assets/" and the extension, never half of each.
                          {"Assets/Level0", -1}, {"Assets/Level0.orvix", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SceneUtilityBindings::GetBuildIndexByScenePath(NewString(c.path)), c.index) << c.path;
    EXPECT_EQ(Text(SceneUtilityBindings::GetScenePathByBuildIndex(2)), "Assets/Other.orvix");
    EXPECT_EQ(Text(SceneUtilityBindings::GetScenePathByBuildIndex(3)), "");
    EXPECT_EQ(Text(SceneUtilityBindings::GetScenePathByBuildIndex(-1)), "");
}

TEST_F(SceneBindingsTest, ObjectDontDestroyOnLoadReachesTheRegistryOnceRegistered)
{
    GameObject& root = NewRoot("root");
    RegisterSceneManagerBindings();
    ObjectBindings::DontDestroyOnLoad(WrapperFor(&root));
    EXPECT_EQ(RootNames(Registry().GetDontDestroyOnLoadScene()), (std::vector<std::string>{"root"}));
}

// List<T> as the runtime's class library lays it out: _items at 16,
// _syncRoot at 24, _size at 32, _version at 36.
struct FakeList
{
    uint8_t header[16];
    ScriptingArray* items;
    void* syncRoot;
    int32_t size;
    int32_t version;
};
int g_NewArrays = 0;
int g_FieldLookups = 0;

class SceneRootsBindingTest : public SceneBindingsTest
{
protected:
    void SetUp() override
    {
        SceneBindingsTest::SetUp();
        m_Saved = GetMonoApi();
        MonoApiTable& mono = GetMonoApi();
        mono.mono_object_get_class = [](MonoObject*) { return reinterpret_cast<MonoClass*>(uintptr_t(0x100)); };
        mono.mono_class_get_field_from_name = [](MonoClass*, const char* name) {
            ++g_FieldLookups;
            const std::string field = name;
            return reinterpret_cast<MonoClassField*>(uintptr_t(field == "_items"     ? 16
                                                                : field == "_size"    ? 32
                                                                : field == "_version" ? 36
                                                                                      : 0));
        };
        mono.mono_field_get_offset = [](MonoClassField* field) { return uint32_t(reinterpret_cast<uintptr_t>(field)); };
        mono.mono_field_get_type = [](MonoClassField*) { return reinterpret_cast<MonoType*>(uintptr_t(0x200)); };
        mono.mono_class_from_mono_type = [](MonoType*) { return reinterpret_cast<MonoClass*>(uintptr_t(0x300)); };
        mono.mono_class_get_element_class = [](MonoClass*) { return reinterpret_cast<MonoClass*>(uintptr_t(0x400)); };
        mono.mono_domain_get = []() { return reinterpret_cast<MonoDomain*>(uintptr_t(0x500)); };
        mono.mono_array_new = [](MonoDomain*, MonoClass*, uintptr_t count) {
            ++g_NewArrays;
            return reinterpret_cast<MonoArray*>(Array(int(count)));
        };
        mono.mono_field_set_value = [](MonoObject* object, MonoClassField* field, void* value) {
            // As the runtime does for a reference field: the value is the object.
            std::memcpy(reinterpret_cast<uint8_t*>(object) + reinterpret_cast<uintptr_t>(field), &value,
                        sizeof(void*));
        };
        g_NewArrays = 0;
    }
    void TearDown() override
    {
        GetMonoApi() = m_Saved;
        SceneBindingsTest::TearDown();
    }
    static ScriptingArray* Array(int length)
    {
        g_Storage.emplace_back(new uint8_t[sizeof(ScriptingArray) + sizeof(void*) * size_t(length)]());
        auto* array = reinterpret_cast<ScriptingArray*>(g_Storage.back().get());
        array->maxLength = uintptr_t(length);
        return array;
    }
    static std::vector<ManagedObjectRef> Items(const FakeList& list)
    {
        std::vector<ManagedObjectRef> items;
        for (int i = 0; i < list.size; ++i)
            items.push_back(*static_cast<ManagedObjectRef*>(ManagedArrayElementAddress(list.items, i, 8)));
        return items;
    }

    MonoApiTable m_Saved;
};

TEST_F(SceneRootsBindingTest, RootsFillTheListByFieldNameAndAShortArrayIsReplaced)
{
    SceneRecord* scene = Registry().GetActiveScene();
    GameObject& a = NewRoot("a");
    GameObject& b = NewRoot("b");
    NewChild(a, "child");
    for (int capacity : {4, 1})
    {
        SCOPED_TRACE(capacity);
        FakeList list = {};
        int marker = 0;
        list.syncRoot = &marker;
        list.items = Array(capacity);
        list.version = 7;
        sb::GetRootGameObjectsInternal(scene->GetHandle(), reinterpret_cast<ManagedObjectRef>(&list));
        EXPECT_EQ(list.size, 2);
        EXPECT_EQ(list.version, 8);
        EXPECT_EQ(list.syncRoot, &marker) << "the count is not written over another field";
        EXPECT_EQ(Items(list), (std::vector<ManagedObjectRef>{WrapperFor(&a), WrapperFor(&b)}));
        EXPECT_GE(GetManagedArrayLength(list.items), 2);
    }
    EXPECT_EQ(g_NewArrays, 1) << "only the short array is replaced";

    FakeList untouched = {};
    untouched.items = Array(1);
    sb::GetRootGameObjectsInternal(424242, reinterpret_cast<ManagedObjectRef>(&untouched));
    EXPECT_EQ(untouched.size, 0);
    EXPECT_EQ(untouched.version, 0) << "an unknown handle leaves the list";
}

TEST_F(SceneRootsBindingTest, TheListFieldsAreLookedUpAgainOnlyAfterAnAssemblyReload)
{
    SceneRecord* scene = Registry().GetActiveScene();
    NewRoot("a");
    auto fill = [&] {
        FakeList list = {};
        list.items = Array(2);
        sb::GetRootGameObjectsInternal(scene->GetHandle(), reinterpret_cast<ManagedObjectRef>(&list));
        return list.size;
    };
    // Whatever an earlier test of the process cached goes with the reload.
    GetEngineCallbacks().afterAssemblyReload.Invoke();
    g_FieldLookups = 0;
    EXPECT_EQ(fill(), 1);
    EXPECT_EQ(fill(), 1);
    EXPECT_EQ(g_FieldLookups, 3) << "three fields, found once for the list class";
    GetEngineCallbacks().afterAssemblyReload.Invoke();
    EXPECT_EQ(fill(), 1);
    EXPECT_EQ(g_FieldLookups, 6) << "a new domain's class is looked up anew";
}
} // namespace
} // namespace orvix::test
