#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypes.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/SerializedFileWriter/FixtureAsset.h"
#include "Tests/Support/SerializedFileWriter/SerializedFileWriter.h"
#include "Tests/Support/TemporaryFolder.h"

using namespace orvix::test;

namespace
{
// Stand-ins of the asset classes of later subsystems, under their engine
// names, IDs and bases; they serialize their name only.
template<int ClassID> class StandInAsset : public NamedObject
{
public:
    StandInAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    const TypeRecord* GetType() const override { return &s_Record; }
    static const TypeRecord* GetClassType() { return &s_Record; }
    static inline TypeRecord s_Record = ORVIX_UNREGISTERED_TYPE_RECORD;
};

using Texture = StandInAsset<27>;
using Texture2D = StandInAsset<28>;
using Material = StandInAsset<21>;
using Font = StandInAsset<128>;
using Mesh = StandInAsset<43>;
using Shader = StandInAsset<48>;
using Sprite = StandInAsset<213>;

template<int ClassID> void RegisterStandIn(const char* name, const TypeRecord* base, bool isAbstract)
{
    using Class = StandInAsset<ClassID>;
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = base;
    descriptor.init.factory = isAbstract ? nullptr : &ProduceObjectOfClass<Class>;
    descriptor.init.className = name;
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = ClassID;
    descriptor.init.size = static_cast<int32_t>(sizeof(Class));
    descriptor.init.isAbstract = isAbstract ? 1 : 0;
    descriptor.type = &Class::s_Record;
    RegisterType(descriptor);
}

// What the small built-in file holds: (local identifier, class ID, name).
struct StoredBuiltin
{
    int64_t local;
    int32_t classID;
    const char* name;
};

// In ascending local identifiers, as files store their objects.
const StoredBuiltin kStoredBuiltins[] = {
    {17, 48, "Error"},
    {10001, 28, "Soft"},
    {10100, 21, "Font Material"},
    {10102, 128, "Arial"},
    {10103, 28, "Font Texture"},
    {10202, 43, "Cube"},
    {10207, 43, "Sphere"},
    // The table expects a Mesh here: the file delivers a Material.
    {10210, 21, "Not a mesh"},
};

// The engine's order of registration, by local identifier.
const int64_t kRegistrationOrder[] = {
    17,    68,    69,    10001, 10100, 10101, 10102, 10103, 10202, 10206, 10207, 10208, 10209, 10210, 10211,
    10212, 10213, 10200, 10203, 10204, 10205, 10401, 10402, 10411, 10403, 10404, 11000, 11001, 11002, 11003,
    11004, 11005, 11006, 11007, 11008, 11009, 11010, 11011, 11012, 11013, 11014, 11015, 11016, 11017, 11018,
    11019, 11020, 11021, 11022, 11023, 11024, 11025, 11026, 11981, 11982, 11983, 11984, 11985, 11986, 11987,
    11988, 11989, 11990, 11991, 11992, 11993, 11994, 11996, 11997, 11998, 12001, 15000, 13312, 13313, 17000};

std::vector<uint8_t> NameData(const char* name)
{
    std::vector<uint8_t> out;
    const uint32_t length = static_cast<uint32_t>(std::strlen(name));
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    out.insert(out.end(), name, name + length);
    while (out.size() % 4 != 0)
        out.push_back(0);
    return out;
}

class BuiltinResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpFixtureWorld();
        RegisterStandIn<27>("Texture", NamedObject::GetClassType(), true);
        RegisterStandIn<28>("Texture2D", Texture::GetClassType(), false);
        RegisterStandIn<21>("Material", NamedObject::GetClassType(), false);
        RegisterStandIn<128>("Font", NamedObject::GetClassType(), false);
        RegisterStandIn<43>("Mesh", NamedObject::GetClassType(), false);
        RegisterStandIn<48>("Shader", NamedObject::GetClassType(), false);
        RegisterStandIn<213>("Sprite", NamedObject::GetClassType(), false);
        GetTypeRegistry()->InitializeAllTypes();
        CreatePersistentStore();
        store = GetPersistentStore();
        DestroyBuiltinResourceManager();
        CreateBuiltinResourceManager();
        manager = GetBuiltinResourceManager();

        builtinPath = folder.PathOf("orvix default resources");
        WriteBuiltinFile(builtinPath);
        store->SetPathRedirect(EngineString(kBuiltinResourcesName), EngineString(builtinPath.c_str()));
    }
    void TearDown() override
    {
        DestroyBuiltinResourceManager();
        ClearAwakeQueueBuckets();
        TearDownFixtureWorld();
        DestroyPersistentStore();
    }

    static FixtureFile FileOf(const std::vector<FixtureObjectEntry>& objects, const std::vector<int32_t>& classIDs)
    {
        FixtureFile file;
        file.version = 17;
        file.typeTreesEnabled = false;
        file.engineVersion = GetPlayerEngineVersionString();
        for (int32_t classID : classIDs)
        {
            FixtureTypeEntry type;
            type.classID = classID;
            file.types.push_back(type);
        }
        file.objects = objects;
        return file;
    }

    static void WriteBuiltinFile(const std::string& path)
    {
        std::vector<int32_t> classIDs;
        std::vector<FixtureObjectEntry> objects;
        for (const StoredBuiltin& stored : kStoredBuiltins)
        {
            auto at = std::find(classIDs.begin(), classIDs.end(), stored.classID);
            if (at == classIDs.end())
                at = classIDs.insert(classIDs.end(), stored.classID);
            FixtureObjectEntry object;
            object.localIdentifier = stored.local;
            object.typeKey = static_cast<int32_t>(at - classIDs.begin());
            object.data = NameData(stored.name);
            objects.push_back(object);
        }
        ASSERT_TRUE(WriteFixtureToDisk(path, WriteSerializedFixture(FileOf(objects, classIDs))));
    }

    Object* Get(const TypeRecord* type, const char* name) { return manager->GetResource(type, EngineString(name)); }

    TemporaryFolder folder;
    std::string builtinPath;
    PersistentStore* store = nullptr;
    BuiltinResourceManager* manager = nullptr;
};

const char kNotLoadedPrefix[] = "The resource ";

std::string NotLoaded(const char* name)
{
    return std::string("The resource ") + name + " could not be loaded from the resource file!\n";
}
} // namespace

TEST_F(BuiltinResourceManagerTest, RegistersTheEngineTableInOrderAndSortsIt)
{
    EXPECT_FALSE(AreBuiltinResourcesInitialized());
    EXPECT_FALSE(manager->IsRegistered());
    EXPECT_TRUE(manager->GetResourceFilePath().empty());
    InitializeBuiltinResources();
    EXPECT_TRUE(AreBuiltinResourcesInitialized());
    EXPECT_STREQ(manager->GetResourceFilePath().c_str(), "Library/orvix default resources");

    const dynamic_array<BuiltinResourceEntry>& entries = manager->GetEntries();
    ASSERT_EQ(entries.size(), std::size(kRegistrationOrder));
    std::vector<BuiltinResourceEntry> byID(entries.begin(), entries.end());
    std::sort(byID.begin(), byID.end(),
              [](const BuiltinResourceEntry& a, const BuiltinResourceEntry& b) { return a.instanceID < b.instanceID; });
    for (size_t i = 0; i < byID.size(); ++i)
    {
        EXPECT_GT(byID[i].instanceID, 0);
        EXPECT_EQ(byID[i].localIdentifier, kRegistrationOrder[i]) << "position " << i;
        if (i > 0)
        {
            EXPECT_NE(byID[i].instanceID, byID[i - 1].instanceID);
        }
    }
    for (size_t i = 1; i < entries.size(); ++i)
    {
        const int byName = std::strcmp(entries[i - 1].name, entries[i].name);
        EXPECT_TRUE(byName < 0 ||
                    (byName == 0 && entries[i - 1].type->persistentTypeID < entries[i].type->persistentTypeID))
            << entries[i - 1].name << " before " << entries[i].name;
    }

    struct Case
    {
        int64_t local;
        const char* name;
        int32_t classID;
    } cases[] = {{17, "Internal-ErrorShader.shader", 48},
                 {10101, "Font.shader", 48},
                 {10100, "Arial.ttf", 21},
                 {10102, "Arial.ttf", 128},
                 {10103, "Arial.ttf", 28},
                 {10205, "Capsule.fbx", 43},
                 {10404, "OrvixSplash-cube.png", 213},
                 {10403, "OrvixSplash-cube.png", 28},
                 {11000, "GameSkin/GameSkin.guiskin", 114},
                 {11012, "GameSkin/slidert humb hover.png", 28},
                 {11026, "GameSkin/textfield hover.png", 28},
                 {11996, "VisualTreeAsset", 115},
                 {13313, "TileBase", 115},
                 {15000, "VR/OrvixSplash-HolographicTrackingLoss.png", 28},
                 {17000, "internalskinning.compute", 72}};
    for (const Case& c : cases)
    {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&c](const BuiltinResourceEntry& e) { return e.localIdentifier == c.local; });
        ASSERT_NE(found, entries.end()) << c.local;
        EXPECT_STREQ(found->name, c.name) << c.local;
        EXPECT_EQ(found->type->persistentTypeID, c.classID) << c.local;
        EXPECT_EQ(found->instanceID, store->GetInstanceIDOfPathID(EngineString(kBuiltinResourcesName), c.local))
            << c.local;
    }
}

TEST_F(BuiltinResourceManagerTest, OneNameServesOneObjectPerClass)
{
    InitializeBuiltinResources();
    EngineMessageCapture capture;
    Object* font = Get(Font::GetClassType(), "Arial.ttf");
    Object* material = Get(Material::GetClassType(), "Arial.ttf");
    Object* texture = Get(Texture2D::GetClassType(), "Arial.ttf");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(font, material);
    EXPECT_NE(font, texture);
    EXPECT_NE(material, texture);
    EXPECT_STREQ(font->GetName(), "Arial");
    EXPECT_STREQ(material->GetName(), "Font Material");
    EXPECT_STREQ(texture->GetName(), "Font Texture");
    EXPECT_EQ(font->GetType(), Font::GetClassType());
    EXPECT_EQ(Get(Font::GetClassType(), "Arial.ttf"), font) << "a second request gives the loaded object";
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(BuiltinResourceManagerTest, RequestsThatFindNothingLogAndGiveNull)
{
    InitializeBuiltinResources();
    struct Case
    {
        const char* what;
        const TypeRecord* type;
        const char* name;
    } cases[] = {
        {"base class of the entry's class", Texture::GetClassType(), "Soft.psd"},
        {"name in other case", Font::GetClassType(), "arial.ttf"},
        {"name in upper case", Mesh::GetClassType(), "CUBE.FBX"},
        {"name with a trailing byte", Mesh::GetClassType(), "Cube.fbx "},
        {"prefix of a name", Mesh::GetClassType(), "Cube"},
        {"unknown name", Mesh::GetClassType(), "Torus.fbx"},
        {"null class", nullptr, "Cube.fbx"},
        {"other class of a listed name", Shader::GetClassType(), "Arial.ttf"},
        {"entry the file does not hold", Mesh::GetClassType(), "Sphere.fbx"},
        {"object of another class in the file", Mesh::GetClassType(), "Quad.fbx"},
        {"empty name", Mesh::GetClassType(), ""},
    };
    for (const Case& c : cases)
    {
        EngineMessageCapture capture;
        EXPECT_EQ(Get(c.type, c.name), nullptr) << c.what;
        ASSERT_EQ(capture.Messages().size(), 1u) << c.what;
        EXPECT_EQ(capture.Messages()[0].text, NotLoaded(c.name)) << c.what;
        EXPECT_NE(capture.Messages()[0].mode & kLogModeError, 0) << c.what;
        EXPECT_EQ(capture.Messages()[0].instanceID, 0) << c.what;
    }
    EngineMessageCapture capture;
    EXPECT_NE(Get(Texture2D::GetClassType(), "Soft.psd"), nullptr) << "the exact class finds it";
    EXPECT_NE(Get(Mesh::GetClassType(), "Cube.fbx"), nullptr);
    EXPECT_EQ(capture.CountStartingWith(kNotLoadedPrefix), 0);
}

TEST_F(BuiltinResourceManagerTest, BeforeRegistrationOnlyTheSoftTextureIsReported)
{
    EngineMessageCapture capture;
    EXPECT_EQ(Get(Font::GetClassType(), "Arial.ttf"), nullptr);
    EXPECT_EQ(Get(Mesh::GetClassType(), "Cube.fbx"), nullptr);
    EXPECT_TRUE(capture.Messages().empty()) << "silent before registration";
    EXPECT_EQ(Get(Texture2D::GetClassType(), "Soft.psd"), nullptr);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].text, NotLoaded("Soft.psd"));
    EXPECT_EQ(GetBuiltinResource(Texture2D::GetClassType(), EngineString("Arial.ttf")), nullptr);
}

TEST_F(BuiltinResourceManagerTest, DestroyingTheLoadedResourcesEmptiesTheTable)
{
    InitializeBuiltinResources();
    Object* font = Get(Font::GetClassType(), "Arial.ttf");
    Object* cube = Get(Mesh::GetClassType(), "Cube.fbx");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(cube, nullptr);
    const InstanceID fontID = font->GetInstanceID();
    const InstanceID cubeID = cube->GetInstanceID();
    manager->DestroyLoadedResources();
    EXPECT_EQ(FindInObjectRegistry(fontID), nullptr);
    EXPECT_EQ(FindInObjectRegistry(cubeID), nullptr);
    EXPECT_TRUE(manager->GetEntries().empty());
    EXPECT_TRUE(manager->IsRegistered()) << "the registered state stays";
    EXPECT_TRUE(AreBuiltinResourcesInitialized());

    const struct
    {
        const TypeRecord* type;
        const char* name;
    } requests[] = {{Font::GetClassType(), "Arial.ttf"},
                    {Mesh::GetClassType(), "Cube.fbx"},
                    {Texture2D::GetClassType(), "Soft.psd"},
                    {Material::GetClassType(), "Arial.ttf"}};
    for (const auto& request : requests)
    {
        EngineMessageCapture capture;
        EXPECT_EQ(Get(request.type, request.name), nullptr) << request.name;
        ASSERT_EQ(capture.Messages().size(), 1u) << request.name;
        EXPECT_EQ(capture.Messages()[0].text, NotLoaded(request.name));
    }
}

TEST_F(BuiltinResourceManagerTest, AllResourcesInTableOrderWithNulls)
{
    InitializeBuiltinResources();
    dynamic_array<Object*> all(kMemTest);
    {
        EngineMessageCapture capture;
        manager->GetAllResources(all);
        // Every entry the file does not deliver as its class is reported.
        EXPECT_EQ(capture.CountStartingWith(kNotLoadedPrefix), static_cast<int>(std::size(kRegistrationOrder)) - 7);
    }
    const dynamic_array<BuiltinResourceEntry>& entries = manager->GetEntries();
    ASSERT_EQ(all.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const bool stored =
            std::any_of(std::begin(kStoredBuiltins), std::end(kStoredBuiltins), [&](const StoredBuiltin& s) {
                return s.local == entries[i].localIdentifier && s.classID == entries[i].type->persistentTypeID;
            });
        EXPECT_EQ(all[i] != nullptr, stored) << entries[i].name;
        if (all[i] != nullptr)
        {
            EXPECT_EQ(all[i]->GetInstanceID(), entries[i].instanceID);
        }
    }
}

// The table registers the file capitalised while files and redirects name it
// in lower case: both must reach one file index and so one object.
TEST_F(BuiltinResourceManagerTest, StoredReferencesAndLookupsMeetInOneObject)
{
    InitializeBuiltinResources();
    FixtureFile scene = FileOf({}, {kFixtureAssetClassID});
    FixtureObjectEntry asset;
    asset.localIdentifier = 1;
    asset.typeKey = 0;
    asset.data = NameData("uses the font");
    // m_Value 0, m_Scale 0, then m_Ref: file 1 (the external), path 10102.
    const uint8_t fields[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x76, 0x27, 0, 0, 0, 0, 0, 0};
    asset.data.insert(asset.data.end(), std::begin(fields), std::end(fields));
    scene.objects.push_back(asset);
    FixtureExternal external;
    external.path = kBuiltinResourcesName;
    scene.externals.push_back(external);
    const std::string scenePath = folder.PathOf("scene.assets");
    ASSERT_TRUE(WriteFixtureToDisk(scenePath, WriteSerializedFixture(scene)));

    const InstanceID sceneAssetID = store->GetInstanceIDOfPathID(EngineString(scenePath.c_str()), 1);
    auto* loaded = static_cast<FixtureAsset*>(store->LoadObject(sceneAssetID));
    ASSERT_NE(loaded, nullptr);
    const InstanceID referenced = loaded->m_Ref.GetInstanceID();
    EXPECT_NE(referenced, 0);
    EXPECT_EQ(referenced, manager->FindInstanceID(Font::GetClassType(), EngineString("Arial.ttf")));

    Object* font = Get(Font::GetClassType(), "Arial.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(static_cast<Object*>(loaded->m_Ref), font);
    EXPECT_EQ(store->PathToFileIndex(EngineString("Library/orvix default resources"), false), -1)
        << "the capitalised spelling names no second file";
}

TEST_F(BuiltinResourceManagerTest, WithoutAStoreEntriesGetNoInstanceID)
{
    DestroyPersistentStore();
    manager->SetResourceFilePath(kBuiltinResourceFilePath);
    EXPECT_EQ(manager->RegisterResource(10202, "Cube.fbx", Mesh::GetClassType()), 0);
    manager->SortEntries();
    EngineMessageCapture capture;
    EXPECT_EQ(Get(Mesh::GetClassType(), "Cube.fbx"), nullptr);
    EXPECT_EQ(capture.CountStartingWith(kNotLoadedPrefix), 1);
    CreatePersistentStore();
}

TEST_F(BuiltinResourceManagerTest, OutsizedAndEmbeddedNulNamesAreNotFound)
{
    InitializeBuiltinResources();
    const std::string huge(1000000, 'a');
    const std::string withNul("Cube.fbx\0tail", 13);
    for (const std::string& name : {huge, withNul})
    {
        EngineMessageCapture capture;
        EXPECT_EQ(manager->FindInstanceID(Mesh::GetClassType(), EngineString(name.c_str(), name.size())), 0);
        EXPECT_EQ(manager->GetResource(Mesh::GetClassType(), EngineString(name.c_str(), name.size())), nullptr);
        ASSERT_EQ(capture.Messages().size(), 1u);
        EXPECT_EQ(capture.Messages()[0].text.compare(0, 13, "The resource "), 0);
    }
    EXPECT_NE(manager->FindInstanceID(Mesh::GetClassType(), EngineString("Cube.fbx")), 0);
}
