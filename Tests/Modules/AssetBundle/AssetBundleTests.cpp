#include "Modules/AssetBundle/AssetBundle.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Tests/Modules/AssetBundle/AssetBundleTestWorld.h"

namespace orvix::test
{
namespace
{
// The stored layout written field by field, so a test can store what the
// bundle itself never writes (a repeated scene key, a stored flag of 5).
struct StoredBundle
{
    EngineString name;
    dynamic_array<PPtr<Object>> preload{kMemTest};
    dynamic_array<AssetBundleEntry> container{kMemTest};
    AssetInfo mainAsset;
    uint32_t runtimeCompatibility = 1;
    EngineString bundleName;
    dynamic_array<EngineString> dependencies{kMemTest};
    bool streamed = false;
    int32_t explicitLayout = 0;
    int32_t pathFlags = 3;
    struct Pair
    {
        EngineString first;
        EngineString second;
        static const char* GetTypeString() { return "pair"; }
        template<class V> void Transfer(V& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
    dynamic_array<Pair> sceneHashes{kMemTest};

    void Write(BinaryWriteTransfer& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(preload, "m_PreloadTable");
        transfer.Transfer(container, "m_Container");
        transfer.Transfer(mainAsset, "m_MainAsset");
        transfer.Transfer(runtimeCompatibility, "m_RuntimeCompatibility");
        transfer.Transfer(bundleName, "m_AssetBundleName");
        transfer.Transfer(dependencies, "m_Dependencies");
        transfer.Transfer(streamed, "m_IsStreamedSceneAssetBundle");
        transfer.Align();
        transfer.Transfer(explicitLayout, "m_ExplicitDataLayout");
        transfer.Transfer(pathFlags, "m_PathFlags");
        transfer.Transfer(sceneHashes, "m_SceneHashes");
    }
};

// Version 1: the container mapped paths to assets and nothing else was stored.
struct StoredVersion1Bundle
{
    struct Pair
    {
        EngineString first;
        PPtr<Object> second;
        static const char* GetTypeString() { return "pair"; }
        template<class V> void Transfer(V& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
    EngineString name;
    dynamic_array<Pair> container{kMemTest};
    PPtr<Object> mainAsset;

    template<class V> void Transfer(V& transfer)
    {
        transfer.Transfer(name, "m_Name");
        if constexpr (std::is_same_v<V, TypeTreeBuildTransfer>)
        {
            transfer.BeginField("m_Container", "map", nullptr, 0);
            transfer.BeginArray("Array", "Array", nullptr, 0);
            Pair element;
            transfer.Transfer(element, "data");
            transfer.EndArray();
            transfer.EndField();
        }
        else
        {
            transfer.Transfer(container, "m_Container");
        }
        transfer.Transfer(mainAsset, "m_MainAsset");
    }
};

constexpr uint32_t kInMemory = kTransferInMemory;

std::vector<uint8_t> WriteBundle(AssetBundle& bundle)
{
    return WriteObjectData(bundle, kInMemory);
}

void ReadBundle(AssetBundle& bundle, std::vector<uint8_t> bytes)
{
    dynamic_array<uint8_t> data(kMemTest);
    for (uint8_t b : bytes)
        data.push_back(b);
    MemoryCacheReader cache(data);
    BinaryReadTransfer transfer(kInMemory);
    transfer.GetCachedReader().InitRead(cache, 0, data.size());
    bundle.VirtualTransfer(transfer);
    transfer.GetCachedReader().End();
}

void SafeReadBundle(AssetBundle& bundle, const TypeTree& stored, std::vector<uint8_t> bytes)
{
    dynamic_array<uint8_t> data(kMemTest);
    for (uint8_t b : bytes)
        data.push_back(b);
    MemoryCacheReader cache(data);
    SafeReadTransfer transfer;
    transfer.Init(stored.Root(), 0, data.size(), kInMemory, kMemBaseObject).InitRead(cache, 0, data.size());
    transfer.BeginField("Base", "AssetBundle", nullptr, true);
    bundle.VirtualTransfer(transfer);
    transfer.EndField();
    transfer.GetCachedReader().End();
}

std::vector<uint8_t> WriteStored(StoredBundle& stored)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer writer(kInMemory);
    writer.GetCachedWriter().InitWrite(cache);
    stored.Write(writer);
    writer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Little-endian pieces of an expected stream.
struct Bytes
{
    std::vector<uint8_t> out;
    Bytes& I32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& I64(int64_t v)
    {
        for (int i = 0; i < 8; ++i)
            out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& Text(const std::string& text)
    {
        I32(static_cast<int32_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
        while (out.size() % 4 != 0)
            out.push_back(0);
        return *this;
    }
    Bytes& Info(int32_t index, int32_t size, int32_t id) { return I32(index).I32(size).I32(0).I64(id); }
};

void FillBundle(AssetBundle& bundle)
{
    bundle.SetName("bundle");
    AssetBundleWorldTest::SetPreloadTable(bundle, {-21, -23, -25});
    AssetBundleWorldTest::AddEntry(bundle, "assets/b.png", -23, 1, 2);
    AssetBundleWorldTest::AddEntry(bundle, "assets/a.png", -21, 0, 1);
    AssetBundleWorldTest::AddEntry(bundle, "assets/a.png", -25, 2, 1);
    bundle.m_MainAsset.preloadIndex = 0;
    bundle.m_MainAsset.preloadSize = 3;
    bundle.m_MainAsset.asset.SetInstanceID(-21);
    bundle.m_RuntimeCompatibility = 7;
    bundle.m_AssetBundleName.SetText("textures");
    SharedConstString dependency;
    dependency.SetText("shaders");
    bundle.m_Dependencies.push_back(dependency);
    bundle.m_IsStreamedSceneAssetBundle = true;
    bundle.m_ExplicitDataLayout = true;
    bundle.m_PathFlags = 1;
    bundle.m_SceneHashes.Insert("Assets/Forest.orvix", "9a0b");
    bundle.RebuildLookups();
}

void ExpectSameContents(const AssetBundle& read, const AssetBundle& written)
{
    EXPECT_STREQ(read.GetName(), written.GetName());
    ASSERT_EQ(read.m_PreloadTable.size(), written.m_PreloadTable.size());
    for (size_t i = 0; i < read.m_PreloadTable.size(); ++i)
        EXPECT_EQ(read.m_PreloadTable[i].GetInstanceID(), written.m_PreloadTable[i].GetInstanceID());
    EXPECT_EQ(KeysOf(read.GetAllEntries()), KeysOf(written.GetAllEntries()));
    for (size_t i = 0; i < read.m_Container.size(); ++i)
    {
        const AssetInfo& a = read.m_Container.GetEntries()[i].second;
        const AssetInfo& b = written.m_Container.GetEntries()[i].second;
        EXPECT_EQ(a.preloadIndex, b.preloadIndex);
        EXPECT_EQ(a.preloadSize, b.preloadSize);
        EXPECT_EQ(a.asset.GetInstanceID(), b.asset.GetInstanceID());
    }
    EXPECT_EQ(read.m_MainAsset.preloadSize, written.m_MainAsset.preloadSize);
    EXPECT_EQ(read.m_MainAsset.asset.GetInstanceID(), written.m_MainAsset.asset.GetInstanceID());
    EXPECT_EQ(read.m_RuntimeCompatibility, written.m_RuntimeCompatibility);
    EXPECT_STREQ(read.m_AssetBundleName.c_str(), written.m_AssetBundleName.c_str());
    ASSERT_EQ(read.m_Dependencies.size(), written.m_Dependencies.size());
    EXPECT_STREQ(read.m_Dependencies[0].c_str(), written.m_Dependencies[0].c_str());
    EXPECT_EQ(read.m_IsStreamedSceneAssetBundle, written.m_IsStreamedSceneAssetBundle);
    EXPECT_EQ(read.m_ExplicitDataLayout, written.m_ExplicitDataLayout);
    EXPECT_EQ(read.m_PathFlags, written.m_PathFlags);
    EngineString hash;
    EXPECT_TRUE(read.GetSceneHash("Assets/Forest.orvix", hash));
    EXPECT_STREQ(hash.c_str(), "9a0b");
}
} // namespace

class AssetBundleTest : public AssetBundleWorldTest
{
};

TEST_F(AssetBundleTest, ConstructedState)
{
    AssetBundle* bundle = NewBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->GetType()->persistentTypeID, 142);
    EXPECT_STREQ(bundle->GetType()->className, "AssetBundle");
    EXPECT_STREQ(bundle->GetType()->module, "Core");
    EXPECT_EQ(bundle->GetType()->base, NamedObject::GetClassType());
    EXPECT_EQ(bundle->GetHideFlags(), 61u);
    EXPECT_EQ(bundle->m_PathFlags, 3);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), 0);
    EXPECT_FALSE(bundle->m_ExplicitDataLayout);
    EXPECT_FALSE(bundle->m_IsStreamedSceneAssetBundle);
    EXPECT_TRUE(bundle->GetAllEntries().empty());
    EXPECT_EQ(bundle->GetArchiveReader(), nullptr);
    EXPECT_TRUE(bundle->IsExemptFromUnload()) << "the query after SetName answers true";
    EXPECT_STREQ(bundle->GetName(), "");
}

TEST_F(AssetBundleTest, WritesTheElevenFieldsInStoredOrderWithTwentyByteInfos)
{
    AssetBundle* bundle = NewBundle();
    bundle->SetName("b");
    SetPreloadTable(*bundle, {-31});
    AddEntry(*bundle, "k", -31, 0, 1);
    bundle->m_MainAsset.preloadSize = 1;
    bundle->m_MainAsset.asset.SetInstanceID(-31);
    bundle->m_AssetBundleName.SetText("n");
    SharedConstString dependency;
    dependency.SetText("d");
    bundle->m_Dependencies.push_back(dependency);
    bundle->m_IsStreamedSceneAssetBundle = true;
    bundle->m_ExplicitDataLayout = true;
    bundle->m_SceneHashes.Insert("s", "h");
    Bytes expected;
    expected.Text("b");                                    // m_Name
    expected.I32(1).I32(0).I64(-31);                       // m_PreloadTable
    expected.I32(1).Text("k").Info(0, 1, -31);             // m_Container
    expected.Info(0, 1, -31);                              // m_MainAsset
    expected.I32(1);                                       // m_RuntimeCompatibility
    expected.Text("n");                                    // m_AssetBundleName
    expected.I32(1).Text("d");                             // m_Dependencies
    expected.out.insert(expected.out.end(), {1, 0, 0, 0}); // m_IsStreamedSceneAssetBundle
    expected.I32(1);                                       // m_ExplicitDataLayout
    expected.I32(3);                                       // m_PathFlags
    expected.I32(1).Text("s").Text("h");                   // m_SceneHashes
    EXPECT_EQ(WriteBundle(*bundle), expected.out);
}

TEST_F(AssetBundleTest, BinaryFormRoundTrips)
{
    AssetBundle* written = NewBundle();
    FillBundle(*written);
    AssetBundle* read = NewBundle();
    ReadBundle(*read, WriteBundle(*written));
    ExpectSameContents(*read, *written);
    EXPECT_EQ(WriteBundle(*read), WriteBundle(*written)) << "the second write gives the same bytes";
    EXPECT_EQ(read->GetNameContainer().size(), 3u) << "the read rebuilt the tables";
}

TEST_F(AssetBundleTest, ConvertingReadOfTheCurrentLayoutRoundTrips)
{
    AssetBundle* written = NewBundle();
    FillBundle(*written);
    TypeTree* tree = BuildObjectTypeTree(*written);
    AssetBundle* read = NewBundle();
    SafeReadBundle(*read, *tree, WriteBundle(*written));
    ExpectSameContents(*read, *written);
    EXPECT_EQ(tree->Root().GetNode().m_Version, 3);
    DeleteFixtureTypeTree(tree);
}

TEST_F(AssetBundleTest, TypeTreeDeclaresTheStoredFieldsInOrder)
{
    AssetBundle* bundle = NewBundle();
    TypeTree* tree = BuildObjectTypeTree(*bundle);
    const char* const expected[][2] = {{"m_Name", "string"},
                                       {"m_PreloadTable", "vector"},
                                       {"m_Container", "map"},
                                       {"m_MainAsset", "AssetInfo"},
                                       {"m_RuntimeCompatibility", "unsigned int"},
                                       {"m_AssetBundleName", "string"},
                                       {"m_Dependencies", "vector"},
                                       {"m_IsStreamedSceneAssetBundle", "bool"},
                                       {"m_ExplicitDataLayout", "int"},
                                       {"m_PathFlags", "int"},
                                       {"m_SceneHashes", "map"}};
    TypeTreeIterator child = tree->Root().FirstChild();
    for (const auto& field : expected)
    {
        ASSERT_FALSE(child.IsNull()) << field[0];
        EXPECT_STREQ(child.Name(), field[0]);
        EXPECT_STREQ(child.Type(), field[1]);
        child = child.NextSibling();
    }
    EXPECT_TRUE(child.IsNull());
    // The container's value: three fields, the reference as file and path.
    const TypeTreeIterator pair =
        tree->Root().FirstChild().NextSibling().NextSibling().FirstChild().FirstChild().NextSibling();
    EXPECT_STREQ(pair.Type(), "pair");
    const TypeTreeIterator info = pair.FirstChild().NextSibling();
    EXPECT_STREQ(info.Type(), "AssetInfo");
    EXPECT_STREQ(info.FirstChild().Name(), "preloadIndex");
    EXPECT_STREQ(info.FirstChild().NextSibling().NextSibling().Type(), "PPtr<Object>");
    EXPECT_EQ(info.GetNode().m_ByteSize, 20);
    DeleteFixtureTypeTree(tree);
}

TEST_F(AssetBundleTest, StoredVersionOneReadsContainerAndMainAssetOnly)
{
    StoredVersion1Bundle stored;
    stored.name = "old";
    StoredVersion1Bundle::Pair pair;
    pair.first = "assets/a.png";
    pair.second.SetInstanceID(-41);
    stored.container.push_back(pair);
    pair.first = "assets/b.png";
    pair.second.SetInstanceID(-43);
    stored.container.push_back(pair);
    stored.mainAsset.SetInstanceID(-43);
    TypeTree tree(kMemTypeTree);
    {
        TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
        builder.BeginField("Base", "AssetBundle", nullptr, 0);
        builder.SetVersion(1);
        stored.Transfer(builder);
        builder.EndField();
    }
    dynamic_array<uint8_t> bytes(kMemTest);
    {
        MemoryCacheWriter cache(bytes);
        BinaryWriteTransfer writer(kInMemory);
        writer.GetCachedWriter().InitWrite(cache);
        stored.Transfer(writer);
        writer.GetCachedWriter().CompleteWriting();
    }
    AssetBundle* bundle = NewBundle();
    bundle->m_PathFlags = 0;
    SafeReadBundle(*bundle, tree, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_STREQ(bundle->GetName(), "old");
    EXPECT_EQ(KeysOf(bundle->GetAllEntries()), (std::vector<std::string>{"assets/a.png", "assets/b.png"}));
    for (const AssetBundleEntry& entry : bundle->GetAllEntries())
    {
        EXPECT_EQ(entry.second.preloadIndex, 0);
        EXPECT_EQ(entry.second.preloadSize, 0);
    }
    EXPECT_EQ(bundle->GetAllEntries().begin()->second.asset.GetInstanceID(), -41);
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), -43);
    EXPECT_EQ(bundle->m_MainAsset.preloadSize, 0);
    EXPECT_TRUE(bundle->m_PreloadTable.empty());
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 0u);
    EXPECT_EQ(bundle->m_PathFlags, 3);
    const AssetBundleEntryRange byName = bundle->FindAssetsByName("b");
    ASSERT_EQ(byName.size(), 1u) << "the lookups were rebuilt with flags 3";
    EXPECT_EQ(byName.begin()->second.asset.GetInstanceID(), -43);
}

TEST_F(AssetBundleTest, StoredVersionTwoLeavesTheCompatibilityMarkerZero)
{
    struct Case
    {
        int16_t storedVersion;
        uint32_t expected;
    } cases[] = {{2, 0u}, {3, 1u}};
    for (const Case& c : cases)
    {
        AssetBundle* written = NewBundle();
        FillBundle(*written);
        written->m_RuntimeCompatibility = 1;
        TypeTree* tree = BuildObjectTypeTree(*written);
        tree->GetNode(tree->Root()).m_Version = c.storedVersion;
        AssetBundle* read = NewBundle();
        SafeReadBundle(*read, *tree, WriteBundle(*written));
        EXPECT_EQ(read->m_RuntimeCompatibility, c.expected) << "version " << c.storedVersion;
        EXPECT_EQ(KeysOf(read->GetAllEntries()), KeysOf(written->GetAllEntries())) << "version " << c.storedVersion;
        DeleteFixtureTypeTree(tree);
    }
}

TEST_F(AssetBundleTest, RepeatedSceneKeyKeepsTheFirstValueAndStoredFlagsReadAsTrue)
{
    StoredBundle stored;
    stored.explicitLayout = 5;
    StoredBundle::Pair pair;
    pair.first = "Assets/Forest.orvix";
    pair.second = "first";
    stored.sceneHashes.push_back(pair);
    pair.second = "second";
    stored.sceneHashes.push_back(pair);
    pair.first = "Assets/Lake.orvix";
    pair.second = "lake";
    stored.sceneHashes.push_back(pair);
    const std::vector<uint8_t> bytes = WriteStored(stored);
    AssetBundle* prototype = NewBundle();
    TypeTree* tree = BuildObjectTypeTree(*prototype);
    for (bool converting : {false, true})
    {
        AssetBundle* bundle = NewBundle();
        bundle->m_SceneHashes.Insert("Assets/Stale.orvix", "old");
        if (converting)
            SafeReadBundle(*bundle, *tree, bytes);
        else
            ReadBundle(*bundle, bytes);
        EngineString value;
        EXPECT_TRUE(bundle->GetSceneHash("Assets/Forest.orvix", value)) << converting;
        EXPECT_STREQ(value.c_str(), "first") << converting;
        EXPECT_TRUE(bundle->GetSceneHash("Assets/Lake.orvix", value)) << converting;
        EXPECT_FALSE(bundle->GetSceneHash("Assets/Stale.orvix", value)) << "reading empties the map first";
        EXPECT_FALSE(bundle->GetSceneHash("assets/forest.orvix", value)) << "exact bytes only";
        EXPECT_EQ(bundle->m_SceneHashes.size(), 2u);
        EXPECT_TRUE(bundle->m_ExplicitDataLayout) << "any non-zero stored value";
    }
    DeleteFixtureTypeTree(tree);
}

TEST_F(AssetBundleTest, RemapPassesPreloadContainerAndMainAssetAndRebuilds)
{
    struct Shift : ReferenceRemapper
    {
        std::vector<int32_t> seen;
        int32_t Remap(int32_t id, TransferMetaFlags) override
        {
            seen.push_back(id);
            return id - 1000;
        }
    } shift;
    AssetBundle* bundle = NewBundle();
    SetPreloadTable(*bundle, {-1, -2});
    AddEntry(*bundle, "a", -3, 0, 2);
    bundle->m_MainAsset.asset.SetInstanceID(-4);
    bundle->RebuildLookups();
    PPtrRemapTransfer transfer(0, true);
    transfer.SetRemapper(&shift);
    bundle->VirtualTransfer(transfer);
    EXPECT_EQ(shift.seen, (std::vector<int32_t>{-1, -2, -3, -4}));
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), -1004);
    dynamic_array<InstanceID> preload(kMemTest);
    EXPECT_TRUE(bundle->GetPreloadDataForAsset(-1003, preload)) << "the lookups follow the remapped IDs";
    EXPECT_EQ(ToVector(preload), (std::vector<InstanceID>{-1001, -1002}));
}

// ---------------------------------------------------------------------------
// Name matching

struct NameCase
{
    const char* label;
    std::vector<const char*> keys;
    int32_t pathFlags;
    bool explicitLayout;
    const char* query;
    std::vector<std::string> found;
};

class AssetBundleNameTest : public AssetBundleWorldTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(AssetBundleNameTest, FindsByFullPathNameOrFileName)
{
    const NameCase& c = GetParam();
    AssetBundle* bundle = NewBundle();
    // Each key names its own asset; a found entry is told by its asset.
    std::map<InstanceID, std::string> keyOfAsset;
    InstanceID id = -100;
    for (const char* key : c.keys)
    {
        AddEntry(*bundle, key, id -= 2);
        keyOfAsset[id] = key;
    }
    bundle->m_PathFlags = c.pathFlags;
    bundle->m_ExplicitDataLayout = c.explicitLayout;
    bundle->RebuildLookups();
    std::vector<std::string> found;
    for (const AssetBundleEntry& entry : bundle->FindAssetsByName(c.query))
        found.push_back(keyOfAsset[entry.second.asset.GetInstanceID()]);
    EXPECT_EQ(found, c.found);
}

const std::vector<const char*> kRock = {"assets/textures/rock.png"};
const std::vector<std::string> kRockFound = {"assets/textures/rock.png"};

INSTANTIATE_TEST_SUITE_P(
    Cases, AssetBundleNameTest,
    ::testing::Values(
        NameCase{"full path lower-cased", kRock, 3, false, "Assets/Textures/Rock.png", kRockFound},
        NameCase{"backslashes", kRock, 3, false, "Assets\\Textures\\Rock.png", kRockFound},
        NameCase{"name without extension", kRock, 3, false, "rock", kRockFound},
        NameCase{"file name lower-cased", kRock, 3, false, "Rock.PNG", kRockFound},
        NameCase{"partial path", kRock, 3, false, "textures/rock", {}},
        NameCase{"partial path ending in a file name", kRock, 3, false, "textures/rock.png", {}},
        NameCase{"upper-case key never matches", {"Assets/Up.png"}, 3, false, "Assets/Up.png", {}},
        NameCase{"explicit: exact upper", {"Assets/A.png", "assets/a.png"}, 3, true, "Assets/A.png", {"Assets/A.png"}},
        NameCase{"explicit: exact lower", {"Assets/A.png", "assets/a.png"}, 3, true, "assets/a.png", {"assets/a.png"}},
        NameCase{"explicit: name", {"Assets/A.png", "assets/a.png"}, 3, true, "A", {"Assets/A.png"}},
        NameCase{"explicit: file name", {"Assets/A.png", "assets/a.png"}, 3, true, "a.png", {"assets/a.png"}},
        NameCase{"explicit: no folding", {"Assets/A.png"}, 3, true, "assets/a.png", {}},
        NameCase{"flags 0: full key", kRock, 0, false, "assets/textures/rock.png", kRockFound},
        NameCase{"flags 0: no name", kRock, 0, false, "rock", {}},
        NameCase{"flags 0: no file name", kRock, 0, false, "rock.png", {}},
        NameCase{"flags 1: name", kRock, 1, false, "rock", kRockFound},
        NameCase{"flags 1: no file name", kRock, 1, false, "rock.png", {}},
        NameCase{"flags 2: no name", kRock, 2, false, "rock", {}},
        NameCase{"flags 2: file name", kRock, 2, false, "rock.png", kRockFound},
        NameCase{"cut at the last dot", {"x/a.b.png"}, 3, false, "a.b", {"x/a.b.png"}},
        NameCase{"not at the first dot", {"x/a.b.png"}, 3, false, "a", {}},
        NameCase{"whole file name", {"x/a.b.png"}, 3, false, "a.b.png", {"x/a.b.png"}},
        NameCase{"name wins over file name", {"m/a.b", "n/a.b.c"}, 3, false, "a.b", {"n/a.b.c"}},
        NameCase{"equal keys in insertion order",
                 {"a/x.png", "b/x.png", "a/x.png"},
                 3,
                 false,
                 "x",
                 {"a/x.png", "a/x.png", "b/x.png"}},
        NameCase{"no match", kRock, 3, false, "stone", {}}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
        std::string name;
        for (const char* p = info.param.label; *p != 0; ++p)
            name += (std::isalnum(static_cast<unsigned char>(*p)) != 0) ? *p : '_';
        return name;
    });

TEST_F(AssetBundleTest, EqualKeysKeepInsertionOrderWithTheirAssets)
{
    AssetBundle* bundle = NewBundle();
    AddEntry(*bundle, "a/x.png", -2);
    AddEntry(*bundle, "b/x.png", -4);
    AddEntry(*bundle, "a/x.png", -6);
    bundle->RebuildLookups();
    std::vector<InstanceID> assets;
    for (const AssetBundleEntry& entry : bundle->FindAssetsByName("x"))
        assets.push_back(entry.second.asset.GetInstanceID());
    EXPECT_EQ(assets, (std::vector<InstanceID>{-2, -6, -4}));
}

TEST_F(AssetBundleTest, AssetNamesSkipRepeatsAndScenePathsListAll)
{
    struct Case
    {
        bool sceneBundle;
        std::vector<std::string> names;
        std::vector<std::string> scenes;
    } cases[] = {{false, {"a", "b"}, {}}, {true, {}, {"a", "a", "b"}}};
    for (const Case& c : cases)
    {
        AssetBundle* bundle = NewBundle();
        AddEntry(*bundle, "a", -2);
        AddEntry(*bundle, "b", -4);
        AddEntry(*bundle, "a", -6);
        bundle->m_IsStreamedSceneAssetBundle = c.sceneBundle;
        dynamic_array<EngineString> names(kMemTest);
        dynamic_array<EngineString> scenes(kMemTest);
        bundle->GetAllAssetNames(names);
        bundle->GetAllScenePaths(scenes);
        std::vector<std::string> gotNames;
        for (const EngineString& name : names)
            gotNames.push_back(name.c_str());
        std::vector<std::string> gotScenes;
        for (const EngineString& scene : scenes)
            gotScenes.push_back(scene.c_str());
        EXPECT_EQ(gotNames, c.names) << c.sceneBundle;
        EXPECT_EQ(gotScenes, c.scenes) << c.sceneBundle;
    }
}

// ---------------------------------------------------------------------------
// Preload runs

TEST_F(AssetBundleTest, PreloadDataUsesTheFirstKeyOfAnAsset)
{
    AssetBundle* bundle = NewBundle();
    SetPreloadTable(*bundle, {-10, -12, -14});
    AddEntry(*bundle, "b", -20, 1, 2);
    AddEntry(*bundle, "a", -20, 0, 1);
    bundle->RebuildLookups();
    dynamic_array<InstanceID> preload(kMemTest);
    EXPECT_TRUE(bundle->GetPreloadDataForAsset(-20, preload));
    EXPECT_EQ(ToVector(preload), (std::vector<InstanceID>{-10})) << "a comes first in container order";
    EXPECT_FALSE(bundle->GetPreloadDataForAsset(-22, preload));
    EXPECT_EQ(bundle->GetAssetLookup().GetCount(), 1u);
}

TEST_F(AssetBundleTest, PreloadRunsOutsideTheTableContributeOnlyTheirInsideEntries)
{
    struct Case
    {
        const char* label;
        int32_t index;
        int32_t size;
        std::vector<InstanceID> expected;
    } cases[] = {{"inside", 1, 2, {-12, -14}},
                 {"leaves the end", 2, 5, {-14}},
                 {"starts past the end", 5, 1, {}},
                 {"negative index", -1, 2, {}},
                 {"negative size", 1, -1, {}},
                 {"empty", 0, 0, {}},
                 {"huge size", 0, 0x7fffffff, {-10, -12, -14}}};
    for (const Case& c : cases)
    {
        AssetBundle* bundle = NewBundle();
        SetPreloadTable(*bundle, {-10, -12, -14});
        AddEntry(*bundle, "a", -20, c.index, c.size);
        bundle->m_MainAsset.preloadIndex = c.index;
        bundle->m_MainAsset.preloadSize = c.size;
        bundle->m_MainAsset.asset.SetInstanceID(-20);
        bundle->RebuildLookups();
        dynamic_array<InstanceID> preload(kMemTest);
        EXPECT_TRUE(bundle->GetPreloadDataForAsset(-20, preload)) << c.label;
        EXPECT_EQ(ToVector(preload), c.expected) << c.label;
        dynamic_array<InstanceID> mainPreload(kMemTest);
        EXPECT_EQ(bundle->GetMainAssetPreload(mainPreload), -20) << c.label;
        EXPECT_EQ(ToVector(mainPreload), c.expected) << c.label;
    }
}

TEST_F(AssetBundleTest, MainAssetPreloadOfNothingIsZero)
{
    AssetBundle* bundle = NewBundle();
    SetPreloadTable(*bundle, {-10});
    dynamic_array<InstanceID> preload(kMemTest);
    EXPECT_EQ(bundle->GetMainAssetPreload(preload), 0);
    EXPECT_TRUE(preload.empty());
    bundle->m_MainAsset.preloadSize = 1;
    EXPECT_EQ(bundle->GetMainAssetPreload(preload), 0) << "a run without main asset is still appended";
    EXPECT_EQ(ToVector(preload), (std::vector<InstanceID>{-10}));
}

TEST_F(AssetBundleTest, StoredTypesComeFromTheSerializedFileWithoutLoading)
{
    const std::string path = WriteObjects("assets", {{1, kBundleTestTextureClassID}, {2, kBundleTestMeshClassID}});
    const InstanceID texture = IDOf(path, 1);
    const InstanceID mesh = IDOf(path, 2);
    AssetBundle* bundle = NewBundle();
    AddEntry(*bundle, "t", texture);
    AddEntry(*bundle, "m", mesh);
    AddEntry(*bundle, "r", bundle->GetInstanceID());
    bundle->RebuildLookups();
    EXPECT_EQ(bundle->GetStoredTypeOfAsset(texture), BundleTestTexture::GetClassType());
    EXPECT_EQ(bundle->GetStoredTypeOfAsset(mesh), BundleTestMesh::GetClassType());
    EXPECT_EQ(bundle->GetStoredTypeOfAsset(bundle->GetInstanceID()), nullptr) << "not from a file";
    EXPECT_EQ(bundle->GetStoredTypeOfAsset(-999), nullptr) << "not in the container";
    EXPECT_EQ(FindInObjectRegistry(texture), nullptr) << "nothing was loaded";
}

TEST_F(AssetBundleTest, FindLoadedAssetOfTypeSkipsZeroAndOtherClasses)
{
    const std::string path = WriteObjects("assets", {{1, kBundleTestMeshClassID}, {2, kBundleTestTextureClassID, 9}});
    AssetBundle* bundle = NewBundle();
    AddEntry(*bundle, "a/x", 0);
    AddEntry(*bundle, "b/x", IDOf(path, 1));
    AddEntry(*bundle, "c/x", IDOf(path, 2));
    bundle->RebuildLookups();
    Object* found = bundle->FindLoadedAssetOfType("x", BundleTestTexture::GetClassType());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(static_cast<BundleTestTexture*>(found)->m_Value, 9);
    EXPECT_EQ(bundle->FindLoadedAssetOfType("y", BundleTestTexture::GetClassType()), nullptr);
}
} // namespace orvix::test
