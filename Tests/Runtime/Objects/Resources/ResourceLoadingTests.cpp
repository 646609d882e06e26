#include "Runtime/Objects/Resources/ResourceLoading.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/PersistentStoreCalls.h"
#include "Runtime/Objects/Resources/ResourceManager.h"
#include "Tests/Runtime/Objects/GameObjectTestWorld.h"
#include "Tests/Runtime/Objects/Resources/ResourceScriptingDouble.h"

namespace orvix::test
{
namespace
{
using Raised = ResourceScriptingDouble::Raised;

class ResourceLoadingTest : public GameObjectWorldTest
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
        componentClass = scripting->Class("Component", objectClass);
        probeClass = scripting->Class("ProbeComponent", componentClass);
        meshFilterClass = scripting->Class("MeshFilter", componentClass);
        gameObjectClass = scripting->Class("GameObject", objectClass);
        scripting->Bind(Object::GetClassType(), objectClass);
        scripting->Bind(TestAsset::GetClassType(), textureClass);
        scripting->Bind(TestThing::GetClassType(), spriteClass);
        scripting->Bind(Component::GetClassType(), componentClass);
        scripting->Bind(ProbeComponent::GetClassType(), probeClass);
        scripting->Bind(MeshFilterProbe::GetClassType(), meshFilterClass);
        scripting->Bind(GameObject::GetClassType(), gameObjectClass);
        // Objects of this class have no managed wrapper.
        scripting->Bind(TestLeaf::GetClassType(), nullptr);
        s_Stored.clear();
        s_Loads.clear();
        SetPersistentStoreCalls(&kStoreDouble);
    }
    void TearDown() override
    {
        SetResourceLoadCompletion(nullptr);
        SetPersistentStoreCalls(nullptr);
        scripting.reset();
        SetGameManagerByIndex(kResourceManager, nullptr);
        GameObjectWorldTest::TearDown();
    }

    template<class T> T& New()
    {
        return *static_cast<T*>(
            ProduceObject(T::GetClassType(), T::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    }
    void Key(const std::string& path, InstanceID id) { manager->AddEntry(EngineString(path.c_str(), path.size()), id); }
    void Key(const std::string& path, Object& object) { Key(path, object.GetInstanceID()); }

    ManagedObjectRef Load(const std::string& path, ScriptingClass* klass)
    {
        return LoadByPath(scripting->String(path), scripting->TypeOf(klass));
    }
    std::vector<InstanceID> LoadAll(const std::string& path, ScriptingClass* klass)
    {
        std::vector<InstanceID> ids;
        for (ManagedObjectRef element :
             ResourceScriptingDouble::Elements(LoadAllByPath(scripting->String(path), scripting->TypeOf(klass))))
        {
            Object* native = ResourceScriptingDouble::Native(element);
            ids.push_back(native != nullptr ? native->GetInstanceID() : 0);
        }
        return ids;
    }
    static Object* Native(ManagedObjectRef wrapper) { return ResourceScriptingDouble::Native(wrapper); }

    // Objects that a file would give: made by the store double when first loaded.
    static std::map<InstanceID, const TypeRecord*> s_Stored;
    static std::vector<InstanceID> s_Loads;
    static Object* StoreLoad(void*, InstanceID id)
    {
        s_Loads.push_back(id);
        const auto found = s_Stored.find(id);
        if (found == s_Stored.end())
            return nullptr;
        Object* object = ProduceObject(found->second, found->second, id, kMemBaseObject, kObjectCreateNormal);
        s_Stored.erase(found);
        return object;
    }
    static constexpr PersistentStoreCalls kStoreDouble = {nullptr, &StoreLoad, nullptr, nullptr,
                                                          nullptr, nullptr,    nullptr, nullptr};

    ResourceManager* manager = nullptr;
    std::unique_ptr<ResourceScriptingDouble> scripting;
    ScriptingClass* objectClass = nullptr;
    ScriptingClass* textureClass = nullptr;
    ScriptingClass* spriteClass = nullptr;
    ScriptingClass* componentClass = nullptr;
    ScriptingClass* probeClass = nullptr;
    ScriptingClass* meshFilterClass = nullptr;
    ScriptingClass* gameObjectClass = nullptr;
};
std::map<InstanceID, const TypeRecord*> ResourceLoadingTest::s_Stored;
std::vector<InstanceID> ResourceLoadingTest::s_Loads;

TEST_F(ResourceLoadingTest, LoadFindsTheLowerCasePathOfAScriptPath)
{
    TestAsset& texture = New<TestAsset>();
    TestThing& sprite = New<TestThing>();
    // A texture and the sprite made from it under one key.
    Key("sprites/hero", texture);
    Key("sprites/hero", sprite);
    const struct
    {
        const char* path;
        ScriptingClass* ScriptingClassHolder;
        Object* expected;
    } cases[] = {
        {"Sprites\\Hero", spriteClass, &sprite}, {"sprites/hero", textureClass, &texture},
        {"SPRITES/HERO", objectClass, &texture}, {"sprites/hero.png", spriteClass, nullptr},
        {"sprites/hero/", spriteClass, nullptr}, {"sprites", spriteClass, nullptr},
        {"sprites/hero", probeClass, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Native(Load(c.path, c.ScriptingClassHolder)), c.expected) << c.path;
    EXPECT_TRUE(scripting->raised.empty());
}

TEST_F(ResourceLoadingTest, PrefabKeyGivesItsFirstComponentOfTheType)
{
    GameObject& prefab = NewGameObject("hero");
    Add<MeshFilterProbe>(prefab);
    ProbeComponent& first = Add<ProbeComponent>(prefab);
    Add<DerivedProbe>(prefab);
    Key("prefabs/hero", prefab);
    EXPECT_EQ(Native(Load("prefabs/hero", probeClass)), &first);
    EXPECT_EQ(Native(Load("prefabs/hero", gameObjectClass)), &prefab);
    EXPECT_EQ(Native(Load("prefabs/hero", textureClass)), nullptr);
    EXPECT_EQ(LoadAll("prefabs", probeClass), (std::vector<InstanceID>{first.GetInstanceID()}));
}

TEST_F(ResourceLoadingTest, LoadAllMatchesTheFolderAndWhatLiesUnderIt)
{
    TestAsset& ui = New<TestAsset>();
    TestAsset& button = New<TestAsset>();
    TestAsset& panel = New<TestAsset>();
    TestAsset& other = New<TestAsset>();
    TestThing& sprite = New<TestThing>();
    Key("ui", ui);
    Key("ui/button", button);
    Key("uiextra/panel", panel);
    Key("other/x", other);
    Key("ui/icon", sprite);
    const InstanceID u = ui.GetInstanceID(), b = button.GetInstanceID(), p = panel.GetInstanceID(),
                     o = other.GetInstanceID(), s = sprite.GetInstanceID();
    const struct
    {
        const char* path;
        ScriptingClass* klass;
        std::vector<InstanceID> found;
    } cases[] = {
        {"ui", textureClass, {u, b}},     {"UI", textureClass, {u, b}},     {"ui/", textureClass, {b}},
        {"ui\\", textureClass, {b}},      {"uiextra", textureClass, {p}},   {"ui", objectClass, {u, b, s}},
        {"", textureClass, {o, u, b, p}}, {"ui/button/", textureClass, {}}, {"u", textureClass, {}},
        {"nothing", objectClass, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadAll(c.path, c.klass), c.found) << c.path;
    EXPECT_EQ(scripting->arrayClasses.back(), objectClass) << "an array of Object";
}

TEST_F(ResourceLoadingTest, NullArgumentsRaise)
{
    Key("a", New<TestAsset>());
    EXPECT_EQ(LoadAllByPath(nullptr, scripting->TypeOf(textureClass)), nullptr);
    EXPECT_EQ(LoadAllByPath(scripting->String("a"), nullptr), nullptr);
    EXPECT_EQ(LoadByPath(scripting->String("a"), nullptr), nullptr);
    EXPECT_EQ(scripting->raised, (std::vector<Raised>{{"ArgumentException", "Input path is null."},
                                                      {"NullReferenceException", "(null)"},
                                                      {"NullReferenceException", "(null)"}}));
    // A null path is an empty one for the single load.
    EXPECT_EQ(LoadByPath(nullptr, scripting->TypeOf(textureClass)), nullptr);
    EXPECT_EQ(scripting->raised.size(), 3u);
}

TEST_F(ResourceLoadingTest, EntriesThatCannotBeHadAreSkipped)
{
    TestLeaf& unwrapped = New<TestLeaf>();
    TestAsset& texture = New<TestAsset>();
    const InstanceID onDisk = 5000, missing = 5002;
    s_Stored[onDisk] = TestAsset::GetClassType();
    Key("a", 0);
    Key("a", missing);
    Key("a", unwrapped);
    Key("a", onDisk);
    Key("a", texture);
    ManagedObjectRef found = Load("a", textureClass);
    ASSERT_NE(Native(found), nullptr);
    EXPECT_EQ(Native(found)->GetInstanceID(), onDisk) << "loaded from its file on demand";
    EXPECT_EQ(s_Loads, (std::vector<InstanceID>{missing, onDisk}));
    EXPECT_EQ(LoadAll("a", objectClass), (std::vector<InstanceID>{onDisk, texture.GetInstanceID()}));
}

TEST_F(ResourceLoadingTest, DependenciesLoadBeforeTheObjectIsHandedOut)
{
    TestAsset& texture = New<TestAsset>();
    s_Stored[6001] = TestAsset::GetClassType();
    s_Stored[6002] = TestAsset::GetClassType();
    const InstanceID needs[] = {6001, 6002};
    manager->AddDependencies(texture.GetInstanceID(), needs, 2);
    manager->SortDependentAssets();
    Key("t", texture);
    EXPECT_EQ(Native(Load("t", textureClass)), &texture);
    EXPECT_EQ(s_Loads, (std::vector<InstanceID>{6001, 6002}));
}

TEST_F(ResourceLoadingTest, CompletionWaitRunsAfterEverySearch)
{
    static int waits;
    waits = 0;
    SetResourceLoadCompletion([] { ++waits; });
    Key("a", New<TestAsset>());
    Load("a", textureClass);
    Load("none", textureClass);
    LoadAll("", textureClass);
    EXPECT_EQ(waits, 3);
}

TEST_F(ResourceLoadingTest, OddScriptPathsGiveExactResults)
{
    TestAsset& nul = New<TestAsset>();
    TestAsset& hero = New<TestAsset>();
    TestAsset& longKey = New<TestAsset>();
    Key(std::string("a\0b", 3), nul);
    Key("sprites/hero", hero);
    const std::string million(1000000, 'x');
    Key(million, longKey);
    // A NUL is a character of the path, not its end.
    EXPECT_EQ(Native(LoadByPath(scripting->String(std::u16string(u"A\0B", 3)), scripting->TypeOf(textureClass))), &nul);
    EXPECT_EQ(
        Native(LoadByPath(scripting->String(std::u16string(u"sprites/hero\0x", 14)), scripting->TypeOf(textureClass))),
        nullptr);
    EXPECT_EQ(Native(Load(std::string(1000000, 'X'), textureClass)), &longKey);
    EXPECT_EQ(Native(Load(std::string(1000000, '\\'), textureClass)), nullptr);
    EXPECT_EQ(LoadAll(std::string(999999, 'X'), textureClass), std::vector<InstanceID>{});
    EXPECT_EQ(LoadAll(std::string("A\0B", 3), textureClass), (std::vector<InstanceID>{nul.GetInstanceID()}));
    EXPECT_EQ(LoadAll(std::string("A\0", 2), textureClass), std::vector<InstanceID>{});
}

TEST(ResourceFolderMatch, FoldsCaseOfLettersOnly)
{
    const struct
    {
        std::string key;
        std::string folder;
        bool inside;
    } cases[] = {
        {"ui", "ui", true},         {"ui/button", "ui", true}, {"uiextra/panel", "ui", false},
        {"ui/button", "ui/", true}, {"ui", "ui/", false},      {"ui/button", "UI/BUTTON", true},
        {"u", "ui", false},         {"anything", "", true},    {"\xc3\xa4/x", "\xc3\x84", false},
        {"a_b", "A_B", true},       {"a[b", "A{B", false},     {"ab/c", "ab/c/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsResourcePathInFolder(c.key.data(), c.key.size(), c.folder.data(), c.folder.size()), c.inside)
            << c.key << " in " << c.folder;
}
} // namespace
} // namespace orvix::test
