#include "Modules/AssetBundle/AssetBundlePatching.h"

#include <gtest/gtest.h>

#include <xxhash.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadRequests.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Modules/OrvixConnect/AssetBundlePatchingModule.h"
#include "Modules/Physics/Collider.h"
#include "Modules/TerrainPhysics/TerrainCollider.h"
#include "Modules/TerrainPhysics/TerrainPhysicsModule.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedInstance.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/Scripts/ScriptServices.h"
#include "Runtime/Mono/Scripts/TextAsset.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/Rendering/Material.h"
#include "Runtime/Rendering/Texture/Texture.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"
#include "Tests/Modules/AssetBundle/AssetBundleLoadTestWorld.h"
#include "Tests/Modules/AssetBundle/AssetBundleTestWorld.h"
#include "Tests/Runtime/Files/ManagedStream/FakeManagedStream.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/artifacts/generated/common/runtime/FakeScriptingRuntime.h"

namespace orvix::test
{
namespace
{
EngineString E(const std::string& text)
{
    return EngineString(text.data(), text.size());
}

// Every message, each ended by a line break; each must be an error.
std::string Joined(const EngineMessageCapture& capture)
{
    std::string out;
    for (const CapturedMessage& message : capture.Messages())
    {
        EXPECT_NE(message.mode & kLogModeError, 0) << message.text;
        std::string text = message.text;
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        out += text + "\n";
    }
    return out;
}

TestBundleArchive PatchableBundle(const std::string& name, const std::string& file, int32_t secondClass)
{
    TestBundleArchive archive;
    archive.fileName = file;
    archive.contents.bundleName = name;
    archive.contents.assets = {{2, kTestAssetClassID, "rock"}, {3, kTestAssetClassID, "tree"},
                               {4, secondClass, "sky"}};
    archive.contents.preloadTable = {2, 3, 4};
    archive.contents.entries = {
        {"assets/rock.asset", 2, 0, 1}, {"assets/tree.asset", 3, 1, 1}, {"assets/sky.asset", 4, 2, 1}};
    return archive;
}

class AssetBundlePatchingTest : public BundleLoadTestWorld
{
protected:
    AssetBundle* Load(const std::string& path)
    {
        auto* load = new (kMemDefault, 16, __FILE__, __LINE__) AssetBundleLoadFromFileAsyncOperation(kMemDefault);
        load->SetPath(E(path));
        load->LoadNow();
        const InstanceID id = load->GetAssetBundleInstanceID();
        load->Release();
        return id != 0 ? static_cast<AssetBundle*>(FindInObjectRegistry(id)) : nullptr;
    }

    // The ID of the asset under the key in the bundle's container.
    static InstanceID AssetID(AssetBundle& bundle, const char* key)
    {
        const AssetBundleEntryRange range = bundle.FindAssetsByName(E(key));
        return range.empty() ? 0 : range.begin()->second.asset.GetInstanceID();
    }

    // A wrapper that scripts would hold for the object.
    ScriptingWrapper* Wrap(Object& object)
    {
        m_Wrappers.push_back(std::make_unique<ScriptingWrapper>());
        ScriptingWrapper* wrapper = m_Wrappers.back().get();
        wrapper->cachedNativePointer = &object;
        object.SetManagedWrapper(wrapper);
        return wrapper;
    }

    void TearDown() override
    {
        dynamic_array<LoadedAssetBundle> loaded(kMemTempAlloc);
        GetAllLoadedAssetBundles(loaded);
        // The world's clean-up destroys what is left: a file's destruction
        // asks the GameObject type, whose record an earlier world of this
        // process may have left with another world's type range.
        for (const LoadedAssetBundle& entry : loaded)
            UnloadAssetBundle(entry.bundle, false, true);
        BundleLoadTestWorld::TearDown();
        EXPECT_EQ(handles.doubleFrees, 0);
    }

    static size_t LoadedBundleCount()
    {
        dynamic_array<LoadedAssetBundle> loaded(kMemTempAlloc);
        GetAllLoadedAssetBundles(loaded);
        return loaded.size();
    }

    FakeManagedHandles handles;

private:
    std::vector<std::unique_ptr<ScriptingWrapper>> m_Wrappers;
};

TEST_F(AssetBundlePatchingTest, CountsThatDifferChangeNothing)
{
    AssetBundle* bundle = Load(WriteBundle("a.bundle", PatchableBundle("a", "CAB-a", kTestAssetClassID)));
    ASSERT_NE(bundle, nullptr);
    struct Case
    {
        size_t bundles;
        size_t paths;
        const char* message;
    };
    const Case cases[] = {
        {1, 0, "Incorrect number of patch bundles. 1 asset bundles were provided, but 0 patch bundles were"},
        {1, 2, "Incorrect number of patch bundles. 1 asset bundles were provided, but 2 patch bundles were"},
        {0, 1, "Incorrect number of patch bundles. 0 asset bundles were provided, but 1 patch bundles were"},
    };
    for (const Case& c : cases)
    {
        dynamic_array<AssetBundle*> bundles(kMemTempAlloc);
        for (size_t i = 0; i < c.bundles; ++i)
            bundles.push_back(bundle);
        dynamic_array<EngineString> paths(kMemTempAlloc);
        for (size_t i = 0; i < c.paths; ++i)
            paths.push_back(E(folder.PathOf("a.bundle")));
        EngineMessageCapture log;
        PatchAssetBundles(bundles, paths);
        EXPECT_EQ(Joined(log), std::string(c.message) + "\n") << c.bundles << " " << c.paths;
        EXPECT_EQ(LoadedBundleCount(), 1u);
        EXPECT_NE(bundle->GetArchiveReader(), nullptr);
    }
}

TEST_F(AssetBundlePatchingTest, EmptyAndSkippedEntriesPatchNothingAndSayNothing)
{
    AssetBundle* bundle = Load(WriteBundle("a.bundle", PatchableBundle("a", "CAB-a", kTestAssetClassID)));
    ASSERT_NE(bundle, nullptr);
    EngineMessageCapture log;
    PatchAssetBundles(dynamic_array<AssetBundle*>(kMemTempAlloc), dynamic_array<EngineString>(kMemTempAlloc));
    dynamic_array<AssetBundle*> bundles(kMemTempAlloc);
    bundles.push_back(nullptr);
    dynamic_array<EngineString> paths(kMemTempAlloc);
    paths.push_back(E(folder.PathOf("a.bundle")));
    PatchAssetBundles(bundles, paths);
    EXPECT_EQ(Joined(log), "");
    EXPECT_EQ(LoadedBundleCount(), 1u);
    EXPECT_NE(bundle->GetArchiveReader(), nullptr);
}

TEST_F(AssetBundlePatchingTest, TheRefreshRunsQueuedMaterialGenerationBeforeItReturns)
{
    CreateSubstanceSystem();
    static int s_Generated = 0;
    s_Generated = 0;
    GetSubstanceSystem()->QueueGeneration([](void*) { ++s_Generated; }, nullptr);
    PatchAssetBundles(dynamic_array<AssetBundle*>(kMemTempAlloc), dynamic_array<EngineString>(kMemTempAlloc));
    EXPECT_EQ(s_Generated, 1) << "two empty arrays still refresh";
    EXPECT_FALSE(GetSubstanceSystem()->IsProcessing());
    DestroySubstanceSystem();
}

TEST_F(AssetBundlePatchingTest, IdenticalPatchReplacesLoadedObjectsUnderTheSameWrappers)
{
    const TestBundleArchive contents = PatchableBundle("a", "CAB-a", kTestAssetClassID);
    AssetBundle* bundle = Load(WriteBundle("a.bundle", contents));
    const std::string patchPath = WriteBundle("a-patch.bundle", contents);
    ASSERT_NE(bundle, nullptr);
    const InstanceID bundleID = bundle->GetInstanceID();
    const InstanceID rock = AssetID(*bundle, "assets/rock.asset");
    const InstanceID tree = AssetID(*bundle, "assets/tree.asset");
    Object* oldRock = InstanceIDToObject(rock, false);
    ASSERT_NE(oldRock, nullptr);
    ASSERT_EQ(FindInObjectRegistry(tree), nullptr);
    ScriptingWrapper* rockWrapper = Wrap(*oldRock);
    ScriptingWrapper* bundleWrapper = Wrap(*bundle);

    EngineMessageCapture log;
    dynamic_array<AssetBundle*> bundles(kMemTempAlloc);
    bundles.push_back(bundle);
    dynamic_array<EngineString> paths(kMemTempAlloc);
    paths.push_back(E(patchPath));
    PatchAssetBundles(bundles, paths);

    EXPECT_EQ(Joined(log), "");
    Object* newRock = FindInObjectRegistry(rock);
    ASSERT_NE(newRock, nullptr) << "a loaded object is loaded again";
    EXPECT_EQ(rockWrapper->cachedNativePointer, newRock);
    EXPECT_EQ(GetManagedInstance(newRock->GetManagedHandle()), rockWrapper);
    EXPECT_EQ(std::string(newRock->GetName()), "rock");
    Object* newBundle = FindInObjectRegistry(bundleID);
    ASSERT_NE(newBundle, nullptr) << "the patch bundle comes back under the old bundle's ID";
    EXPECT_EQ(bundleWrapper->cachedNativePointer, newBundle);
    EXPECT_NE(static_cast<AssetBundle*>(newBundle)->GetArchiveReader(), nullptr);
    EXPECT_EQ(FindInObjectRegistry(tree), nullptr) << "what was not loaded is not loaded by the patch";
    EXPECT_EQ(LoadedBundleCount(), 1u);
}

TEST_F(AssetBundlePatchingTest, ObjectOfAnotherTypeKeepsAFreshWrapperAndTheRestIsPatched)
{
    AssetBundle* bundle = Load(WriteBundle("a.bundle", PatchableBundle("a", "CAB-a", kTestAssetClassID)));
    const std::string patchPath = WriteBundle("a-patch.bundle", PatchableBundle("a", "CAB-a", kTestScriptClassID));
    ASSERT_NE(bundle, nullptr);
    const InstanceID rock = AssetID(*bundle, "assets/rock.asset");
    const InstanceID sky = AssetID(*bundle, "assets/sky.asset");
    ScriptingWrapper* rockWrapper = Wrap(*InstanceIDToObject(rock, false));
    ScriptingWrapper* skyWrapper = Wrap(*InstanceIDToObject(sky, false));

    EngineMessageCapture log;
    dynamic_array<AssetBundle*> bundles(kMemTempAlloc);
    bundles.push_back(bundle);
    dynamic_array<EngineString> paths(kMemTempAlloc);
    paths.push_back(E(patchPath));
    PatchAssetBundles(bundles, paths);

    EXPECT_EQ(Joined(log), "Object at local file identifier 4 in asset bundle with internal name 'a' was of type "
                          "'TestAsset', but in the patch asset bundle is of type 'MonoScript'\n");
    Object* newSky = FindInObjectRegistry(sky);
    ASSERT_NE(newSky, nullptr);
    EXPECT_NE(GetManagedInstance(newSky->GetManagedHandle()), skyWrapper);
    EXPECT_EQ(rockWrapper->cachedNativePointer, FindInObjectRegistry(rock));
}

TEST_F(AssetBundlePatchingTest, PatchOfAnotherNameIsUnloadedAgain)
{
    AssetBundle* first = Load(WriteBundle("a.bundle", PatchableBundle("a", "CAB-a", kTestAssetClassID)));
    AssetBundle* second = Load(WriteBundle("b.bundle", PatchableBundle("b", "CAB-b", kTestAssetClassID)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::string patchA = WriteBundle("a-patch.bundle", PatchableBundle("a", "CAB-a", kTestAssetClassID));
    const std::string patchB = WriteBundle("b-patch.bundle", PatchableBundle("b", "CAB-b", kTestAssetClassID));

    EngineMessageCapture log;
    dynamic_array<AssetBundle*> bundles(kMemTempAlloc);
    bundles.push_back(first);
    bundles.push_back(second);
    dynamic_array<EngineString> paths(kMemTempAlloc);
    paths.push_back(E(patchB));
    paths.push_back(E(patchA));
    PatchAssetBundles(bundles, paths);

    EXPECT_EQ(Joined(log), "Bundle at index 0 has internal name 'a', but patch bundle has internal name 'b'\n"
                          "Bundle at index 1 has internal name 'b', but patch bundle has internal name 'a'\n");
    EXPECT_EQ(LoadedBundleCount(), 0u) << "the old bundles stay unloaded, the patch bundles went again";
}

TEST_F(AssetBundlePatchingTest, TheScriptingCallPassesBothArraysAndRegistersItsName)
{
    FakeScriptingRuntime runtime;
    AssetBundle* bundle = Load(WriteBundle("a.bundle", PatchableBundle("a", "CAB-a", kTestAssetClassID)));
    ASSERT_NE(bundle, nullptr);
    ScriptingWrapper bundleWrapper = {};
    bundleWrapper.cachedNativePointer = bundle;
    EngineMessageCapture log;
    // A null array counts as empty: the counts differ.
    AssetBundlePatchingBindings::PatchAssetBundles(runtime.MakeArray<ScriptingWrapper*>({&bundleWrapper}), nullptr);
    EXPECT_EQ(Joined(log),
              "Incorrect number of patch bundles. 1 asset bundles were provided, but 0 patch bundles were\n");
    // A null path becomes the empty path, whose load fails on its own.
    AssetBundlePatchingBindings::PatchAssetBundles(runtime.MakeArray<ScriptingWrapper*>({nullptr}),
                                                   runtime.MakeArray<ScriptingString*>({nullptr}));
    EXPECT_EQ(LoadedBundleCount(), 1u);
    EXPECT_TRUE(runtime.Raised().empty());

    std::vector<std::string> registered;
    static std::vector<std::string>* s_Registered = nullptr;
    s_Registered = &registered;
    SetScriptingAddInternalCall([](const char* name, const void*) { s_Registered->emplace_back(name); });
    RegisterAssetBundlePatchingModuleBindings();
    SetScriptingAddInternalCall(nullptr);
    EXPECT_EQ(registered, (std::vector<std::string>{"OrvixEngine.AssetBundleUtility::PatchAssetBundles"}));
}

TEST_F(AssetBundlePatchingTest, ScriptClassNamesAreKeptUnderTheirSeededHash)
{
    AssetBundlePatchContext context(kMemTempAlloc);
    PatchObjectRecord record;
    record.localFileID = 7;
    record.instanceID = 5000;
    record.wasLoaded = true;
    record.type = MonoBehaviour::GetClassType();
    context.AddRecord(record, E("Game.Enemy"));
    ASSERT_NE(context.FindRecord(5000), nullptr);
    const uint32_t hash = XXH32("Game.Enemy", 10, 0x8f37154b);
    EXPECT_EQ(context.FindRecord(5000)->classNameHash, hash);
    EXPECT_STREQ(context.ClassNameOf(hash).c_str(), "Game.Enemy");
}

// Script components patched from bundles that hold the engine's script
// asset and script component classes, stored by their own transfers: the
// store sets a component's script reference before the patch checks it.
// No scripting runtime runs here, so the scripts have no class: the world
// is not playing, which keeps the missing-script warning out of the log.
class PatchedScriptBundleTest : public AssetBundlePatchingTest
{
protected:
    void SetUp() override
    {
        AssetBundlePatchingTest::SetUp();
        InstallScriptServices();
        SetPlayModeActive(false);
    }
    void TearDown() override
    {
        SetPlayModeActive(true);
        AssetBundlePatchingTest::TearDown();
        UninstallScriptServices();
    }
    void RegisterMoreClasses() override
    {
        RegisterAssetBundleClass();
        RegisterComponentClass();
        RegisterBehaviourClass();
        RegisterMonoBehaviourClass();
        RegisterTextAssetClass();
        RegisterMonoScriptClass();
    }

    // Script asset 2 of the class and component 3 naming local 2 (or the
    // given local identifier).
    static TestBundleArchive ScriptBundle(const char* nameSpace, const char* className, int64_t referenced = 0)
    {
        TestBundleArchive archive;
        archive.fileName = "CAB-s";
        archive.contents.bundleName = "s";
        archive.contents.entries = {{"assets/enemy.cs", 2, 0, 0}, {"assets/enemy.asset", 3, 0, 0}};
        archive.scripts = {{2, nameSpace, className, 3, referenced}};
        return archive;
    }
};

TEST_F(PatchedScriptBundleTest, AScriptComponentKeepsItsWrapperOnlyUnderTheSameScriptClass)
{
    struct Case
    {
        const char* nameSpace;
        const char* className;
        int64_t referenced;
        bool keepsWrapper;
        const char* message;
    };
    const Case cases[] = {
        {"Game", "Enemy", 0, true, ""},
        {"Game", "Boss", 0, false,
         "Object at local file identifier 3 in asset bundle with internal name 's' was of type 'Game.Enemy', but in "
         "the patch asset bundle is of type 'Game.Boss'\n"},
        {"", "Enemy", 0, false,
         "Object at local file identifier 3 in asset bundle with internal name 's' was of type 'Game.Enemy', but in "
         "the patch asset bundle is of type 'Enemy'\n"},
        {"Game", "Enemy", 9, false,
         "Could not find MonoScript for MonoBehavior or ScriptableObject at local file identifier 3 in asset bundle "
         "with internal name 's'. Expected MonoScript of type 'Game.Enemy'\n"},
    };
    for (const Case& c : cases)
    {
        AssetBundle* bundle = Load(WriteBundle("s.bundle", ScriptBundle("Game", "Enemy")));
        ASSERT_NE(bundle, nullptr);
        const InstanceID scriptID = AssetID(*bundle, "assets/enemy.cs");
        const InstanceID componentID = AssetID(*bundle, "assets/enemy.asset");
        ASSERT_NE(InstanceIDToObject(scriptID, false), nullptr);
        auto* old = static_cast<MonoBehaviour*>(InstanceIDToObject(componentID, false));
        ASSERT_NE(old, nullptr);
        ASSERT_EQ(old->GetScriptInstanceID(), scriptID) << "set from the file's script-type table";
        ScriptingWrapper* wrapper = Wrap(*old);
        const std::string patch = WriteBundle("s-patch.bundle", ScriptBundle(c.nameSpace, c.className, c.referenced));

        EngineMessageCapture log;
        dynamic_array<AssetBundle*> bundles(kMemTempAlloc);
        bundles.push_back(bundle);
        dynamic_array<EngineString> paths(kMemTempAlloc);
        paths.push_back(E(patch));
        PatchAssetBundles(bundles, paths);

        EXPECT_EQ(Joined(log), c.message) << c.className;
        auto* patched = static_cast<MonoBehaviour*>(FindInObjectRegistry(componentID));
        ASSERT_NE(patched, nullptr) << c.className;
        EXPECT_EQ(GetManagedInstance(patched->GetManagedHandle()) == wrapper, c.keepsWrapper) << c.className;
        if (c.keepsWrapper)
        {
            EXPECT_EQ(wrapper->cachedNativePointer, patched);
            EXPECT_EQ(patched->GetScriptInstanceID(), scriptID);
        }
        dynamic_array<LoadedAssetBundle> loaded(kMemTempAlloc);
        GetAllLoadedAssetBundles(loaded);
        for (const LoadedAssetBundle& entry : loaded)
            UnloadAssetBundle(entry.bundle, true, true);
    }
}
// A texture that only needs to exist: the refresh asks whether one is loaded.
class InputTexture final : public Texture
{
public:
    InputTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    int GetGPUWidth() const override { return 1; }
    int GetGPUHeight() const override { return 1; }
    bool HasMipMap() const override { return false; }
    bool ExtractImage(ImageReference*, int, bool) const override { return false; }
    void AwakeAfterLoad(int32_t) override {}
};
TypeRecord s_InputTextureType = ORVIX_UNREGISTERED_TYPE_RECORD;
const TypeRecord* InputTexture::GetType() const
{
    return &s_InputTextureType;
}
const TypeRecord* InputTexture::GetClassType()
{
    return &s_InputTextureType;
}

// The player's classes for the refresh: materials, procedural materials and
// terrain colliders, registered as the player's start-up registers them.
class PatchRefreshTest : public AssetBundlePatchingTest
{
protected:
    void RegisterMoreClasses() override
    {
        AssetBundlePatchingTest::RegisterMoreClasses();
        RegisterComponentClass();
        RegisterMaterialClass();
        RegisterProceduralMaterialClass();
        RegisterTextureClass();
        RegisterTestClass(s_InputTextureType, "InputTexture", 1927, Texture::GetClassType(),
                          &ProduceObjectOfClass<InputTexture>);
        RegisterColliderClasses();
        RegisterTerrainColliderClass();
    }
    void TearDown() override
    {
        ShutdownTerrainPhysicsModule();
        AssetBundlePatchingTest::TearDown();
    }

    template<class T> T* Make()
    {
        Object* object = ProduceObject(T::GetClassType(), T::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
        if (object != nullptr && object->GetInstanceID() == 0)
            AssignInstanceIDAndRegister(object);
        return static_cast<T*>(object);
    }
};

TEST_F(PatchRefreshTest, ProceduralMaterialsAwakeOnlyWithALoadedTextureInput)
{
    InputTexture* texture = Make<InputTexture>();
    ASSERT_NE(texture, nullptr);
    const InstanceID unloaded = AllocateInstanceID();
    Material* plain = Material::CreateMaterial(nullptr, 0);
    ASSERT_NE(plain, nullptr);
    struct Case
    {
        const char* name;
        std::vector<ProceduralMaterialInput> inputs;
        bool awakened;
    };
    const Case cases[] = {
        {"no inputs", {}, false},
        {"a loaded image input", {{ProceduralMaterialInput::kTypeImage, PPtr<Texture>(texture)}}, true},
        {"a loaded texture behind another input type", {{7, PPtr<Texture>(texture)}}, false},
        {"an image input without a texture", {{ProceduralMaterialInput::kTypeImage, PPtr<Texture>()}}, false},
        {"an image input whose texture is not loaded", {{ProceduralMaterialInput::kTypeImage, PPtr<Texture>(unloaded)}},
         false},
        {"the second input is the loaded image",
         {{ProceduralMaterialInput::kTypeImage, PPtr<Texture>(unloaded)},
          {ProceduralMaterialInput::kTypeImage, PPtr<Texture>(texture)}},
         true},
        {"a reference to an object that is no texture",
         {{ProceduralMaterialInput::kTypeImage, PPtr<Texture>(plain->GetInstanceID())}}, false},
    };
    for (const Case& c : cases)
    {
        ProceduralMaterial* procedural = Make<ProceduralMaterial>();
        ASSERT_NE(procedural, nullptr) << c.name;
        for (const ProceduralMaterialInput& input : c.inputs)
            procedural->AddInput(input);
        dynamic_array<Object*> refreshed(kMemTempAlloc);
        CollectObjectsToRefreshAfterPatch(refreshed);
        const bool found = std::find(refreshed.begin(), refreshed.end(), procedural) != refreshed.end();
        EXPECT_EQ(found, c.awakened) << c.name;
        // A plain material is always refreshed; nothing that is not loaded is.
        EXPECT_NE(std::find(refreshed.begin(), refreshed.end(), plain), refreshed.end()) << c.name;
        EXPECT_EQ(std::find(refreshed.begin(), refreshed.end(), texture), refreshed.end()) << c.name;
        DestroySingleObject(procedural);
    }
    Material::DestroyMaterial(plain);
    DestroySingleObject(texture);
}

TEST_F(PatchRefreshTest, TerrainCollidersWithoutAShapeAreAwakenedWithOrWithoutTheModule)
{
    TerrainCollider* first = Make<TerrainCollider>();
    TerrainCollider* second = Make<TerrainCollider>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (const bool withModule : {false, true})
    {
        if (withModule)
            InitializeTerrainPhysicsModule();
        ASSERT_EQ(GetTerrainPhysicsInterface() != nullptr, withModule);
        dynamic_array<Object*> refreshed(kMemTempAlloc);
        CollectTerrainCollidersToRefreshAfterPatch(refreshed);
        ASSERT_EQ(refreshed.size(), 2u) << withModule;
        EXPECT_NE(std::find(refreshed.begin(), refreshed.end(), first), refreshed.end());
        EXPECT_NE(std::find(refreshed.begin(), refreshed.end(), second), refreshed.end());
        // Colliders are not among the classes refreshed before the wait.
        dynamic_array<Object*> early(kMemTempAlloc);
        CollectObjectsToRefreshAfterPatch(early);
        EXPECT_EQ(std::find(early.begin(), early.end(), first), early.end());
    }
    // The whole refresh runs with both in the world.
    RefreshAfterPatch();
    DestroySingleObject(first);
    DestroySingleObject(second);
}
} // namespace
} // namespace orvix::test
