#include "Runtime/Serialization/SafeReadTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "Runtime/Math/Vector3f.h"
#include "Runtime/Serialization/FieldRenameRegistry.h"
#include "Tests/Runtime/Serialization/SerializationTestSupport.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace orvix::test
{
namespace
{
// What an older program wrote: other order, an old field name, an int where
// a float is declared now.
struct StoredLayout
{
    float f = 1.5f;
    int32_t oldName = 7;
    int32_t ratio = 42;
    EngineString text{"hello"};
    dynamic_array<Vector3f> points{kMemTest};
    dynamic_array<EngineString> words{kMemTest};
    int32_t a = 11;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(f, "f");
        transfer.Transfer(oldName, "m_OldName");
        transfer.Transfer(ratio, "m_Ratio");
        transfer.Transfer(text, "s");
        transfer.Transfer(points, "points");
        transfer.Transfer(words, "words");
        transfer.Transfer(a, "a");
    }
};

struct CurrentLayout
{
    int32_t a = 0;
    EngineString text;
    int32_t newName = 0;
    float ratio = 0;
    float f = 0;
    dynamic_array<Vector3f> points{kMemTest};
    dynamic_array<EngineString> words{kMemTest};
    int32_t missing = -5;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(text, "s");
        transfer.Transfer(newName, "m_NewName");
        transfer.Transfer(ratio, "m_Ratio");
        transfer.Transfer(f, "f");
        transfer.Transfer(points, "points");
        transfer.Transfer(words, "words");
        transfer.Transfer(missing, "missing");
    }
};

bool IntToFloat(void* destination, SafeReadTransfer& transfer)
{
    int32_t value = 0;
    transfer.ReadStoredValue(value);
    *static_cast<float*>(destination) = static_cast<float>(value);
    return true;
}

StoredLayout MakeStored()
{
    StoredLayout stored;
    stored.points.push_back(Vector3f(1, 2, 3));
    stored.points.push_back(Vector3f(4, 5, 6));
    stored.points.push_back(Vector3f(7, 8, 9));
    stored.words.push_back(EngineString("first"));
    stored.words.push_back(EngineString("second word"));
    return stored;
}

class SafeReadTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSerializationRuntime();
        ClearConversions();
        RegisterConversion("int", "float", &IntToFloat);
        RegisterRenamedSerializedField("CurrentLayout", "m_OldName", "m_NewName");
    }
    void TearDown() override { ClearConversions(); }

    // Stores `stored` (big-endian when swap) with its tree and binds the reader.
    template<class S> void Store(S& stored, bool swap, const char* rootName = "Base")
    {
        TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
        builder.BeginField(rootName, "StoredLayout", nullptr, 0);
        stored.Transfer(builder);
        builder.EndField();
        const std::vector<uint8_t> written =
            swap ? WriteFields<S, SwappedBinaryWriteTransfer>(stored) : WriteFields<S>(stored);
        // Some bytes ahead of the object: positions are relative to its start.
        bytes.clear();
        for (int i = 0; i < 8; ++i)
            bytes.push_back(0xEE);
        for (uint8_t value : written)
            bytes.push_back(value);
    }
    CachedStreamReader& Bind(SafeReadTransfer& transfer, bool swap)
    {
        CachedStreamReader& reader =
            transfer.Init(tree.Root(), 8, bytes.size() - 8, swap ? uint32_t(kSwapEndianess) : 0u, kMemTest);
        reader.InitRead(*cache, 8, bytes.size() - 8);
        return reader;
    }
    void Read(CurrentLayout& current, bool swap)
    {
        SafeReadTransfer transfer;
        Bind(transfer, swap);
        ASSERT_EQ(transfer.BeginField("Base", "CurrentLayout", nullptr, true), kSafeReadFieldPresent);
        current.Transfer(transfer);
        transfer.EndField();
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    }

    TypeTree tree;
    dynamic_array<uint8_t> bytes{kMemTest};
    MemoryCacheReader* cache = nullptr;
};

TEST_F(SafeReadTransferTest, ReorderedRenamedRetypedAndSwappedDataIsRead)
{
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap);
        StoredLayout stored = MakeStored();
        Store(stored, swap);
        MemoryCacheReader reader(bytes);
        cache = &reader;
        CurrentLayout current;
        Read(current, swap);
        EXPECT_EQ(current.a, 11);
        EXPECT_STREQ(current.text.c_str(), "hello");
        EXPECT_EQ(current.newName, 7) << "found under its old name";
        EXPECT_EQ(current.ratio, 42.0f) << "converted from int";
        EXPECT_EQ(current.f, 1.5f);
        ASSERT_EQ(current.points.size(), 3u);
        EXPECT_EQ(current.points[2].x, 7.0f);
        EXPECT_EQ(current.points[1].z, 6.0f);
        ASSERT_EQ(current.words.size(), 2u);
        EXPECT_STREQ(current.words[1].c_str(), "second word");
        EXPECT_EQ(current.missing, -5) << "an absent field keeps its value";
        tree.Reset();
    }
}

TEST_F(SafeReadTransferTest, WithoutAConversionARetypedFieldKeepsItsValue)
{
    ClearConversions();
    StoredLayout stored = MakeStored();
    Store(stored, false);
    MemoryCacheReader reader(bytes);
    cache = &reader;
    CurrentLayout current;
    current.ratio = 0.25f;
    Read(current, false);
    EXPECT_EQ(current.ratio, 0.25f);
    EXPECT_EQ(current.a, 11);
}

TEST_F(SafeReadTransferTest, ARootOfAnotherNameIsReportedOnceAndStillRead)
{
    EngineMessageCapture capture;
    StoredLayout stored = MakeStored();
    Store(stored, false, "Root");
    MemoryCacheReader reader(bytes);
    cache = &reader;
    CurrentLayout current;
    Read(current, false);
    EXPECT_EQ(capture.CountStartingWith("name != m_OldBaseType.Name()"), 1);
    EXPECT_EQ(current.a, 11);
}

TEST_F(SafeReadTransferTest, FixedSizeElementsLieAtComputedPositions)
{
    StoredLayout stored = MakeStored();
    Store(stored, false);
    MemoryCacheReader reader(bytes);
    cache = &reader;
    SafeReadTransfer transfer;
    Bind(transfer, false);
    transfer.BeginField("Base", "CurrentLayout", nullptr, true);
    ASSERT_EQ(transfer.BeginField("points", "vector", nullptr, true), kSafeReadFieldPresent);
    int32_t count = 0;
    ASSERT_TRUE(transfer.BeginArray("Array", "Array", &count));
    EXPECT_EQ(count, 3);
    const uint64_t countPosition = transfer.GetCurrentBytePosition();
    ASSERT_EQ(transfer.BeginField("data", "Vector3f", nullptr, true), kSafeReadFieldFixedSize);
    const uint64_t first = transfer.GetCurrentBytePosition();
    EXPECT_EQ(first, countPosition + 4);
    transfer.EndField();
    transfer.SetArrayElementIndex(2);
    ASSERT_EQ(transfer.BeginField("data", "Vector3f", nullptr, true), kSafeReadFieldFixedSize);
    EXPECT_EQ(transfer.GetCurrentBytePosition(), first + 24);
    float x = 0;
    transfer.Transfer(x, "x");
    EXPECT_EQ(x, 7.0f);
    transfer.EndField();
    transfer.EndArray();
    transfer.EndField();
}

TEST_F(SafeReadTransferTest, VariableElementsAreSkippedFromTheLastVisitedOne)
{
    StoredLayout stored = MakeStored();
    Store(stored, false);
    MemoryCacheReader reader(bytes);
    cache = &reader;
    SafeReadTransfer transfer;
    Bind(transfer, false);
    transfer.BeginField("Base", "CurrentLayout", nullptr, true);
    transfer.BeginField("words", "vector", nullptr, true);
    int32_t count = 0;
    transfer.BeginArray("Array", "Array", &count);
    EXPECT_EQ(count, 2);
    EngineString first;
    EngineString second;
    transfer.Transfer(first, "data");
    transfer.Transfer(second, "data");
    EXPECT_STREQ(first.c_str(), "first");
    EXPECT_STREQ(second.c_str(), "second word");
    transfer.EndArray();
    transfer.EndField();
}

TEST_F(SafeReadTransferTest, AMissingFieldCostsAFullSearchAndLeavesTheCachedChild)
{
    StoredLayout stored = MakeStored();
    Store(stored, false);
    MemoryCacheReader reader(bytes);
    cache = &reader;
    SafeReadTransfer transfer;
    Bind(transfer, false);
    transfer.BeginField("Base", "CurrentLayout", nullptr, true);
    float f = 0;
    transfer.Transfer(f, "f");
    const TypeTreeIterator cached = transfer.GetCachedChild();
    EXPECT_STREQ(cached.Name(), "f");
    int32_t missing = 3;
    transfer.Transfer(missing, "not stored");
    EXPECT_EQ(missing, 3);
    EXPECT_TRUE(transfer.GetCachedChild() == cached);
    int32_t a = 0;
    transfer.Transfer(a, "a");
    EXPECT_EQ(a, 11);
    transfer.EndField();
}

TEST_F(SafeReadTransferTest, StoredVersionsAreComparedWithTheDeclaredOne)
{
    StoredLayout stored = MakeStored();
    Store(stored, false);
    tree.GetNode(1).m_Version = 1;
    tree.GetNode(0).m_Version = 2;
    MemoryCacheReader reader(bytes);
    cache = &reader;
    SafeReadTransfer transfer;
    Bind(transfer, false);
    transfer.BeginField("Base", "CurrentLayout", nullptr, true);
    EXPECT_TRUE(transfer.StoredVersionEquals(2));
    EXPECT_FALSE(transfer.StoredVersionIsCurrent());
    transfer.SetVersion(2);
    EXPECT_TRUE(transfer.StoredVersionIsCurrent());
    transfer.BeginField("f", "float", nullptr, false);
    EXPECT_TRUE(transfer.StoredVersionEquals(1));
    EXPECT_TRUE(transfer.StoredVersionAtMost(2));
    EXPECT_FALSE(transfer.StoredVersionAtMost(0));
    transfer.EndField();
    EXPECT_TRUE(transfer.DidReadLastProperty());
    transfer.EndField();
}

// Stored counts come from files: a corrupt one is refused before allocating.
TEST_F(SafeReadTransferTest, ACorruptCountIsReportedAndReadsAsEmpty)
{
    StoredLayout stored = MakeStored();
    Store(stored, false);
    // The count of "points" follows f, the old name, the ratio and "hello" padded.
    const size_t countAt = 8 + 4 + 4 + 4 + 12;
    ASSERT_EQ(bytes[countAt], 3);
    const uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(bytes.data() + countAt, &huge, 4);
    MemoryCacheReader reader(bytes);
    cache = &reader;
    EngineMessageCapture capture;
    CurrentLayout current;
    SafeReadTransfer transfer;
    Bind(transfer, false);
    transfer.BeginField("Base", "CurrentLayout", nullptr, true);
    current.Transfer(transfer);
    transfer.EndField();
    EXPECT_EQ(current.points.size(), 0u);
    EXPECT_EQ(current.points.capacity(), 0u);
    EXPECT_GE(capture.CountStartingWith("The file 'MemoryStream' is corrupted!"), 1);
}
struct NestedLists
{
    dynamic_array<EngineString> lists{kMemTest};
    template<class T> void Transfer(T& transfer) { transfer.Transfer(lists, "lists"); }
};

struct PointList
{
    dynamic_array<Vector3f> points{kMemTest};
    template<class T> void Transfer(T& transfer) { transfer.Transfer(points, "points"); }
};

struct IntList
{
    dynamic_array<int32_t> values{kMemTest};
    template<class T> void Transfer(T& transfer) { transfer.Transfer(values, "values"); }
};

template<class S> void ReadStored(S& current, TypeTree& tree, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    CachedStreamReader& reader = transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemTest);
    reader.InitRead(cache, 0, bytes.size());
    transfer.BeginField("Base", "Stored", nullptr, true);
    current.Transfer(transfer);
    transfer.EndField();
    reader.End();
}

void AppendWord(dynamic_array<uint8_t>& bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

void SetWords(dynamic_array<uint8_t>& bytes, std::initializer_list<uint32_t> words)
{
    bytes.clear();
    for (uint32_t word : words)
        AppendWord(bytes, word);
}

// Reads bytes into current through stored; answers the corruption reports.
template<class S> int ReadCountingCorruption(S& current, TypeTree& stored, dynamic_array<uint8_t>& bytes)
{
    EngineMessageCapture capture;
    ReadStored(current, stored, bytes);
    return capture.CountStartingWith("The file 'MemoryStream' is corrupted!");
}

// 8 KB: 2047 strings, each claiming as many characters as the object has
// bytes. Bounded by the whole object, every string would be allocated at
// full size (16 MB in all); bounded by the bytes left behind each count,
// the strings together stay within the object's size.
TEST_F(SafeReadTransferTest, NestedCountsAreBoundedByTheBytesLeftBehindThem)
{
    NestedLists shape;
    BuildTree(tree, shape, "Stored");
    bytes.clear();
    AppendWord(bytes, 2047);
    for (int i = 0; i < 2047; ++i)
        AppendWord(bytes, 8192);
    ASSERT_EQ(bytes.size(), 8192u);
    EngineMessageCapture capture;
    NestedLists current;
    ReadStored(current, tree, bytes);
    uint64_t allocated = 0;
    for (const EngineString& list : current.lists)
        allocated += list.size();
    EXPECT_LE(allocated, bytes.size());
    EXPECT_GE(capture.CountStartingWith("The file 'MemoryStream' is corrupted!"), 1);
}

TEST_F(SafeReadTransferTest, ACountIsBoundedByItsElementsSmallestStoredSize)
{
    PointList shape;
    BuildTree(tree, shape, "Stored");
    const struct
    {
        const char* name;
        uint32_t storedCount;
        uint32_t pointsStored;
        size_t read;
    } cases[] = {
        {"every point present", 3, 3, 3},
        {"one point more than the bytes hold", 4, 3, 0},
        {"more points than bytes / 12, fewer than bytes", 20, 3, 0},
        {"negative count", 0x80000000u, 3, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bytes.clear();
        AppendWord(bytes, c.storedCount);
        for (uint32_t i = 0; i < c.pointsStored * 3; ++i)
            AppendWord(bytes, 0x3F800000u);
        EngineMessageCapture capture;
        PointList current;
        ReadStored(current, tree, bytes);
        EXPECT_EQ(current.points.size(), c.read);
        EXPECT_EQ(capture.CountStartingWith("The file 'MemoryStream' is corrupted!"), c.read == 0 ? 1 : 0);
        if (c.read != 0)
        {
            EXPECT_EQ(current.points[c.read - 1].z, 1.0f);
        }
    }
}

TEST_F(SafeReadTransferTest, AnElementOfStoredFixedSizeZeroOrLessIsRefused)
{
    for (int32_t storedSize : {0, -2, -100})
    {
        SCOPED_TRACE(storedSize);
        TypeTree stored;
        IntList shape;
        BuildTree(stored, shape, "Stored");
        // Base / values / Array / data
        TypeTreeIterator element = stored.Root().FirstChild().FirstChild().FirstChild().NextSibling();
        ASSERT_FALSE(element.IsNull());
        ASSERT_STREQ(element.Name(), "data");
        stored.GetNode(element).m_ByteSize = storedSize;
        SetWords(bytes, {3u, 5u, 6u, 7u});
        IntList current;
        EXPECT_EQ(ReadCountingCorruption(current, stored, bytes), 1);
        EXPECT_EQ(current.values.size(), 0u);
    }
}

struct TextHolder
{
    EngineString text;
    template<class T> void Transfer(T& transfer) { transfer.Transfer(text, "text"); }
};

// Base / field / Array / size, data: the element moved below the count, so
// the stored array has a count and no element.
template<class S> void StoreWithoutElement(TypeTree& stored, S& shape)
{
    BuildTree(stored, shape, "Stored");
    TypeTreeIterator size = stored.Root().FirstChild().FirstChild().FirstChild();
    ASSERT_STREQ(size.Name(), "size");
    TypeTreeIterator element = size.NextSibling();
    ASSERT_STREQ(element.Name(), "data");
    stored.GetNode(element).m_Level = static_cast<uint8_t>(size.GetNode().m_Level + 1);
    ASSERT_TRUE(size.NextSibling().IsNull());
}

// Nothing stored can be counted: a nonzero count is corrupt and reads as
// empty instead of reserving (and walking) that many absent elements.
TEST_F(SafeReadTransferTest, AStoredCountWithoutAStoredElementIsRefused)
{
    {
        SCOPED_TRACE("string");
        TypeTree stored;
        TextHolder shape;
        StoreWithoutElement(stored, shape);
        // 5, then "hello" padded.
        SetWords(bytes, {5u, 0x6C6C6568u, 0x6Fu});
        TextHolder current;
        EXPECT_EQ(ReadCountingCorruption(current, stored, bytes), 1);
        EXPECT_EQ(current.text.size(), 0u);
    }
    {
        SCOPED_TRACE("array");
        TypeTree stored;
        IntList shape;
        StoreWithoutElement(stored, shape);
        SetWords(bytes, {3u, 5u, 6u, 7u});
        IntList current;
        EXPECT_EQ(ReadCountingCorruption(current, stored, bytes), 1);
        EXPECT_EQ(current.values.size(), 0u);
    }
}

struct SizedInner
{
    int32_t a = 0;
    static const char* GetTypeString() { return "SizedInner"; }
    template<class T> void Transfer(T& transfer) { transfer.Transfer(a, "a"); }
};

struct ListThenValue
{
    dynamic_array<SizedInner> list{kMemTest};
    int32_t after = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(list, "list");
        transfer.Transfer(after, "after");
    }
};

struct ValueOnly
{
    int32_t after = -1;
    template<class T> void Transfer(T& transfer) { transfer.Transfer(after, "after"); }
};

// Finding "after" skips the list. Its element's field claims -4 bytes:
// added, the walk would step back before the list and run on past any end.
// A size below zero takes no bytes, so the walk stops at the first element.
TEST_F(SafeReadTransferTest, ASkippedFieldOfNegativeStoredSizeNeverMovesTheWalkBack)
{
    ListThenValue shape;
    BuildTree(tree, shape, "Stored");
    // Base / list / Array / size, data / a
    TypeTreeIterator element = tree.Root().FirstChild().FirstChild().FirstChild().NextSibling();
    ASSERT_STREQ(element.Name(), "data");
    TypeTreeIterator field = element.FirstChild();
    ASSERT_STREQ(field.Name(), "a");
    tree.GetNode(element).m_ByteSize = -1;
    tree.GetNode(field).m_ByteSize = -4;
    SetWords(bytes, {3u, 0x11111111u, 0x11111111u, 0x11111111u, 0x22222222u});
    MemoryCacheReader reader(bytes);
    SafeReadTransfer transfer;
    CachedStreamReader& cached = transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemTest);
    cached.InitRead(reader, 0, bytes.size());
    ValueOnly current;
    transfer.BeginField("Base", "Stored", nullptr, true);
    current.Transfer(transfer);
    transfer.EndField();
    EXPECT_FALSE(cached.IsOutOfBounds());
    cached.End();
    EXPECT_EQ(current.after, 0x11111111);
}
} // namespace
} // namespace orvix::test
