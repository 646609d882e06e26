#include "Runtime/Serialization/SerializedFile/SerializedObjectFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/ScriptComponentServices.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/TransferVisitor.h"
#include "Tests/Runtime/Serialization/SerializedFile/SerializedFileTestHelpers.h"
#include "Tests/Support/EngineMessageCapture.h"

using namespace orvix::test;

namespace
{
class SerializedObjectFileTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpFixtureWorld(); }
    void TearDown() override { TearDownFixtureWorld(); }
};

struct Reading
{
    explicit Reading(const TypeRecord* type = FixtureAsset::GetClassType())
    {
        object = static_cast<FixtureAsset*>(
            ProduceObject(Object::GetClassType(), type, 0, kMemBaseObject, kObjectCreateDeferRegistration));
    }
    ~Reading() { DestroySingleObjectWithoutStore(object); }
    FixtureAsset* object;
    const TypeTree* stored = nullptr;
    bool converted = false;
};

// Root "Base" of the given type with leaf children {type, name, byte size, meta flags}.
struct LeafField
{
    const char* type;
    const char* name;
    int32_t byteSize;
    uint32_t metaFlags;
};
TypeTree* MakeTree(const char* rootType, const std::vector<LeafField>& fields)
{
    TypeTree* tree = new (kMemTypeTree, 8, __FILE__, __LINE__) TypeTree(kMemTypeTree);
    tree->SetNodeType(tree->Root(), rootType);
    tree->SetNodeName(tree->Root(), "Base");
    for (const LeafField& field : fields)
    {
        TypeTreeIterator child = tree->AddChild(tree->Root());
        tree->SetNodeType(child, field.type);
        tree->SetNodeName(child, field.name);
        tree->GetNode(child).m_ByteSize = field.byteSize;
        tree->GetNode(child).m_MetaFlag = field.metaFlags;
    }
    return tree;
}

const std::vector<uint8_t> kHandCheckedVersion17 = {0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00,
                                                    0x11, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x58, 0x00,
                                                    0x13, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
} // namespace

TEST_F(SerializedObjectFileTest, HandCheckedHeaderAndItsBrokenForms)
{
    struct Case
    {
        const char* name;
        size_t offset;
        int32_t value; // -1: keep the byte
        size_t length;
        int32_t expected;
    } cases[] = {
        {"the file as written", 0, -1, 44, 0}, {"byte order 2", 16, 2, 44, -1}, {"version 18", 11, 18, 44, 1},
        {"version 1", 11, 1, 44, -1},          {"19 bytes", 0, -1, 19, -1},     {"no metadata", 3, 0, 44, -1},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = kHandCheckedVersion17;
        if (c.value >= 0)
            bytes[c.offset] = static_cast<uint8_t>(c.value);
        bytes.resize(c.length);
        OpenedFixture opened(bytes);
        EXPECT_EQ(opened.result, c.expected) << c.name;
    }
    std::vector<uint8_t> metadataAllOnes = kHandCheckedVersion17;
    for (int i = 0; i < 4; ++i)
        metadataAllOnes[static_cast<size_t>(i)] = 0xFF;
    EXPECT_EQ(OpenedFixture(metadataAllOnes).result, -1);

    OpenedFixture opened(kHandCheckedVersion17);
    EXPECT_EQ(opened.file->GetTargetPlatform(), 19);
    EXPECT_TRUE(opened.file->AreTypeTreesEnabled());
    EXPECT_EQ(opened.file->GetHighestLocalIdentifier(), 0);
    EXPECT_FALSE(opened.file->HasObject(1));
    EXPECT_EQ(opened.file->GetTypeRecordOf(1), nullptr);
    EXPECT_EQ(opened.file->GetObjectTypeTree(1), nullptr);
}

TEST_F(SerializedObjectFileTest, FixtureWriterMatchesTheHandCheckedBytes)
{
    FixtureFile file;
    file.version = 17;
    file.engineVersion = "X";
    file.targetPlatform = 19;
    EXPECT_EQ(WriteSerializedFixture(file), kHandCheckedVersion17);
}

class SerializedFileRoundTrip : public SerializedObjectFileTest,
                                public ::testing::WithParamInterface<std::tuple<int, bool>>
{
};

// Every row of the version table: what the version stores comes back, and
// the object reads back whatever read path its version takes.
TEST_P(SerializedFileRoundTrip, WriteOpenReadCompare)
{
    const int32_t version = std::get<0>(GetParam());
    const bool bigEndian = std::get<1>(GetParam());
    FixtureSource source;
    // A name of 4 characters needs no padding: version 3 trees carry no
    // alignment flags, so their data has none.
    source.asset->SetName("four");
    const std::vector<uint8_t> data = bigEndian ? BigEndianAssetData("four", 41, 2.5f, 0, 0) : source.Data();
    FixtureFile file = MakeAssetFile(version, bigEndian, source.tree, data, {1, 5});
    file.targetPlatform = 27;
    FixtureExternal first;
    first.path = "sharedassets0.assets";
    first.guid[0] = 0x11111111;
    first.guid[3] = 0x44444444;
    first.type = 3;
    FixtureExternal second;
    second.path = "level1";
    file.externals = {first, second};
    if (version >= 11)
    {
        file.scriptTypes = {FixtureScriptType{1, 0x1234567}};
        file.objects[1].scriptTypeIndex = 0;
        if (version >= 17)
            file.types[0].scriptTypeIndex = -1;
    }
    if (version == 15 || version == 16)
        file.objects[0].stripped = file.objects[1].stripped = false;

    OpenedFixture opened(WriteSerializedFixture(file));
    ASSERT_EQ(opened.result, 0) << "version " << version;
    SerializedObjectFile& read = *opened.file;
    EXPECT_EQ(read.IsBigEndian(), bigEndian);
    ASSERT_EQ(read.GetObjects().size(), 2u);
    EXPECT_EQ(read.GetObjects()[0].localIdentifier, 1);
    EXPECT_EQ(read.GetHighestLocalIdentifier(), 5);
    EXPECT_EQ(read.GetObjectByteSize(5), data.size());
    EXPECT_EQ(read.GetTypeRecordOf(5), FixtureAsset::GetClassType());
    EXPECT_EQ(read.GetTargetPlatform(), version >= 8 ? 27 : -2);
    EXPECT_TRUE(read.AreTypeTreesEnabled());
    EXPECT_NE(read.GetObjectTypeTree(1), nullptr);
    // Versions 11 and 12 store no type hash, so the entry made for the second
    // object's script index copies no tree.
    EXPECT_EQ(read.GetObjectTypeTree(5) != nullptr, version < 11 || version >= 13);
    EXPECT_EQ(read.GetTypes()[0].typeHash.GetWord32(0), version >= 13 ? 0x1234u : 0u);
    ASSERT_EQ(read.GetExternalCount(), 2u);
    EXPECT_STREQ(read.GetExternal(0).pathName.c_str(), "sharedassets0.assets");
    EXPECT_STREQ(read.GetExternal(1).pathName.c_str(), "level1");
    EXPECT_EQ(read.GetExternal(0).guid, version >= 5 ? GUID(0x11111111, 0, 0, 0x44444444) : GUID());
    EXPECT_EQ(read.GetExternal(0).type, version >= 5 ? 3 : 0);
    if (version >= 11)
    {
        ASSERT_EQ(read.GetScriptTypes().size(), 1u);
        EXPECT_EQ(read.GetScriptTypes()[0].fileIndex, 1);
        EXPECT_EQ(read.GetScriptTypes()[0].localIdentifier, 0x1234567);
        if (version <= 16)
        {
            // The second object's script index differs from the entry's first use.
            EXPECT_NE(read.GetObjects()[0].typeIndex, read.GetObjects()[1].typeIndex);
        }
    }
    else
    {
        EXPECT_TRUE(read.GetScriptTypes().empty());
    }

    Reading reading;
    read.ReadObject(1, 1, true, &reading.stored, &reading.converted, *reading.object);
    EXPECT_STREQ(reading.object->GetName(), "four");
    EXPECT_EQ(reading.object->m_Value, 41);
    EXPECT_EQ(reading.object->m_Scale, 2.5f);
    EXPECT_TRUE(reading.object->IsPersistent());
    EXPECT_EQ(reading.stored, read.GetObjectTypeTree(1));
    if (bigEndian)
    {
        EXPECT_TRUE(reading.converted) << "a big-endian object is read through its stored tree";
    }
    if (version == 17 && !bigEndian)
    {
        EXPECT_FALSE(reading.converted) << "an equal stored layout takes the plain read";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryVersionBothOrders, SerializedFileRoundTrip,
                         ::testing::Combine(::testing::Values(0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                                              17),
                                            ::testing::Bool()));

TEST_F(SerializedObjectFileTest, MetadataChecks)
{
    FixtureSource source;
    struct Case
    {
        const char* name;
        void (*change)(FixtureFile&);
        int32_t expected;
        const char* message;
    } cases[] = {
        {"valid", [](FixtureFile&) {}, 0, nullptr},
        {"version 15 without types",
         [](FixtureFile& f) {
             f.version = 15;
             f.types.clear();
             f.objects.clear();
         },
         -1, "Unable to load type information from this file."},
        {"version 16 without types or objects",
         [](FixtureFile& f) {
             f.version = 16;
             f.types.clear();
             f.objects.clear();
         },
         0, nullptr},
        {"target 26", [](FixtureFile& f) { f.targetPlatform = 26; }, -1,
         "The file can not be loaded because it was created for another build target that is not compatible with "
         "this platform.\nPlease make sure to build AssetBundles using the build target platform that it is used "
         "by.\nFile's Build target is: 26\n"},
        {"target 27", [](FixtureFile& f) { f.targetPlatform = 27; }, 0, nullptr},
        {"one leftover byte", [](FixtureFile& f) { f.extraMetadataBytes = 1; }, -1, nullptr},
        {"object one byte past the data",
         [](FixtureFile& f) { f.objects.back().byteSizeOverride = f.objects.back().data.size() + 1; }, -1, nullptr},
        {"trees off, other engine version",
         [](FixtureFile& f) {
             f.typeTreesEnabled = false;
             f.engineVersion = "9.9.9";
         },
         -1, "Invalid serialized file version. File: \""},
        {"trees off, 2 after the line feed",
         [](FixtureFile& f) {
             f.typeTreesEnabled = false;
             f.engineVersion = "9.9.9\n2";
         },
         0, nullptr},
        {"trees off, 3 after the line feed",
         [](FixtureFile& f) {
             f.typeTreesEnabled = false;
             f.engineVersion = "1.0.0f1\n3";
         },
         -1, "Invalid serialized file version."},
        {"trees off, this build's version",
         [](FixtureFile& f) {
             f.typeTreesEnabled = false;
             f.engineVersion = GetPlayerEngineVersionString();
         },
         0, nullptr},
        {"trees off, no objects",
         [](FixtureFile& f) {
             f.typeTreesEnabled = false;
             f.engineVersion = "9.9.9";
             f.objects.clear();
         },
         0, nullptr},
        {"negative type count",
         [](FixtureFile& f) {
             f.overrideTypeCount = true;
             f.typeCount = -1;
         },
         -1, nullptr},
        {"huge type count",
         [](FixtureFile& f) {
             f.overrideTypeCount = true;
             f.typeCount = 0x7FFFFFFF;
         },
         -1, nullptr},
        {"negative object count",
         [](FixtureFile& f) {
             f.overrideObjectCount = true;
             f.objectCount = -5;
         },
         -1, nullptr},
        {"huge object count",
         [](FixtureFile& f) {
             f.overrideObjectCount = true;
             f.objectCount = 0x10000000;
         },
         -1, nullptr},
        {"type index past the types", [](FixtureFile& f) { f.objects[0].typeKey = 1; }, -1, nullptr},
        {"object range past 32 bits",
         [](FixtureFile& f) {
             f.objects[0].byteStartOverride = 0xFFFFFFF0;
             f.objects[0].byteSizeOverride = 0x20;
         },
         -1, nullptr},
        {"object start past the data", [](FixtureFile& f) { f.objects[0].byteStartOverride = 0x7FFFFFFF; }, -1,
         nullptr},

        {"negative type index", [](FixtureFile& f) { f.objects[0].typeKey = -1; }, -1, nullptr},
        {"version 16 type index past the types",
         [](FixtureFile& f) {
             f.version = 16;
             f.objects[0].typeKey = 3;
         },
         -1, nullptr},
    };
    for (const Case& c : cases)
    {
        FixtureFile file = MakeAssetFile(17, false, source.tree, source.Data(), {1, 2});
        c.change(file);
        EngineMessageCapture capture;
        OpenedFixture opened(WriteSerializedFixture(file));
        EXPECT_EQ(opened.result, c.expected) << c.name;
        if (c.message != nullptr)
        {
            EXPECT_EQ(capture.CountStartingWith(c.message), 1) << c.name;
        }
    }
}

TEST_F(SerializedObjectFileTest, TreesOffWithTheBuiltinFlagIsNotVersionChecked)
{
    FixtureSource source;
    FixtureFile file = MakeAssetFile(17, false, nullptr, source.Data(), {1});
    file.typeTreesEnabled = false;
    file.engineVersion = "9.9.9";
    EXPECT_EQ(OpenedFixture(WriteSerializedFixture(file), kLoadingBuiltinResources).result, 0);
}

TEST_F(SerializedObjectFileTest, ObjectEndingExactlyAtTheEndOfDataPasses)
{
    FixtureSource source;
    FixtureFile file = MakeAssetFile(17, false, source.tree, source.Data(), {1});
    const std::vector<uint8_t> bytes = WriteSerializedFixture(file);
    OpenedFixture opened(bytes);
    ASSERT_EQ(opened.result, 0);
    EXPECT_EQ(opened.file->GetObjectByteStart(1) + opened.file->GetObjectByteSize(1), bytes.size());
}

TEST_F(SerializedObjectFileTest, Version15TypeKeysSelectTheLastEntryOfTheirRawClassID)
{
    FixtureFile file;
    file.version = 15;
    file.typeTreesEnabled = false;
    file.engineVersion = GetPlayerEngineVersionString();
    // Raw ids are class ids here; 9700 is stored twice.
    for (int32_t raw : {kFixtureAssetClassID, kFixtureWideAssetClassID, kFixtureAssetClassID})
    {
        FixtureTypeEntry type;
        type.classID = raw;
        file.types.push_back(type);
    }
    const struct
    {
        int32_t key;
        int16_t classID;
        int32_t entry;
    } cases[] = {{kFixtureWideAssetClassID, kFixtureWideAssetClassID, 1},
                 {kFixtureAssetClassID, kFixtureAssetClassID, 2},
                 {12345, kFixtureAssetClassID, 0},
                 {-5, kFixtureAssetClassID, 0}};
    int64_t local = 1;
    for (const auto& c : cases)
    {
        FixtureObjectEntry object;
        object.localIdentifier = local++;
        object.typeKey = c.key;
        object.classID = c.classID;
        object.data = {0, 0, 0, 0};
        file.objects.push_back(object);
    }
    OpenedFixture opened(WriteSerializedFixture(file));
    ASSERT_EQ(opened.result, 0);
    ASSERT_EQ(opened.file->GetObjects().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(opened.file->GetObjects()[i].typeIndex, cases[i].entry) << "key " << cases[i].key;
}

TEST_F(SerializedObjectFileTest, Version14SubstitutesTheObjectsClass)
{
    struct Case
    {
        const char* name;
        uint32_t hash;
    } cases[] = {{"hash set: tree and hash copied", 0xABCD}, {"zero hash: nothing copied", 0}};
    for (const Case& c : cases)
    {
        TypeTree* tree = MakeTree("Class4", {{"int", "m_A", 4, 0}});
        FixtureFile file;
        file.version = 14;
        FixtureTypeEntry type;
        type.classID = 4;
        type.typeHash[1] = c.hash;
        type.tree = tree;
        file.types.push_back(type);
        FixtureObjectEntry object;
        object.localIdentifier = 1;
        object.typeKey = 7;
        object.classID = 23;
        object.data = {0, 0, 0, 0};
        file.objects.push_back(object);
        OpenedFixture opened(WriteSerializedFixture(file));
        ASSERT_EQ(opened.result, 0) << c.name;
        const StoredObjectEntry& entry = opened.file->GetObjects()[0];
        ASSERT_EQ(entry.typeIndex, 1) << c.name;
        const StoredTypeEntry& added = opened.file->GetTypes()[1];
        ASSERT_NE(added.type, nullptr);
        EXPECT_EQ(added.type->persistentTypeID, 23) << c.name;
        EXPECT_FALSE(added.compareFlag) << c.name;
        EXPECT_EQ(added.typeHash.GetWord32(1), c.hash) << c.name;
        EXPECT_EQ(added.typeTree != nullptr, c.hash != 0) << c.name;
        if (added.typeTree != nullptr)
        {
            EXPECT_TRUE(added.typeTree->Root().IsEqual(tree->Root()));
        }
        EXPECT_TRUE(opened.file->GetTypes()[0].compareFlag) << "the mapped entry keeps its class";
        DeleteFixtureTypeTree(tree);
    }
}

TEST_F(SerializedObjectFileTest, StrippedMismatchIsInvalid)
{
    FixtureSource source;
    FixtureFile file = MakeAssetFile(15, false, source.tree, source.Data(), {1, 2});
    file.objects[1].stripped = true;
    EngineMessageCapture capture;
    OpenedFixture opened(WriteSerializedFixture(file));
    EXPECT_EQ(opened.result, -1);
    EXPECT_EQ(capture.CountStartingWith("Invalid serialized file. File: \""), 1);
}

// Names the script of one behaviour only.
class NamingScripts : public ScriptComponentServices
{
public:
    void GetScriptFullClassName(const Object& behaviour, EngineString& out) override
    {
        if (&behaviour == named)
            out = EngineString("Game.Player");
    }
    const Object* named = nullptr;
};

TEST_F(SerializedObjectFileTest, TheLayoutMismatchOfABehaviourNamesItsScriptWhenItCan)
{
    TypeRecord behaviourType = ORVIX_UNREGISTERED_TYPE_RECORD;
    behaviourType.className = "MonoBehaviour";
    behaviourType.persistentTypeID = 114;
    Reading withScript;
    Reading withoutScript;
    NamingScripts scripts;
    scripts.named = withScript.object;
    ScriptComponentServices* previous = SetScriptComponentServices(&scripts);
    const struct
    {
        const char* name;
        const Object* object;
        const char* described;
    } cases[] = {{"named", withScript.object, "probably Game.Player?"},
                 {"no name", withoutScript.object, "script unknown or not yet loaded"},
                 {"no object", nullptr, "script unknown or not yet loaded"}};
    for (const auto& c : cases)
    {
        EngineMessageCapture capture;
        ReportSerializationSizeMismatch(&behaviourType, 24, 20, c.object);
        EXPECT_EQ(capture.CountStartingWith(std::string("A script behaviour (") + c.described +
                                            ") has a different serialization layout when loading. (Read 20 bytes but "
                                            "expected 24 bytes)"),
                  1)
            << c.name;
    }
    SetScriptComponentServices(previous);
}

TEST_F(SerializedObjectFileTest, OldMonoBehaviourScriptExtraction)
{
    struct Case
    {
        const char* name;
        std::vector<LeafField> fields;
        bool found;
        int32_t fileIndex;
        size_t dataSize = 24;
    } cases[] = {
        {"after a fixed-size field",
         {{"PPtr<GameObject>", "m_GameObject", 12, 0}, {"PPtr<MonoScript>", "m_Script", 12, 0}},
         true,
         2},
        {"after an aligned byte",
         {{"UInt8", "m_Enabled", 1, kAlignBytesFlag}, {"PPtr<MonoScript>", "m_Script", 12, 0}},
         true,
         9},
        {"no m_Script", {{"PPtr<GameObject>", "m_GameObject", 12, 0}}, false, 0},
        {"variable-size field first", {{"string", "m_Name", -1, 0}, {"PPtr<MonoScript>", "m_Script", 12, 0}}, false, 0},
        // The next object's bytes follow; they are not this object's script.
        {"m_Script past the object's end",
         {{"PPtr<GameObject>", "m_GameObject", 12, 0}, {"PPtr<MonoScript>", "m_Script", 12, 0}},
         false,
         0,
         16},
    };
    for (int version : {9, 10})
    {
        for (const Case& c : cases)
        {
            TypeTree* tree = MakeTree("MonoBehaviour", c.fields);
            FixtureFile file;
            file.version = version;
            FixtureTypeEntry type;
            type.classID = 114;
            type.tree = tree;
            file.types.push_back(type);
            FixtureObjectEntry object;
            object.localIdentifier = 3;
            object.typeKey = 114;
            object.classID = 114;
            // The script reference at offset 12 (file 2, path 77) after 12 bytes.
            object.data.assign(24, 0);
            object.data[4] = 9;
            object.data[12] = 2;
            object.data[16] = 77;
            object.data.resize(c.dataSize);
            file.objects.push_back(object);
            FixtureTypeEntry otherType;
            otherType.classID = kFixtureAssetClassID;
            file.types.push_back(otherType);
            FixtureObjectEntry other;
            other.localIdentifier = 4;
            other.typeKey = kFixtureAssetClassID;
            other.classID = static_cast<int16_t>(kFixtureAssetClassID);
            other.data.assign(16, 0x55);
            file.objects.push_back(other);
            EngineMessageCapture capture;
            OpenedFixture opened(WriteSerializedFixture(file));
            EXPECT_EQ(opened.result, c.found ? 0 : -1) << c.name << " v" << version;
            EXPECT_EQ(capture.CountStartingWith("Script extraction failure"), c.found ? 0 : 1) << c.name;
            if (c.found && opened.result == 0)
            {
                ASSERT_EQ(opened.file->GetScriptTypes().size(), 1u);
                EXPECT_EQ(opened.file->GetScriptTypes()[0].fileIndex, c.fileIndex) << c.name;
                const StoredTypeEntry& entry =
                    opened.file->GetTypes()[static_cast<size_t>(opened.file->GetObjects()[0].typeIndex)];
                EXPECT_EQ(entry.scriptTypeIndex, 0);
            }
            DeleteFixtureTypeTree(tree);
        }
    }
}

TEST_F(SerializedObjectFileTest, RemapObsoleteTypes)
{
    FixtureFile file;
    file.version = 17;
    for (int16_t script : {-1, 0, 1, 2, 3})
    {
        FixtureTypeEntry type;
        type.classID = script < 0 ? 1046 : 114;
        type.scriptTypeIndex = script;
        type.typeHash[0] = 5;
        file.types.push_back(type);
    }
    file.scriptTypes = {{1, 12000}, {2, 12000}, {3, 12000}, {1, 11999}};
    FixtureExternal builtinGuid;
    builtinGuid.path = "elsewhere";
    builtinGuid.guid[2] = 14;
    FixtureExternal builtinPath;
    builtinPath.path = "library/orvix default resources";
    builtinPath.guid[0] = 1;
    FixtureExternal other;
    other.path = "Library/orvix default resources";
    other.guid[0] = 1;
    file.externals = {builtinGuid, builtinPath, other};
    for (int i = 0; i < 5; ++i)
    {
        FixtureObjectEntry object;
        object.localIdentifier = i + 1;
        object.typeKey = i;
        file.objects.push_back(object);
    }
    OpenedFixture opened(WriteSerializedFixture(file));
    ASSERT_EQ(opened.result, 0);
    const struct
    {
        const char* name;
        int32_t classID;
    } expected[] = {{"1046", 1055},
                    {"script 12000 of the zero-14 GUID", 218},
                    {"script 12000 of the built-in path", 218},
                    {"script 12000 of another path", 114},
                    {"script 11999", 114}};
    for (int i = 0; i < 5; ++i)
    {
        const TypeRecord* type = opened.file->GetTypeRecordOf(i + 1);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->persistentTypeID, expected[i].classID) << expected[i].name;
    }
    const struct
    {
        int32_t from;
        int32_t to;
    } records[] = {{243, 273},  {245, 272},   {241, 240},   {1011, 319},
                   {1012, 319}, {1052, 1055}, {1054, 1055}, {114, 114}};
    for (const auto& r : records)
        EXPECT_EQ(RemapObsoleteTypeRecord(GetOrCreateTypeForPersistentTypeID(r.from))->persistentTypeID, r.to)
            << r.from;
    EXPECT_EQ(RemapObsoleteTypeRecord(nullptr), nullptr);
}

TEST_F(SerializedObjectFileTest, FindOrAddTypeWithAnotherSourceClassAlwaysAppends)
{
    FixtureSource source;
    OpenedFixture opened(WriteSerializedFixture(MakeAssetFile(17, false, source.tree, source.Data(), {1})));
    ASSERT_EQ(opened.result, 0);
    const TypeRecord* asset = FixtureAsset::GetClassType();
    EXPECT_EQ(opened.file->FindOrAddType(asset, false, -1, -1), 0);
    const int32_t other = opened.file->FindOrAddType(FixtureWideAsset::GetClassType(), false, -1, -1);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(opened.file->FindOrAddType(asset, false, -1, other), 2);
}

TEST_F(SerializedObjectFileTest, ReadObjectPaths)
{
    FixtureSource source;
    const std::vector<uint8_t> data = source.Data();
    std::vector<uint8_t> padded = data;
    padded.insert(padded.end(), 4, 0);
    struct Case
    {
        const char* name;
        int32_t classID;
        bool trees;
        const std::vector<uint8_t>* bytes;
        bool converted;
        std::string message;
    } cases[] = {
        {"equal trees: plain", kFixtureAssetClassID, true, &data, false, ""},
        {"trees off: plain", kFixtureAssetClassID, false, &data, false, ""},
        {"differing trees: converting", kFixtureWideAssetClassID, true, &data, true, ""},
        {"short plain read", kFixtureAssetClassID, false, &padded, false,
         "Mismatched serialization in the builtin class 'FixtureAsset'. (Read " + std::to_string(data.size()) +
             " bytes but expected " + std::to_string(padded.size()) + " bytes)"},
        {"short converting read", kFixtureWideAssetClassID, true, &padded, true, ""},
    };
    for (const Case& c : cases)
    {
        FixtureFile file = MakeAssetFile(17, false, c.trees ? source.tree : nullptr, *c.bytes, {1});
        file.types[0].classID = c.classID;
        file.typeTreesEnabled = c.trees;
        file.engineVersion = GetPlayerEngineVersionString();
        OpenedFixture opened(WriteSerializedFixture(file));
        ASSERT_EQ(opened.result, 0) << c.name;
        Reading reading(FindTypeByPersistentTypeID(c.classID));
        EngineMessageCapture capture;
        opened.file->ReadObject(1, 1, false, &reading.stored, &reading.converted, *reading.object);
        EXPECT_EQ(reading.converted, c.converted) << c.name;
        EXPECT_EQ(reading.object->m_Value, 41) << c.name;
        EXPECT_EQ(reading.object->m_Scale, 2.5f) << c.name;
        EXPECT_FALSE(reading.object->IsPersistent());
        if (!c.message.empty())
        {
            EXPECT_EQ(capture.CountStartingWith(c.message), 1) << c.name;
        }
        else
        {
            EXPECT_EQ(capture.CountStartingWith("Mismatched serialization"), 0) << c.name;
        }
        EXPECT_EQ(reading.object->GetHideFlags(), 0u);
    }
}

TEST_F(SerializedObjectFileTest, AbsentIdentifierReadsNothing)
{
    FixtureSource source;
    OpenedFixture opened(WriteSerializedFixture(MakeAssetFile(17, false, source.tree, source.Data(), {1})));
    Reading reading;
    const TypeTree* marker = reinterpret_cast<const TypeTree*>(&reading);
    reading.stored = marker;
    reading.converted = true;
    opened.file->ReadObject(2, 1, true, &reading.stored, &reading.converted, *reading.object);
    EXPECT_EQ(reading.stored, marker);
    EXPECT_FALSE(reading.converted);
    EXPECT_EQ(reading.object->m_Value, 0);
}

TEST_F(SerializedObjectFileTest, BuiltinResourceObjectsGetHideFlags3F)
{
    FixtureSource source;
    OpenedFixture opened(WriteSerializedFixture(MakeAssetFile(17, false, source.tree, source.Data(), {1})),
                         kLoadingBuiltinResources);
    ASSERT_EQ(opened.result, 0);
    Reading reading;
    opened.file->ReadObject(1, 1, true, nullptr, nullptr, *reading.object);
    EXPECT_EQ(reading.object->GetHideFlags(), 0x3Fu);
}

TEST_F(SerializedObjectFileTest, BigEndianWithoutTreeIsReportedNotSkippedSilently)
{
    FixtureFile file = MakeAssetFile(17, true, nullptr, BigEndianAssetData("stored", 41, 2.5f, 0, 0), {1});
    file.typeTreesEnabled = false;
    file.engineVersion = GetPlayerEngineVersionString();
    OpenedFixture opened(WriteSerializedFixture(file));
    ASSERT_EQ(opened.result, 0);
    Reading reading;
    EngineMessageCapture capture;
    opened.file->ReadObject(1, 1, true, nullptr, nullptr, *reading.object);
    EXPECT_EQ(capture.CountStartingWith("Cannot read big-endian object 1 of \""), 1);
    EXPECT_EQ(reading.object->m_Value, 0);
}

TEST_F(SerializedObjectFileTest, TruncatedObjectDataGivesZeroedFieldsAndAMismatch)
{
    FixtureSource source;
    source.asset->m_Ref = PPtr<Object>(0);
    std::vector<uint8_t> data = source.Data();
    FixtureFile file = MakeAssetFile(17, false, nullptr, data, {1});
    file.typeTreesEnabled = false;
    file.engineVersion = GetPlayerEngineVersionString();
    // The stored size stops in the middle of m_Scale.
    file.objects[0].byteSizeOverride = 18;
    OpenedFixture opened(WriteSerializedFixture(file));
    ASSERT_EQ(opened.result, 0);
    Reading reading;
    reading.object->m_Scale = 7.0f;
    EngineMessageCapture capture;
    opened.file->ReadObject(1, 1, true, nullptr, nullptr, *reading.object);
    EXPECT_EQ(reading.object->m_Value, 41);
    EXPECT_EQ(reading.object->m_Scale, 0.0f) << "bytes past the object read as zeros";
    EXPECT_GE(capture.CountStartingWith("Mismatched serialization in the builtin class 'FixtureAsset'"), 1);
}
