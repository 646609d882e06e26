#include "artifacts/generated/common/runtime/ResourcesBindings.gen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Assets/PreloadManagerObjectLoading.h"
#include "Runtime/Mono/ObjectApi/ScriptingObjectApi.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/Resources/ResourceLoading.h"
#include "Runtime/Objects/Resources/ResourceManager.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Tests/Runtime/Objects/GameObjectTestWorld.h"
#include "Tests/Runtime/Objects/Resources/ResourceScriptingDouble.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace orvix::test
{
namespace
{
namespace rb = ResourcesBindings;
using Raised = ResourceScriptingDouble::Raised;

std::vector<std::string> gNames;
std::vector<const void*> gFunctions;
void RecordInternalCall(const char* name, const void* function)
{
    gNames.push_back(name);
    gFunctions.push_back(function);
}

TEST(ResourcesBindingsRegistration, AllCallsUnderTheirNamesInOrder)
{
    gNames.clear();
    gFunctions.clear();
    SetScriptingAddInternalCall(&RecordInternalCall);
    RegisterResourcesBindings();
    SetScriptingAddInternalCall(nullptr);
    const std::vector<std::string> names = {
        "OrvixEngine.Resources::FindObjectsOfTypeAll", "OrvixEngine.Resources::Load",
        "OrvixEngine.Resources::LoadAsyncInternal",    "OrvixEngine.Resources::LoadAll",
        "OrvixEngine.Resources::GetBuiltinResource",   "OrvixEngine.Resources::UnloadAsset",
        "OrvixEngine.Resources::UnloadUnusedAssets"};
    EXPECT_EQ(gNames, names);
    const std::vector<const void*> functions = {
        InternalCallAddress(&rb::FindObjectsOfTypeAll), InternalCallAddress(&rb::Load),
        InternalCallAddress(&rb::LoadAsyncInternal),    InternalCallAddress(&rb::LoadAll),
        InternalCallAddress(&rb::GetBuiltinResource),   InternalCallAddress(&rb::UnloadAsset),
        InternalCallAddress(&rb::UnloadUnusedAssets)};
    EXPECT_EQ(gFunctions, functions);
}

class ResourcesBindingsTest : public GameObjectWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        GameObjectWorldTest::RegisterMoreClasses();
        RegisterGameManagerClasses();
        RegisterResourceManagerClass();
    }
    void SetUp() override
    {
        GameObjectWorldTest::SetUp();
        FillManagerContextTypes();
        manager = static_cast<ResourceManager*>(ProduceObject(
            ResourceManager::GetClassType(), ResourceManager::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
        SetGameManagerByIndex(kResourceManager, manager);
        scripting.reset(new ResourceScriptingDouble);
        objectClass = scripting->Class("Object");
        textureClass = scripting->Class("Texture2D", objectClass);
        spriteClass = scripting->Class("Sprite", objectClass);
        gameObjectClass = scripting->Class("GameObject", objectClass);
        scripting->Bind(Object::GetClassType(), objectClass);
        scripting->Bind(TestAsset::GetClassType(), textureClass);
        scripting->Bind(TestThing::GetClassType(), spriteClass);
        scripting->Bind(GameObject::GetClassType(), gameObjectClass);
        s_Queued.clear();
        s_Unloads.clear();
        // Whatever a registrar installed before: these tests choose their own.
        rb::SetLoadingQueueCalls(nullptr);
    }
    void TearDown() override
    {
        rb::SetLoadingQueueCalls(nullptr);
        scripting.reset();
        SetGameManagerByIndex(kResourceManager, nullptr);
        GameObjectWorldTest::TearDown();
        DestroyPersistentStore();
    }
    template<class T> T& New(InstanceID id = 0)
    {
        return *static_cast<T*>(
            ProduceObject(T::GetClassType(), T::GetClassType(), id, kMemBaseObject, kObjectCreateNormal));
    }
    void Key(const char* path, InstanceID id) { manager->AddEntry(EngineString(path), id); }
    // Two entries under "ui/button" that need 11 and 12, and one under "other".
    void KeyButtonsAndTheirNeeds()
    {
        Key("ui/button", 10);
        Key("ui/button", 20);
        Key("other", 30);
        const InstanceID needs[] = {11, 12};
        manager->AddDependencies(10, needs, 2);
        manager->AddDependencies(20, needs + 1, 1);
        manager->SortDependentAssets();
    }
    ManagedObjectRef Type(ScriptingClass* klass) { return scripting->TypeOf(klass); }
    ManagedStringRef Text(const std::string& text) { return scripting->String(text); }

    static std::vector<std::vector<InstanceID>> s_Queued;
    static std::vector<bool> s_Unloads;
    static ScriptingWrapper s_Request;
    static ManagedObjectRef QueueLoad(const InstanceID* ids, size_t count)
    {
        s_Queued.emplace_back(ids, ids + count);
        return &s_Request;
    }
    static ManagedObjectRef QueueUnload(bool includeManaged)
    {
        s_Unloads.push_back(includeManaged);
        return &s_Request;
    }
    static constexpr rb::LoadingQueueCalls kQueue = {&QueueLoad, &QueueUnload};

    ResourceManager* manager = nullptr;
    std::unique_ptr<ResourceScriptingDouble> scripting;
    ScriptingClass* objectClass = nullptr;
    ScriptingClass* textureClass = nullptr;
    ScriptingClass* spriteClass = nullptr;
    ScriptingClass* gameObjectClass = nullptr;
};
std::vector<std::vector<InstanceID>> ResourcesBindingsTest::s_Queued;
std::vector<bool> ResourcesBindingsTest::s_Unloads;
ScriptingWrapper ResourcesBindingsTest::s_Request;

TEST_F(ResourcesBindingsTest, LoadAndLoadAllReachTheManager)
{
    TestAsset& hero = New<TestAsset>();
    Key("sprites/hero", hero.GetInstanceID());
    EXPECT_EQ(ResourceScriptingDouble::Native(rb::Load(Text("Sprites\\Hero"), Type(textureClass))), &hero);
    EXPECT_EQ(ResourceScriptingDouble::Native(rb::Load(Text("sprites/hero.png"), Type(textureClass))), nullptr);
    EXPECT_EQ(ResourceScriptingDouble::Elements(rb::LoadAll(Text("sprites"), Type(textureClass))).size(), 1u);
    EXPECT_EQ(rb::LoadAll(nullptr, Type(textureClass)), nullptr);
    EXPECT_EQ(rb::Load(Text("sprites/hero"), nullptr), nullptr);
    EXPECT_EQ(scripting->raised, (std::vector<Raised>{{"ArgumentException", "Input path is null."},
                                                      {"NullReferenceException", "(null)"}}));
}

TEST_F(ResourcesBindingsTest, AsyncLoadQueuesTheEntriesWithWhatTheyNeed)
{
    KeyButtonsAndTheirNeeds();
    EXPECT_EQ(rb::LoadAsyncInternal(Text("UI\\Button")), nullptr) << "no loading queue";
    rb::SetLoadingQueueCalls(&kQueue);
    EXPECT_EQ(rb::LoadAsyncInternal(Text("UI\\Button")), &s_Request);
    EXPECT_EQ(rb::LoadAsyncInternal(Text("")), &s_Request);
    EXPECT_EQ(rb::LoadAsyncInternal(Text("ui/button/")), &s_Request);
    EXPECT_EQ(s_Queued, (std::vector<std::vector<InstanceID>>{{10, 11, 12, 20}, {30, 10, 11, 12, 20}, {}}));
}

TEST_F(ResourcesBindingsTest, TheLoadingQueuesResourceLoadTakesTheEntriesOfThePathInAnyCaseWithWhatTheyNeed)
{
    KeyButtonsAndTheirNeeds();
    struct Case
    {
        const char* path;
        std::vector<InstanceID> expected;
    };
    const Case cases[] = {
        {"UI/Button", {10, 11, 12, 20}},
        {"", {30, 10, 11, 12, 20}},
        {"ui/buttons", {}},
    };
    for (const Case& c : cases)
    {
        // Queued only: no step starts the loading thread, so the list stays as it was filled.
        ResourcesLoadAsyncOperation* operation = CreateResourcesLoadAsync(EngineString(c.path));
        ASSERT_NE(operation, nullptr) << c.path;
        const dynamic_array<InstanceID>& ids = operation->GetInstanceIDs();
        EXPECT_EQ(std::vector<InstanceID>(ids.begin(), ids.end()), c.expected) << c.path;
        EXPECT_EQ(operation->GetMemoryLabel(), kMemFile);
        DestroyPreloadManager();
        EXPECT_EQ(operation->GetReferenceCount(), 1) << "the queue let go of what it never took up";
        operation->Release();
    }
}

TEST_F(ResourcesBindingsTest, UnloadUnusedAssetsIncludesManagedObjects)
{
    EXPECT_EQ(rb::UnloadUnusedAssets(), nullptr);
    rb::SetLoadingQueueCalls(&kQueue);
    EXPECT_EQ(rb::UnloadUnusedAssets(), &s_Request);
    EXPECT_EQ(s_Unloads, std::vector<bool>{true});
}

TEST_F(ResourcesBindingsTest, FindObjectsOfTypeAllSearchesEverything)
{
    static std::vector<int32_t> modes;
    modes.clear();
    ScriptingObjectServiceCalls calls = {};
    calls.findObjectsOfType = [](ManagedObjectRef, int32_t mode) -> ScriptingArray* {
        modes.push_back(mode);
        return nullptr;
    };
    const ScriptingObjectServiceCalls* previous = SetScriptingObjectServiceCalls(&calls);
    rb::FindObjectsOfTypeAll(Type(textureClass));
    SetScriptingObjectServiceCalls(previous);
    EXPECT_EQ(modes, std::vector<int32_t>{2});
}

TEST_F(ResourcesBindingsTest, UnloadAssetUnloadsOnlyPersistentAssets)
{
    EngineMessageCapture messages;
    // A game object from a file: not an individual asset.
    GameObject& gameObject = NewGameObject("go");
    gameObject.SetIsPersistent(true);
    TestAsset& runtimeMade = New<TestAsset>();
    TestAsset& asset = New<TestAsset>();
    asset.SetIsPersistent(true);
    const InstanceID assetID = asset.GetInstanceID();
    // The scripting start-up's answer behind the binding.
    const ScriptingObjectServiceCalls* previous = SetScriptingObjectServiceCalls(nullptr);
    ScriptingObjectServiceCalls calls = previous != nullptr ? *previous : ScriptingObjectServiceCalls{};
    AddScriptingObjectApiCalls(calls);
    SetScriptingObjectServiceCalls(&calls);
    rb::UnloadAsset(nullptr);
    rb::UnloadAsset(GetManagedWrapper(&gameObject, gameObject.GetManagedHandle()));
    rb::UnloadAsset(GetManagedWrapper(&runtimeMade, runtimeMade.GetManagedHandle()));
    rb::UnloadAsset(GetManagedWrapper(&asset, asset.GetManagedHandle()));
    EXPECT_EQ(messages.CountStartingWith("UnloadAsset may only be used on individual assets and can not be used on "
                                         "GameObject's / Components or AssetBundles"),
              1);
    EXPECT_EQ(messages.CountStartingWith("UnloadAsset can only be used on assets;"), 1);
    SetScriptingObjectServiceCalls(previous);
    gameObject.SetIsPersistent(false);
    EXPECT_NE(FindInObjectRegistry(gameObject.GetInstanceID()), nullptr);
    EXPECT_NE(FindInObjectRegistry(runtimeMade.GetInstanceID()), nullptr);
    EXPECT_EQ(FindInObjectRegistry(assetID), nullptr);
}

class BuiltinResourcesBindingsTest : public ResourcesBindingsTest
{
protected:
    void SetUp() override
    {
        ResourcesBindingsTest::SetUp();
        CreatePersistentStore();
        table.SetResourceFilePath(kBuiltinResourceFilePath);
        const InstanceID fontID = table.RegisterResource(10, "Arial.ttf", TestAsset::GetClassType());
        ASSERT_NE(fontID, 0);
        font = &New<TestAsset>(fontID);
    }
    BuiltinResourceManager table;
    TestAsset* font = nullptr;
};

TEST_F(BuiltinResourcesBindingsTest, ExactNameAndNearestEngineClass)
{
    EngineMessageCapture messages;
    EXPECT_EQ(ResourceScriptingDouble::Native(rb::GetBuiltinResourceFrom(table, Type(textureClass), Text("Arial.ttf"))),
              font);
    EXPECT_EQ(rb::GetBuiltinResourceFrom(table, Type(spriteClass), Text("Arial.ttf")), nullptr);
    EXPECT_EQ(rb::GetBuiltinResourceFrom(table, Type(textureClass), Text("arial.ttf")), nullptr);
    EXPECT_TRUE(scripting->raised.empty());
}

TEST_F(BuiltinResourcesBindingsTest, BadArgumentsRaise)
{
    EXPECT_EQ(rb::GetBuiltinResourceFrom(table, nullptr, Text("Arial.ttf")), nullptr);
    EXPECT_EQ(rb::GetBuiltinResourceFrom(table, Type(textureClass), Text("")), nullptr);
    EXPECT_EQ(rb::GetBuiltinResourceFrom(table, Type(textureClass), nullptr), nullptr);
    EXPECT_EQ(rb::GetBuiltinResource(Type(textureClass), Text("")), nullptr);
    EXPECT_EQ(scripting->raised, (std::vector<Raised>{{"NullReferenceException", "(null)"},
                                                      {"ArgumentException", "Invalid path"},
                                                      {"ArgumentException", "Invalid path"},
                                                      {"ArgumentException", "Invalid path"}}));
}

TEST_F(ResourcesBindingsTest, NearestEngineClassOfAManagedClass)
{
    ScriptingClass* unknown = scripting->Class("Unrelated");
    ScriptingClass* deepTexture = scripting->Class("RenderTexture", textureClass);
    const struct
    {
        ScriptingClass* klass;
        const TypeRecord* type;
    } cases[] = {
        {textureClass, TestAsset::GetClassType()},
        {deepTexture, TestAsset::GetClassType()},
        {spriteClass, TestThing::GetClassType()},
        {objectClass, Object::GetClassType()},
        {gameObjectClass, GameObject::GetClassType()},
        {unknown, nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EngineTypeForManagedClass(c.klass), c.type) << (c.type != nullptr ? c.type->className : "none");
}
} // namespace
} // namespace orvix::test
