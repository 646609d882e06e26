#include "Modules/AssetBundle/AssetBundleManifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"
#include "Tests/Support/LogCapture.h"

using orvix::test::LogMessageRecorder;
using orvix::test::ObjectWorldTest;

namespace
{
class AssetBundleManifestTest : public ObjectWorldTest
{
protected:
    void RegisterMoreClasses() override { RegisterAssetBundleManifestClass(); }
};

std::vector<std::string> Strings(const EngineStringVector& names)
{
    std::vector<std::string> out;
    for (const EngineString& name : names)
        out.emplace_back(name.c_str(), name.size());
    return out;
}

Hash128 HashOfBytes(uint8_t first)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    Hash128 hash;
    hash.SetBytes(bytes);
    return hash;
}

struct Bundle
{
    int32_t index;
    const char* name;
    std::vector<int32_t> dependencies;
};

void Fill(AssetBundleManifest& manifest, const std::vector<Bundle>& bundles)
{
    for (const Bundle& bundle : bundles)
    {
        if (bundle.name != nullptr)
            manifest.SetAssetBundleName(bundle.index, bundle.name);
        manifest.SetAssetBundleInfo(bundle.index, HashOfBytes(static_cast<uint8_t>(bundle.index * 16)),
                                    bundle.dependencies.data(), bundle.dependencies.size());
    }
}

std::vector<uint8_t> WriteBinary(AssetBundleManifest& manifest)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    MemoryCacheWriter store(bytes);
    BinaryWriteTransfer writer(0);
    writer.GetCachedWriter().InitWrite(store);
    manifest.VirtualTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void ReadBinary(AssetBundleManifest& manifest, const std::vector<uint8_t>& data)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    for (uint8_t b : data)
        bytes.push_back(b);
    MemoryCacheReader cache(bytes);
    BinaryReadTransfer reader(0);
    reader.GetCachedReader().InitRead(cache, 0, bytes.size());
    manifest.VirtualTransfer(reader);
    reader.GetCachedReader().End();
}

void BuildTree(TypeTree& tree, AssetBundleManifest& manifest)
{
    TypeTreeBuildTransfer builder(tree, 0, &manifest, static_cast<int32_t>(sizeof manifest));
    builder.BeginField("Base", "AssetBundleManifest", &manifest, 0);
    manifest.VirtualTransfer(builder);
    builder.EndField();
}

void SafeRead(AssetBundleManifest& manifest, const TypeTree& tree, const std::vector<uint8_t>& data)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    for (uint8_t b : data)
        bytes.push_back(b);
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(cache, 0, bytes.size());
    transfer.BeginField("Base", "AssetBundleManifest", nullptr, true);
    manifest.VirtualTransfer(transfer);
    transfer.EndField();
}

// Little-endian helpers for the expected binary form.
struct Bytes
{
    std::vector<uint8_t> v;
    Bytes& I32(int32_t x)
    {
        for (int i = 0; i < 4; ++i)
            v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * i)));
        return *this;
    }
    Bytes& Text(const std::string& s)
    {
        I32(static_cast<int32_t>(s.size()));
        v.insert(v.end(), s.begin(), s.end());
        while (v.size() % 4 != 0)
            v.push_back(0);
        return *this;
    }
    Bytes& Hash(uint8_t first)
    {
        for (int i = 0; i < 16; ++i)
            v.push_back(static_cast<uint8_t>(first + i));
        return *this;
    }
};
} // namespace

TEST_F(AssetBundleManifestTest, TheClassIsRegisteredAndAFreshManifestIsHidden)
{
    const TypeRecord* type = FindTypeByPersistentTypeID(kAssetBundleManifestClassID);
    ASSERT_EQ(type, AssetBundleManifest::GetClassType());
    EXPECT_STREQ(type->className, "AssetBundleManifest");
    EXPECT_EQ(type->base, NamedObject::GetClassType());
    AssetBundleManifest manifest(kMemBaseObject, kObjectCreateNormal);
    EXPECT_EQ(manifest.GetHideFlags(), 61u);
}

TEST_F(AssetBundleManifestTest, NamesAreFoundLoweredWithForwardSlashes)
{
    AssetBundleManifest manifest(kMemBaseObject, kObjectCreateNormal);
    Fill(manifest, {{3, "textures/level1", {}}, {4, "Caps/Stored", {}}});
    const struct
    {
        const char* query;
        int32_t index;
    } cases[] = {
        {"textures/level1", 3},
        {"Textures/Level1", 3},
        {"textures\\level1", 3},
        {"TEXTURES\\LEVEL1", 3},
        {"textures/level", -1},
        {"textures/level1/", -1},
        {"", -1},
        // A stored name with capitals can never be found.
        {"Caps/Stored", -1},
        {"caps/stored", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(manifest.GetAssetBundleIndex(EngineString(c.query)), c.index);
    }
}

TEST_F(AssetBundleManifestTest, DependencyQueries)
{
    const struct
    {
        const char* name;
        std::vector<Bundle> bundles;
        const char* query;
        std::vector<std::string> direct;
        std::vector<std::string> all;
    } cases[] = {
        {"a->b->c and a->c", {{0, "a", {1, 2}}, {1, "b", {2}}, {2, "c", {}}}, "a", {"b", "c"}, {"b", "c"}},
        {"listed twice", {{0, "a", {1, 1}}, {1, "b", {}}}, "a", {"b", "b"}, {"b"}},
        {"cycle from a", {{0, "a", {1}}, {1, "b", {0}}}, "a", {"b"}, {"b"}},
        {"cycle from b", {{0, "a", {1}}, {1, "b", {0}}}, "b", {"a"}, {"a"}},
        {"sorted by name",
         {{0, "zeta", {}}, {5, "alpha", {}}, {7, "root", {0, 5}}},
         "root",
         {"alpha", "zeta"},
         {"alpha", "zeta"}},
        {"deep chain", {{0, "a", {1}}, {1, "b", {2}}, {2, "c", {3}}, {3, "d", {}}}, "a", {"b"}, {"b", "c", "d"}},
        // An index without an info ends the walk there.
        {"no info", {{0, "a", {9}}}, "a", {""}, {""}},
        {"unknown name", {{0, "a", {}}}, "nothing", {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AssetBundleManifest manifest(kMemBaseObject, kObjectCreateNormal);
        Fill(manifest, c.bundles);
        LogMessageRecorder recorder;
        EngineStringVector out;
        out.emplace_back("stale");
        manifest.GetDirectDependencies(EngineString(c.query), out);
        EXPECT_EQ(Strings(out), c.direct);
        out.emplace_back("stale");
        manifest.GetAllDependencies(EngineString(c.query), out);
        EXPECT_EQ(Strings(out), c.all);
        EXPECT_EQ(recorder.Messages().size(), 0u) << "dependency queries are silent";
    }
}

TEST_F(AssetBundleManifestTest, ListsSortByUnsignedBytes)
{
    AssetBundleManifest manifest(kMemBaseObject, kObjectCreateNormal);
    Fill(manifest, {{0, "zeta", {}}, {5, "alpha", {}}, {6, "ba", {}}, {7, "b", {}}, {8, "B", {}}, {9, "\xc3\xa9", {}}});
    EngineStringVector out;
    manifest.GetAllAssetBundles(out);
    EXPECT_EQ(Strings(out), (std::vector<std::string>{"B", "alpha", "b", "ba", "zeta", "\xc3\xa9"}));
    manifest.AddAssetBundleWithVariant(6);
    manifest.AddAssetBundleWithVariant(5);
    manifest.GetAllAssetBundlesWithVariant(out);
    EXPECT_EQ(Strings(out), (std::vector<std::string>{"alpha", "ba"}));
}

TEST_F(AssetBundleManifestTest, MissingIndicesGainEmptyEntries)
{
    AssetBundleManifest manifest(kMemBaseObject, kObjectCreateNormal);
    Fill(manifest, {{0, "a", {4}}});
    EngineStringVector out;
    manifest.GetAllAssetBundles(out);
    EXPECT_EQ(Strings(out), (std::vector<std::string>{"a"}));
    manifest.GetDirectDependencies(EngineString("a"), out);
    EXPECT_EQ(Strings(out), (std::vector<std::string>{""}));
    // From then on the name table holds index 4 with the empty name.
    manifest.GetAllAssetBundles(out);
    EXPECT_EQ(Strings(out), (std::vector<std::string>{"", "a"}));
    ASSERT_EQ(manifest.GetNameTable().size(), 2u);
    EXPECT_EQ(manifest.GetNameTable()[1].first, 4);

    // A variant without a name does the same; a named bundle without an info gains a default one.
    manifest.AddAssetBundleWithVariant(-2);
    manifest.GetAllAssetBundlesWithVariant(out);
    EXPECT_EQ(Strings(out), (std::vector<std::string>{""}));
    EXPECT_EQ(manifest.GetNameTable()[0].first, -2);
    manifest.SetAssetBundleName(8, "named");
    EXPECT_EQ(manifest.FindInfo(8), nullptr);
    EXPECT_EQ(manifest.GetAssetBundleHash(EngineString("named")), Hash128());
    ASSERT_NE(manifest.FindInfo(8), nullptr);
    EXPECT_TRUE(manifest.FindInfo(8)->AssetBundleDependencies.empty());
}

TEST_F(AssetBundleManifestTest, HashesAndTheUnknownNameWarning)
{
    AssetBundleManifest manifest(kMemBaseObject, kObjectCreateNormal);
    Fill(manifest, {{2, "maps/forest", {}}});
    LogMessageRecorder recorder;
    EXPECT_EQ(manifest.GetAssetBundleHash(EngineString("Maps\\Forest")), HashOfBytes(32));
    EXPECT_EQ(recorder.Messages().size(), 0u);
    EXPECT_EQ(manifest.GetAssetBundleHash(EngineString("Maps/Desert")), Hash128());
    EXPECT_EQ(
        recorder.CountContaining("AssetBundle with name \"Maps/Desert\" doesn't exist in the AssetBundleManifest."),
        1u);

    // An empty manifest: empty lists, the warning and the zero hash.
    AssetBundleManifest empty(kMemBaseObject, kObjectCreateNormal);
    EngineStringVector out;
    empty.GetAllAssetBundles(out);
    EXPECT_TRUE(out.empty());
    empty.GetAllAssetBundlesWithVariant(out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(empty.GetAssetBundleHash(EngineString("x")), Hash128());
    EXPECT_EQ(recorder.CountContaining("doesn't exist in the AssetBundleManifest."), 2u);
}

TEST_F(AssetBundleManifestTest, TheBinaryFormIsNamesVariantsThenInfos)
{
    AssetBundleManifest manifest(kMemBaseObject, kObjectCreateNormal);
    manifest.SetName("m");
    Fill(manifest, {{1, "abcde", {2, 1}}, {2, "b", {}}});
    manifest.AddAssetBundleWithVariant(2);
    Bytes expected;
    expected.Text("m");
    expected.I32(2).I32(1).Text("abcde").I32(2).Text("b");
    expected.I32(1).I32(2);
    expected.I32(2).I32(1).Hash(16).I32(2).I32(2).I32(1).I32(2).Hash(32).I32(0);
    const std::vector<uint8_t> written = WriteBinary(manifest);
    EXPECT_EQ(written, expected.v);

    AssetBundleManifest copy(kMemBaseObject, kObjectCreateNormal);
    Fill(copy, {{7, "surplus", {1}}, {8, "more", {}}, {9, "dropped", {}}});
    ReadBinary(copy, written);
    EXPECT_EQ(WriteBinary(copy), written);
    EXPECT_STREQ(copy.GetName(), "m");
    EXPECT_EQ(copy.GetAssetBundleHash(EngineString("abcde")), HashOfBytes(16));
}

TEST_F(AssetBundleManifestTest, ReadingKeepsTheStoredOrder)
{
    // Stored out of key order: kept as read, not sorted.
    Bytes stored;
    stored.Text("");
    stored.I32(2).I32(9).Text("nine").I32(3).Text("three");
    stored.I32(0);
    stored.I32(0);
    AssetBundleManifest manifest(kMemBaseObject, kObjectCreateNormal);
    ReadBinary(manifest, stored.v);
    ASSERT_EQ(manifest.GetNameTable().size(), 2u);
    EXPECT_EQ(manifest.GetNameTable()[0].first, 9);
    EXPECT_EQ(manifest.GetAssetBundleIndex(EngineString("three")), 3);
}

TEST_F(AssetBundleManifestTest, TheTypeTreeNamesMapsSetsAndTheHashBytes)
{
    AssetBundleManifest manifest(kMemBaseObject, kObjectCreateNormal);
    TypeTree tree;
    BuildTree(tree, manifest);
    const struct
    {
        const char* path;
        const char* type;
    } cases[] = {
        {"AssetBundleNames", "map"},
        {"AssetBundleNames.Array.data", "pair"},
        {"AssetBundleNames.Array.data.first", "int"},
        {"AssetBundleNames.Array.data.second", "string"},
        {"AssetBundlesWithVariant", "set"},
        {"AssetBundlesWithVariant.Array.data", "int"},
        {"AssetBundleInfos", "map"},
        {"AssetBundleInfos.Array.data.second", "AssetBundleInfo"},
        {"AssetBundleInfos.Array.data.second.AssetBundleHash", "Hash128"},
        {"AssetBundleInfos.Array.data.second.AssetBundleHash.bytes[0]", "UInt8"},
        {"AssetBundleInfos.Array.data.second.AssetBundleHash.bytes[15]", "UInt8"},
        {"AssetBundleInfos.Array.data.second.AssetBundleDependencies", "set"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        ASSERT_FALSE(node.IsNull());
        EXPECT_STREQ(node.Type(), c.type);
    }
    const TypeTreeIterator hash = tree.Root().FindChildByPath("AssetBundleInfos.Array.data.second.AssetBundleHash");
    EXPECT_EQ(hash.GetNode().m_ByteSize, 16);
    // Names first, as stored, although the info table is declared first.
    const TypeTreeIterator first = tree.Root().FindChildByPath("m_Name").NextSibling();
    ASSERT_FALSE(first.IsNull());
    EXPECT_STREQ(first.Name(), "AssetBundleNames");
}

TEST_F(AssetBundleManifestTest, TheSafeReaderMatchesTheBinaryReaderAndLeavesAbsentHashBytes)
{
    AssetBundleManifest source(kMemBaseObject, kObjectCreateNormal);
    Fill(source, {{1, "one", {2}}, {2, "two", {}}});
    source.AddAssetBundleWithVariant(1);
    const std::vector<uint8_t> written = WriteBinary(source);
    TypeTree tree;
    BuildTree(tree, source);

    AssetBundleManifest safe(kMemBaseObject, kObjectCreateNormal);
    SafeRead(safe, tree, written);
    EXPECT_EQ(WriteBinary(safe), written);
    EXPECT_EQ(safe.GetAssetBundleHash(EngineString("two")), HashOfBytes(32));
}

namespace
{
// A stored hash whose tree lacks "bytes[7]".
struct StoredHashWithoutByte7
{
    uint8_t bytes[16];
    static const char* GetTypeString() { return "Hash128"; }
    template<class V> void Transfer(V& transfer)
    {
        for (int i = 0; i < 16; ++i)
            if (i != 7)
                transfer.Transfer(bytes[i], kHash128FieldNames[i]);
    }
};

struct HashHolder
{
    StoredHashWithoutByte7 stored;
    template<class V> void Transfer(V& transfer) { transfer.Transfer(stored, "hash"); }
};

struct ReadHolder
{
    Hash128 hash;
    template<class V> void Transfer(V& transfer) { transfer.Transfer(hash, "hash"); }
};
} // namespace

TEST_F(AssetBundleManifestTest, Hash128ReadsAloneThroughBothReaders)
{
    // The binary form is the sixteen bytes in order, with no padding.
    ReadHolder written;
    written.hash = HashOfBytes(100);
    dynamic_array<uint8_t> bytes(kMemTest);
    {
        MemoryCacheWriter store(bytes);
        BinaryWriteTransfer writer(0);
        writer.GetCachedWriter().InitWrite(store);
        written.Transfer(writer);
        writer.GetCachedWriter().CompleteWriting();
    }
    ASSERT_EQ(bytes.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], 100 + i);

    HashHolder without;
    for (int i = 0; i < 16; ++i)
        without.stored.bytes[i] = static_cast<uint8_t>(200 + i);
    TypeTree tree;
    {
        TypeTreeBuildTransfer builder(tree, 0, &without, static_cast<int32_t>(sizeof without));
        builder.BeginField("Base", "Holder", &without, 0);
        without.Transfer(builder);
        builder.EndField();
    }
    dynamic_array<uint8_t> stored(kMemTest);
    {
        MemoryCacheWriter store(stored);
        BinaryWriteTransfer writer(0);
        writer.GetCachedWriter().InitWrite(store);
        without.Transfer(writer);
        writer.GetCachedWriter().CompleteWriting();
    }
    ReadHolder read;
    read.hash = HashOfBytes(0);
    MemoryCacheReader cache(stored);
    SafeReadTransfer transfer;
    transfer.Init(tree.Root(), 0, stored.size(), 0, kMemBaseObject).InitRead(cache, 0, stored.size());
    transfer.BeginField("Base", "Holder", nullptr, true);
    read.Transfer(transfer);
    transfer.EndField();
    uint8_t out[16];
    read.hash.GetBytes(out);
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i], i == 7 ? 7 : 200 + i);
    }
}
