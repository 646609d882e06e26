// Scenes written by the project's own writer are loaded through the file
// system, the persistent store and the loading queue by the registry's
// requests, as the player loads them.
#include "Runtime/Assets/SceneManager/SceneLoadOperation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Assets/PreloadData.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GI/Enlighten/RealtimeGIModuleInterface.h"
#include "Runtime/Assets/SceneRegistry.h"
#include "Runtime/Core/AudioModuleInterface.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Mono/RuntimeInitializeOnLoad/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Tests/Runtime/Assets/SceneTestWorld.h"
#include "Tests/Runtime/Serialization/SerializedFile/SerializedFileTestHelpers.h"
#include "Tests/Support/SerializedFileWriter/FixtureAsset.h"

namespace orvix::test
{
namespace
{
void RecordRoot(Object& root)
{
    SceneTest::ManagedCalls().push_back("awake " + std::string(static_cast<GameObject&>(root).GetName()));
}

SceneRecord* g_ActiveDuringIntegration = nullptr;
void RecordActiveScene(int, SceneLoadedObjects&, int)
{
    g_ActiveDuringIntegration = GetSceneManager()->GetActiveScene();
}

// The optional modules as the scene load meets them; calls go to the log.
class FakeRealtimeGI : public RealtimeGIModuleInterface
{
public:
    void BeginSceneLoad() override { SceneTest::ManagedCalls().push_back("gi begin"); }
    void RefreshSystems() override { SceneTest::ManagedCalls().push_back("gi refresh"); }
    void ResetCachedSelection() override { SceneTest::ManagedCalls().push_back("gi reset"); }
    bool IntegrateSceneLighting(int32_t, int32_t sceneHandle, Object& lightmapSettings, int32_t loadMode) override
    {
        SceneTest::ManagedCalls().push_back("gi lighting " + std::to_string(sceneHandle) + " " +
                                            lightmapSettings.GetType()->className + " " + std::to_string(loadMode));
        return ++steps >= 2;
    }
    void SceneLoaded(int32_t sceneHandle, int32_t loadMode) override
    {
        SceneTest::ManagedCalls().push_back("gi scene loaded " + std::to_string(sceneHandle) + " " +
                                            std::to_string(loadMode));
    }
    int steps = 0;
};

class FakeAudio : public AudioModuleInterface
{
public:
    int32_t GetOutputDriverCount() override { return 0; }
    void StopVideoTexturesForSceneReplacement() override { SceneTest::ManagedCalls().push_back("audio stop"); }
};

class SceneLoadTest : public SceneTest
{
protected:
    void SetUp() override
    {
        s_RegisterMore = [] {
            RegisterRuntimeInitializeOnLoadManagerClass();
            RegisterPreloadDataClass();
        };
        SceneTest::SetUp();
        s_RegisterMore = nullptr;
        ASSERT_EQ(getcwd(m_PreviousFolder, sizeof m_PreviousFolder), m_PreviousFolder);
        ASSERT_EQ(chdir(folder.Path().c_str()), 0);
        for (const char* path : {"Assets/Level0.orvix", "Assets/Level1.orvix", "Assets/Other.orvix"})
            m_Settings.scenes.push_back(EngineString(path));
        // As after a load: the level file names follow the scenes.
        m_Settings.AwakeAfterLoad(0);
        GetEngineCallbacks().rootAddedToScene.Register(&RecordRoot);
        g_ActiveDuringIntegration = nullptr;
    }
    void TearDown() override
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        StopPreloadManager();
        GetEngineCallbacks().rootAddedToScene.Unregister(&RecordRoot);
        GetEngineCallbacks().beforeSceneIntegration.Unregister(&RecordActiveScene);
        SetBuildSettingsInstance(nullptr);
        EXPECT_EQ(chdir(m_PreviousFolder), 0);
        SceneTest::TearDown();
    }

    // level0: roots A (one child) and B, a RenderSettings and a global
    // manager; level1: root C with two RenderSettings; sharedassets0: one asset.
    void WriteBuild()
    {
        FixtureLevel level0;
        level0.roots = {{"A", 1}, {"B", 0}};
        level0.managers = {LevelManagerType(1), GlobalManagerType()};
        Write("level0", MakeFixtureLevelFile(level0));
        FixtureLevel level1;
        level1.roots = {{"C", 0}};
        level1.managers = {LevelManagerType(1), LevelManagerType(1)};
        Write("level1", MakeFixtureLevelFile(level1));
        FixtureLevel level2;
        level2.roots = {{"D", 0}};
        level2.managers = {LevelManagerType(2)};
        Write("level2", MakeFixtureLevelFile(level2));
        FixtureFile shared;
        shared.version = 17;
        shared.typeTreesEnabled = false;
        shared.engineVersion = GetPlayerEngineVersionString();
        FixtureTypeEntry asset;
        asset.classID = kFixtureAssetClassID;
        shared.types = {asset};
        FixtureObjectEntry object;
        object.localIdentifier = 1;
        object.data = AssetData(false, "shared", 7, 1.0f, 0, 0);
        shared.objects = {object};
        Write("sharedassets0.assets", shared);
    }

    // Engine methods Boot.Early then Boot.Late before the scene, the game's
    // Game.Before; after it Boot.After and Game.After.
    void InstallStartupMethods()
    {
        auto* manager = static_cast<RuntimeInitializeOnLoadManager*>(
            ProduceObject(RuntimeInitializeOnLoadManager::GetClassType(),
                          RuntimeInitializeOnLoadManager::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
        manager->m_AssemblyNames.push_back(EngineString("Game.dll"));
        manager->m_NamespaceNames.push_back(EngineString(""));
        for (const char* name : {"Boot", "Game"})
        {
            RuntimeInitializeOnLoadManager::ClassInfo info;
            info.m_ClassName = EngineString(name);
            manager->m_ClassInfos.push_back(info);
        }
        const std::pair<int32_t, const char*> methods[] = {
            {0, "Early"}, {0, "Late"}, {1, "Before"}, {0, "After"}, {1, "After"}};
        for (const auto& method : methods)
        {
            RuntimeInitializeOnLoadManager::ClassMethodInfo info;
            info.m_ClassIndex = method.first;
            info.m_MethodName = EngineString(method.second);
            manager->m_ClassMethodInfos.push_back(info);
        }
        for (int32_t i : {0, 1})
            manager->m_BeforeOrvixMethodExecutionOrders.push_back(i);
        manager->m_BeforeMethodExecutionOrders.push_back(2);
        manager->m_AfterOrvixMethodExecutionOrders.push_back(3);
        manager->m_AfterMethodExecutionOrders.push_back(4);
        SetGameManagerByIndex(kRuntimeInitializeOnLoadManager, manager);
    }

    SceneRecord* Load(const char* name, int32_t buildIndex, int32_t mode)
    {
        SceneLoadOperation* operation = Registry().LoadBuildScene(EngineString(name), buildIndex, mode, false);
        if (operation == nullptr)
            return nullptr;
        SceneRecord* scene = operation->GetScene();
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
        operation->Release();
        return scene;
    }

    static size_t IndexOf(const std::vector<std::string>& calls, const std::string& call)
    {
        return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }

    static size_t CountOfType(const TypeRecord* type)
    {
        dynamic_array<Object*> found(kMemTempAlloc);
        FindObjectsOfType(type, found, false);
        return found.size();
    }

    BuildSettings m_Settings;
    char m_PreviousFolder[4096] = {};
};

TEST_F(SceneLoadTest, FirstSceneReplacesTheUntitledSceneAndRunsTheStartupMethodsAroundTheAwakening)
{
    WriteBuild();
    InstallStartupMethods();
    Registry().CreateInitialScene();
    SceneRecord* untitled = Registry().GetActiveScene();
    const int32_t untitledHandle = untitled->GetHandle();
    NewRoot("untitled root");
    const std::string untitledUnloaded = Unloaded(untitled);
    ManagedCalls().clear();

    SceneRecord* scene = Load("", 0, kSceneLoadFirstScene);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(ManagedCalls(),
              (std::vector<std::string>{untitledUnloaded, "Boot.Early", "Boot.Late", "Game.Before", "awake A",
                                        "awake B", ActiveChanged(nullptr, scene), Loaded(scene, 2), "Boot.After",
                                        "Game.After"}))
        << "no OnLevelWasLoaded for the first scene";
    EXPECT_EQ(Registry().GetSceneByHandle(untitledHandle), nullptr);
    ASSERT_EQ(Registry().GetSceneCount(), 1u);
    EXPECT_EQ(Registry().GetSceneAt(0), scene);
    EXPECT_EQ(Registry().GetActiveScene(), scene);
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_STREQ(scene->GetPath().c_str(), "Assets/Level0.orvix");
    EXPECT_STREQ(scene->GetName().c_str(), "Level0");
    EXPECT_STREQ(scene->GetSharedAssetsFile().c_str(), "sharedassets0.assets");
    EXPECT_EQ(scene->GetBuildIndex(), 0);
    EXPECT_TRUE(Registry().GetPendingLoads().empty());

    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"A", "B"}));
    dynamic_array<Transform*> roots(kMemTempAlloc);
    scene->GetRoots(roots);
    ASSERT_EQ(roots[0]->GetChildrenCount(), 1u);
    EXPECT_STREQ(roots[0]->GetChild(0).GetGameObjectPtr()->GetName(), "A/0");
    EXPECT_FALSE(roots[0]->GetGameObjectPtr()->IsPersistent()) << "scene objects are copies, not file objects";
    EXPECT_EQ(CountOfType(GameObject::GetClassType()), 3u) << "the untitled scene's root is gone";
    EXPECT_EQ(CountOfType(GlobalManagerType()), 0u) << "global managers of a level file stay out";
    EXPECT_EQ(CountOfType(FixtureAsset::GetClassType()), 1u) << "the shared assets are loaded";

    Object* render = scene->GetLevelManager(kRenderSettingsManager);
    ASSERT_NE(render, nullptr);
    EXPECT_FALSE(render->IsPersistent()) << "the level file's own RenderSettings, copied";
    EXPECT_EQ(CountOfType(RenderSettings::GetClassType()), 1u) << "the untitled scene's went with it";
    for (int32_t slot = 0; slot < kLevelManagerCount; ++slot)
    {
        const int32_t index = kFirstLevelManagerIndex + slot;
        ASSERT_NE(scene->GetLevelManager(index), nullptr) << index;
        EXPECT_EQ(scene->GetLevelManager(index)->GetType(), LevelManagerType(slot)) << index;
        EXPECT_EQ(GetGameManagerByIndex(index), scene->GetLevelManager(index)) << index;
    }
    EXPECT_EQ(messages.CountConsoleLines("UnloadTime"), 0);
    bool timed = false;
    for (const std::string& line : messages.ConsoleLines())
        timed = timed || line.rfind("UnloadTime: ", 0) == 0;
    EXPECT_TRUE(timed);
}

TEST_F(SceneLoadTest, SingleLoadKeepsDontDestroyOnLoadObjectsAndReplacesEveryOtherScene)
{
    WriteBuild();
    InstallStartupMethods();
    Registry().CreateInitialScene();
    SceneRecord* level0 = Load("Level0", -1, kSceneLoadFirstScene);
    ASSERT_NE(level0, nullptr);
    SceneRecord* extra = Registry().CreateScene();
    GameObject& kept = NewRoot("kept");
    GameObject& flagged = NewRoot("flagged");
    flagged.SetHideFlags(flagged.GetHideFlags() | 0x4);
    ASSERT_TRUE(Registry().DontDestroyOnLoad(&kept));
    ASSERT_TRUE(Registry().DontDestroyOnLoad(&flagged));
    const InstanceID keptID = kept.GetInstanceID();
    InstanceID level0Managers[kLevelManagerCount];
    for (int32_t slot = 0; slot < kLevelManagerCount; ++slot)
    {
        level0Managers[slot] = level0->GetLevelManagerID(slot);
        ASSERT_NE(FindInObjectRegistry(level0Managers[slot]), nullptr) << slot;
    }
    const std::vector<std::string> unloadedCalls = {Unloaded(level0), Unloaded(extra)};
    const int32_t level0Handle = level0->GetHandle();
    ManagedCalls().clear();
    messages.Clear();
    GetEngineCallbacks().beforeSceneIntegration.Register(&RecordActiveScene);

    SceneRecord* level1 = Load("level1", -1, kSceneLoadSingle);
    ASSERT_NE(level1, nullptr);
    const std::vector<std::string>& calls = ManagedCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 2), unloadedCalls)
        << "one scene-unloaded per loaded scene, before the new objects awake";
    EXPECT_LT(IndexOf(calls, "awake C"), IndexOf(calls, ActiveChanged(nullptr, level1)));
    EXPECT_LT(IndexOf(calls, "OnLevelWasLoaded C 1"), calls.size());
    EXPECT_LT(IndexOf(calls, "OnLevelWasLoaded kept 1"), calls.size()) << "every active game object hears it";
    EXPECT_EQ(calls.back(), Loaded(level1, 0)) << "no start-up method runs for a single load";
    EXPECT_EQ(g_ActiveDuringIntegration, level1) << "the scene being integrated answers for the active one";

    EXPECT_EQ(Registry().GetSceneByHandle(level0Handle), nullptr);
    ASSERT_EQ(Registry().GetSceneCount(), 1u);
    EXPECT_EQ(Registry().GetActiveScene(), level1);
    EXPECT_EQ(FindInObjectRegistry(keptID), &kept);
    EXPECT_EQ(kept.GetHideFlags() & 0x4, 0u) << "cleared where the load set it";
    EXPECT_EQ(flagged.GetHideFlags() & 0x4, 0x4u) << "kept where it was set before";
    EXPECT_EQ(RootNames(Registry().GetDontDestroyOnLoadScene()), (std::vector<std::string>{"kept", "flagged"}));
    EXPECT_EQ(CountOfType(GameObject::GetClassType()), 3u) << "C and the two kept objects";
    EXPECT_EQ(messages.CountStartingWith("Multiple managers are loaded of type: RenderSettings"), 1);
    for (int32_t slot = 0; slot < kLevelManagerCount; ++slot)
    {
        const int32_t index = kFirstLevelManagerIndex + slot;
        ASSERT_NE(level1->GetLevelManager(index), nullptr) << index;
        EXPECT_EQ(level1->GetLevelManager(index)->GetType(), LevelManagerType(slot)) << index;
        EXPECT_EQ(GetGameManagerByIndex(index), level1->GetLevelManager(index)) << index;
        EXPECT_EQ(FindInObjectRegistry(level0Managers[slot]), nullptr) << "replaced with its scene: " << index;
    }
    int unloadedAssets = 0;
    int unloadTimes = 0;
    for (const std::string& line : messages.ConsoleLines())
    {
        unloadedAssets += line.find("unused Assets to reduce memory usage") != std::string::npos ? 1 : 0;
        unloadTimes += line.rfind("UnloadTime: ", 0) == 0 && line.find(" ms") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(unloadedAssets, 1) << "one unused-asset collection behind the load";
    EXPECT_EQ(unloadTimes, 1) << "the replaced scenes' objects are timed as they go";
}

TEST_F(SceneLoadTest, AdditiveLoadKeepsEverythingElse)
{
    WriteBuild();
    InstallStartupMethods();
    Registry().CreateInitialScene();
    SceneRecord* untitled = Registry().GetActiveScene();
    NewRoot("stays");
    Object* context[kLevelManagerCount];
    for (int32_t slot = 0; slot < kLevelManagerCount; ++slot)
    {
        context[slot] = GetGameManagerByIndex(kFirstLevelManagerIndex + slot);
        ASSERT_NE(context[slot], nullptr) << slot;
    }
    ManagedCalls().clear();
    SceneRecord* level1 = Load("", 1, kSceneLoadAdditive);
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(ManagedCalls(), (std::vector<std::string>{"awake C", Loaded(level1, 1)}))
        << "nothing unloaded, no OnLevelWasLoaded, no start-up method, the active scene kept";
    EXPECT_EQ(Registry().GetActiveScene(), untitled);
    for (int32_t slot = 0; slot < kLevelManagerCount; ++slot)
    {
        EXPECT_EQ(GetGameManagerByIndex(kFirstLevelManagerIndex + slot), context[slot]) << slot;
        EXPECT_NE(level1->GetLevelManager(kFirstLevelManagerIndex + slot), context[slot]) << slot;
    }
    EXPECT_EQ(Registry().GetSceneCount(), 2u);
    EXPECT_EQ(CountOfType(GameObject::GetClassType()), 2u);
    EXPECT_NE(level1->GetLevelManager(kRenderSettingsManager), nullptr) << "assigned, not activated";
}

TEST_F(SceneLoadTest, HeldBackActivationStaysAtNinetyPercent)
{
    WriteBuild();
    Registry().CreateInitialScene();
    SceneLoadOperation* operation = Registry().LoadBuildScene(EngineString(""), 1, kSceneLoadAdditive, false);
    ASSERT_NE(operation, nullptr);
    operation->SetAllowSceneActivation(false);
    SceneRecord* scene = operation->GetScene();
    EXPECT_EQ(scene->GetLoadingState(), kSceneLoading);
    // Held back once the loading thread is through, for many more steps.
    for (int i = 0; i < 5000 && operation->GetState() != kPreloadOperationPerformed; ++i)
    {
        GetPreloadManager().UpdatePreloading();
        usleep(1000);
    }
    ASSERT_EQ(operation->GetState(), kPreloadOperationPerformed);
    for (int i = 0; i < 5; ++i)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(scene->GetLoadingState(), kSceneLoading);
    EXPECT_EQ(scene->GetRootCount(), 0);

    operation->SetAllowSceneActivation(true);
    for (int i = 0; i < 10 && !operation->IsDone(); ++i)
        GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone()) << "within a few steps once allowed";
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"C"}));
    operation->Release();
}

TEST_F(SceneLoadTest, LoadErrorsQueueNothing)
{
    Registry().CreateInitialScene();
    struct Case
    {
        const char* name;
        int32_t buildIndex;
        const char* message;
    };
    const Case cases[] = {
        {"", 5,
         "Scene with build index: 5 couldn't be loaded because it has not been added to the build settings.\nTo add a "
         "scene to the build settings use the menu File->Build Settings..."},
        {"", -7, "Cannot load scene: Invalid scene name (empty string) and invalid build index -7"},
        {"Nowhere", -1,
         "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings or the AssetBundle "
         "has not been loaded.\nTo add a scene to the build settings use the menu File->Build Settings..."},
    };
    for (const Case& c : cases)
    {
        messages.Clear();
        EXPECT_EQ(Registry().LoadBuildScene(EngineString(c.name), c.buildIndex, kSceneLoadSingle, false), nullptr);
        ASSERT_EQ(messages.Messages().size(), 1u) << c.message;
        EXPECT_EQ(messages.Messages()[0].text.substr(0, std::string(c.message).size()), c.message);
        EXPECT_EQ(Registry().GetSceneCount(), 1u);
        EXPECT_TRUE(Registry().GetPendingLoads().empty());
        EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    }
}

TEST_F(SceneLoadTest, AbortPendingLoadsReleasesEveryPendingRecord)
{
    WriteBuild();
    Registry().CreateInitialScene();
    for (int32_t index : {0, 1})
    {
        SceneLoadOperation* operation = Registry().LoadBuildScene(EngineString(""), index, kSceneLoadAdditive, false);
        ASSERT_NE(operation, nullptr);
        operation->Release();
    }
    ASSERT_EQ(Registry().GetPendingLoads().size(), 2u);
    EXPECT_EQ(Registry().GetSceneCount(), 3u);
    StopPreloadManager();
    Registry().AbortPendingLoads();
    EXPECT_TRUE(Registry().GetPendingLoads().empty());
    EXPECT_EQ(Registry().GetSceneCount(), 1u);
    EXPECT_TRUE(Registry().GetSceneAt(0)->IsLoaded());
}

TEST_F(SceneLoadTest, AsynchronousUnloadRemovesTheSceneOnItsStep)
{
    WriteBuild();
    Registry().CreateInitialScene();
    SceneRecord* level1 = Load("", 1, kSceneLoadAdditive);
    ASSERT_NE(level1, nullptr);
    const int32_t handle = level1->GetHandle();
    PreloadManagerOperation* unload = Registry().UnloadSceneAsync(level1);
    ASSERT_NE(unload, nullptr);
    EXPECT_EQ(level1->GetLoadingState(), kSceneUnloading);
    EXPECT_EQ(Registry().UnloadSceneAsync(level1), nullptr) << "an unloading scene is refused";
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(Registry().GetSceneByHandle(handle), nullptr);
    EXPECT_EQ(CountOfType(GameObject::GetClassType()), 0u);
    unload->Release();
}
std::vector<std::string> g_Timings;
void RecordTiming(const SceneLoadTiming& timing, const EngineString& name)
{
    const bool ordered = timing.performMs >= 0.0f && timing.integrateMainThreadMs >= 0.0f &&
                         timing.integrateTimeSlicedMs >= 0.0f && timing.totalMs >= timing.performMs;
    g_Timings.push_back(std::string(name.c_str()) + " " + std::to_string(timing.buildIndex) +
                        (ordered ? "" : " (bad times)"));
}

TEST_F(SceneLoadTest, LoadingGivenFilesNowReportsTheSceneTimes)
{
    WriteBuild();
    Registry().CreateInitialScene();
    g_Timings.clear();
    GetSceneLoadTimingCallbacks().Register(&RecordTiming);
    SceneRecord* scene = Registry().LoadSceneFromFilesNow(EngineString("Assets/Level0.orvix"), EngineString("level0"),
                                                          EngineString("sharedassets0.assets"), GUID(), 0,
                                                          kSceneLoadFirstScene);
    GetSceneLoadTimingCallbacks().Unregister(&RecordTiming);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsLoaded()) << "loaded when the call returns";
    EXPECT_EQ(Registry().GetActiveScene(), scene);
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(g_Timings, (std::vector<std::string>{"Level0 0"}));
}

TEST_F(SceneLoadTest, ThePreloadListOfTheSharedAssetsLoadsFirst)
{
    WriteBuild();
    // sharedassets1.assets: its PreloadData (object 1) lists object 1 of
    // extra.assets, which nothing else references.
    FixtureFile extra;
    extra.version = 17;
    extra.typeTreesEnabled = false;
    extra.engineVersion = GetPlayerEngineVersionString();
    FixtureTypeEntry asset;
    asset.classID = kFixtureAssetClassID;
    extra.types = {asset};
    FixtureObjectEntry listed;
    listed.localIdentifier = 1;
    listed.data = AssetData(false, "listed", 41, 1.0f, 0, 0);
    extra.objects = {listed};
    const std::string extraPath = Write("extra.assets", extra);
    FixtureFile shared = extra;
    shared.objects.clear();
    FixtureTypeEntry preloadType;
    preloadType.classID = PreloadData::kPersistentTypeID;
    shared.types = {preloadType};
    FixtureObjectEntry preload;
    preload.localIdentifier = 1;
    // No name, one asset (external file 1, local 1), no bundle names.
    const int32_t head[] = {0, 1, 1};
    const int64_t local = 1;
    const int32_t tail = 0;
    for (const auto& part : {std::make_pair<const void*, size_t>(head, sizeof head),
                             std::make_pair<const void*, size_t>(&local, sizeof local),
                             std::make_pair<const void*, size_t>(&tail, sizeof tail)})
    {
        const auto* bytes = static_cast<const uint8_t*>(part.first);
        preload.data.insert(preload.data.end(), bytes, bytes + part.second);
    }
    shared.objects = {preload};
    FixtureExternal external;
    external.path = extraPath;
    shared.externals = {external};
    Write("sharedassets1.assets", shared);

    Registry().CreateInitialScene();
    ASSERT_NE(Load("", 1, kSceneLoadAdditive), nullptr);
    dynamic_array<Object*> assets(kMemTempAlloc);
    FindObjectsOfType(FixtureAsset::GetClassType(), assets, false);
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(static_cast<FixtureAsset*>(assets[0])->m_Value, 41);
}

TEST_F(SceneLoadTest, BothFilesCloseAfterTheLoadAndReferencesIntoThemMeetTheSameObjects)
{
    WriteBuild();
    // sharedassets0.assets: "first", and "second" whose reference names
    // object 1 of extra.assets through the file's table of externals.
    FixtureFile extra;
    extra.version = 17;
    extra.typeTreesEnabled = false;
    extra.engineVersion = GetPlayerEngineVersionString();
    FixtureTypeEntry asset;
    asset.classID = kFixtureAssetClassID;
    extra.types = {asset};
    FixtureObjectEntry outside;
    outside.localIdentifier = 1;
    outside.data = AssetData(false, "outside", 41, 1.0f, 0, 0);
    extra.objects = {outside};
    const std::string extraPath = Write("extra.assets", extra);
    FixtureFile shared = extra;
    FixtureObjectEntry first;
    first.localIdentifier = 1;
    first.data = AssetData(false, "first", 7, 1.0f, 0, 0);
    FixtureObjectEntry second;
    second.localIdentifier = 2;
    second.data = AssetData(false, "second", 8, 1.0f, 1, 1);
    shared.objects = {first, second};
    FixtureExternal external;
    external.path = extraPath;
    shared.externals = {external};
    Write("sharedassets0.assets", shared);

    Registry().CreateInitialScene();
    ASSERT_NE(Load("", 0, kSceneLoadFirstScene), nullptr);
    PersistentStore& store = *GetPersistentStore();
    const EngineString sharedPath("sharedassets0.assets");
    EXPECT_FALSE(store.IsFileLoaded(sharedPath));
    EXPECT_FALSE(store.IsFileLoaded(EngineString("level0")));

    // The IDs outlive the closing: the loaded asset is the one a reference
    // into the file meets.
    const InstanceID firstID = store.GetInstanceIDOfPathID(sharedPath, 1);
    const InstanceID secondID = store.GetInstanceIDOfPathID(sharedPath, 2);
    const InstanceID outsideID = store.GetInstanceIDOfPathID(EngineString(extraPath.c_str()), 1);
    Object* loadedFirst = FindInObjectRegistry(firstID);
    ASSERT_NE(loadedFirst, nullptr);
    EXPECT_STREQ(loadedFirst->GetName(), "first");
    EXPECT_EQ(InstanceIDToObject(firstID, false), loadedFirst);
    auto* loadedSecond = static_cast<FixtureAsset*>(FindInObjectRegistry(secondID));
    ASSERT_NE(loadedSecond, nullptr);
    EXPECT_EQ(loadedSecond->m_Ref.GetInstanceID(), outsideID);
    EXPECT_EQ(CountOfType(FixtureAsset::GetClassType()), 2u);

    // Taken out of memory, the asset is read again from the reopened file
    // under its ID, and its outside reference resolves as before.
    DestroySingleObjectWithoutStore(loadedSecond);
    auto* reread = static_cast<FixtureAsset*>(InstanceIDToObject(secondID, false));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->GetInstanceID(), secondID);
    EXPECT_EQ(reread->m_Value, 8);
    EXPECT_EQ(reread->m_Ref.GetInstanceID(), outsideID);
    EXPECT_EQ(InstanceIDToObject(firstID, false), loadedFirst);
    EXPECT_EQ(CountOfType(FixtureAsset::GetClassType()), 2u) << "no second copy of either asset";
    ASSERT_NE(InstanceIDToObject(outsideID, false), nullptr);
    EXPECT_EQ(static_cast<FixtureAsset*>(InstanceIDToObject(outsideID, false))->m_Value, 41);
}

TEST_F(SceneLoadTest, OptionalModulesTakeTheirPartsOfTheLoad)
{
    WriteBuild();
    FakeRealtimeGI gi;
    FakeAudio audio;
    SetRealtimeGIInterface(&gi);
    SetAudioInterface(&audio);
    Registry().CreateInitialScene();
    struct Case
    {
        int32_t buildIndex;
        int32_t mode;
        // The current lighting settings' real-time switch while the scene loads.
        bool realtimeLightmaps;
        bool lighting;
        bool audioStops;
    };
    const Case cases[] = {{2, kSceneLoadAdditive, true, true, false},
                          {1, kSceneLoadSingle, true, false, true},
                          {2, kSceneLoadAdditive, false, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.buildIndex * 10 + c.mode);
        ManagedCalls().clear();
        gi.steps = 0;
        LightmapSettings* current = GetLightmapSettings();
        ASSERT_NE(current, nullptr);
        current->GetGISettings().m_EnableRealtimeLightmaps = c.realtimeLightmaps;
        SceneRecord* scene = Load("", c.buildIndex, c.mode);
        ASSERT_NE(scene, nullptr);
        const std::vector<std::string>& calls = ManagedCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0], "gi begin");
        const size_t refresh = IndexOf(calls, "gi refresh");
        if (c.realtimeLightmaps)
        {
            ASSERT_EQ(refresh, 1u);
            EXPECT_EQ(calls[2], "gi reset");
        }
        else
        {
            EXPECT_EQ(refresh, calls.size());
            EXPECT_EQ(IndexOf(calls, "gi reset"), calls.size());
        }
        const std::string lighting =
            "gi lighting " + std::to_string(scene->GetHandle()) + " LightmapSettings " + std::to_string(c.mode);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), lighting), c.lighting ? 2 : 0)
            << "only a scene with lightmap settings, until the module reports it done";
        if (c.lighting)
        {
            EXPECT_LT(IndexOf(calls, lighting), IndexOf(calls, "awake D"));
        }
        EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("audio stop")), c.audioStops ? 1 : 0);
        const std::string sceneLoaded =
            "gi scene loaded " + std::to_string(scene->GetHandle()) + " " + std::to_string(c.mode);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), sceneLoaded), 1);
        const size_t awake = IndexOf(calls, c.buildIndex == 2 ? "awake D" : "awake C");
        EXPECT_LT(awake, IndexOf(calls, sceneLoaded)) << "after the awakening";
        EXPECT_LT(IndexOf(calls, sceneLoaded), IndexOf(calls, Loaded(scene, c.mode))) << "before scripts hear of it";
    }
    SetAudioInterface(nullptr);
    SetRealtimeGIInterface(nullptr);
}

TEST_F(SceneLoadTest, StoredLightingSettingsBecomeCurrentWithTheirScene)
{
    // level3: root E and LightmapSettings stored with real-time lightmaps off.
    WriteBuild();
    m_Settings.scenes.push_back(EngineString("Assets/Lit.orvix"));
    m_Settings.AwakeAfterLoad(0);
    FixtureLevel level3;
    level3.roots = {{"E", 0}};
    level3.managers = {LevelManagerType(2)};
    level3.prepareManager = [](Object& manager, size_t) {
        GISettings& settings = static_cast<LightmapSettings&>(manager).GetGISettings();
        settings.m_EnableRealtimeLightmaps = false;
        settings.m_BounceScale = 3.5f;
        settings.m_EnvironmentLightingMode = 1;
    };
    Write("level3", MakeFixtureLevelFile(level3));
    Registry().CreateInitialScene();
    const LightmapSettings* untitled = GetLightmapSettings();
    ASSERT_NE(untitled, nullptr);
    EXPECT_TRUE(untitled->GetGISettings().m_EnableRealtimeLightmaps) << "a made one has the defaults";

    SceneRecord* scene = Load("", 3, kSceneLoadSingle);
    ASSERT_NE(scene, nullptr);
    const LightmapSettings* current = GetLightmapSettings();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, scene->GetLevelManager(kLightmapSettingsManager));
    EXPECT_FALSE(current->IsPersistent());
    EXPECT_FALSE(current->GetGISettings().m_EnableRealtimeLightmaps);
    EXPECT_FLOAT_EQ(current->GetGISettings().m_BounceScale, 3.5f);
    EXPECT_EQ(current->GetGISettings().m_EnvironmentLightingMode, 1u);
    EXPECT_TRUE(current->GetGISettings().m_EnableBakedLightmaps);
    EXPECT_EQ(CountOfType(LightmapSettings::GetClassType()), 1u) << "the untitled scene's settings are gone";
}
} // namespace
} // namespace orvix::test
