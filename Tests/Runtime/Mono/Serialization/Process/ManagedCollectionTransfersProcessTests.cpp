// Arrays and lists of plain values: their stored form, and how reading keeps
// or replaces the managed arrays, over the real runtime.
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/Serialization/TransferRegistries.h"
#include "Tests/Runtime/Mono/Serialization/Process/SerializationProcessWorld.h"

namespace
{
using orvix::test::LogRecordCapture;
using orvix::test::SerializationProcessTest;
using Bytes = std::vector<uint8_t>;

Bytes IntBytes(std::initializer_list<int32_t> values)
{
    Bytes bytes;
    for (int32_t value : values)
    {
        uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    return bytes;
}

class ManagedCollectionTransfersProcessTest : public SerializationProcessTest
{
protected:
    // The Collections script with every collection empty but the one given.
    static Bytes StreamWithInts(std::initializer_list<int32_t> ints)
    {
        Bytes bytes = IntBytes({static_cast<int32_t>(ints.size())});
        const Bytes elements = IntBytes(ints);
        bytes.insert(bytes.end(), elements.begin(), elements.end());
        // intList, strings, stringList, vectors, floats, flags, shorts,
        // matrices, colors, properties: none.
        for (int i = 0; i < 10; ++i)
        {
            const Bytes none = IntBytes({0});
            bytes.insert(bytes.end(), none.begin(), none.end());
        }
        return bytes;
    }
    static ManagedObjectRef NewList(int32_t size, int32_t capacity)
    {
        ManagedCall call;
        call.InitForClassMethodByName(ScriptClass("Make"), "IntList");
        call.AddInt(size);
        call.AddInt(capacity);
        return call.Invoke();
    }
    static ScriptingArray* ListItems(ManagedObjectRef list)
    {
        ScriptingArray* items;
        std::memcpy(&items, reinterpret_cast<uint8_t*>(list) + GetManagedListLayout().itemsOffset, sizeof items);
        return items;
    }
    static int32_t ListSize(ManagedObjectRef list)
    {
        int32_t size;
        std::memcpy(&size, reinterpret_cast<uint8_t*>(list) + GetManagedListLayout().sizeOffset, sizeof size);
        return size;
    }
};

TEST_F(ManagedCollectionTransfersProcessTest, AnEqualCountKeepsTheArrayAnotherCountReplacesIt)
{
    ManagedObjectRef script = NewScript("Collections");
    ScriptingArray* original = NewIntArray({1, 2, 3});
    SetReference(script, "ints", original);
    ASSERT_TRUE(Read(script, StreamWithInts({7, 8, 9})));
    EXPECT_EQ(Get<ScriptingArray*>(script, "ints"), original);
    EXPECT_EQ(IntElements(original), (std::vector<int32_t>{7, 8, 9}));

    ASSERT_TRUE(Read(script, StreamWithInts({4, 5})));
    ScriptingArray* replaced = Get<ScriptingArray*>(script, "ints");
    EXPECT_NE(replaced, original);
    EXPECT_EQ(IntElements(replaced), (std::vector<int32_t>{4, 5}));
    // Another reference to the old array keeps the old elements.
    EXPECT_EQ(IntElements(original), (std::vector<int32_t>{7, 8, 9}));
}

TEST_F(ManagedCollectionTransfersProcessTest, ANullArrayReadWithCountZeroBecomesEmpty)
{
    ManagedObjectRef script = NewScript("Collections");
    ASSERT_EQ(Get<ScriptingArray*>(script, "ints"), nullptr);
    ASSERT_TRUE(Read(script, StreamWithInts({})));
    ScriptingArray* ints = Get<ScriptingArray*>(script, "ints");
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(GetManagedArrayLength(ints), 0);
    // The null list field gets a list of its own.
    ManagedObjectRef list = Get<ManagedObjectRef>(script, "intList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ListSize(list), 0);
}

TEST_F(ManagedCollectionTransfersProcessTest, AListOfEqualSizeKeepsItsItemsAnotherCountGetsExactCapacity)
{
    ManagedObjectRef script = NewScript("Collections");
    ManagedObjectRef list = NewList(2, 10);
    ASSERT_NE(list, nullptr);
    SetReference(script, "intList", list);
    ScriptingArray* items = ListItems(list);
    ASSERT_EQ(GetManagedArrayLength(items), 10);

    Bytes stored = IntBytes({0, 2, 50, 60});
    for (int i = 0; i < 9; ++i)
    {
        const Bytes none = IntBytes({0});
        stored.insert(stored.end(), none.begin(), none.end());
    }
    ASSERT_TRUE(Read(script, stored));
    EXPECT_EQ(Get<ManagedObjectRef>(script, "intList"), list);
    EXPECT_EQ(ListItems(list), items);
    EXPECT_EQ(ListSize(list), 2);
    EXPECT_EQ(IntElements(items, 2), (std::vector<int32_t>{50, 60}));

    stored = IntBytes({0, 3, 1, 2, 3});
    for (int i = 0; i < 9; ++i)
    {
        const Bytes none = IntBytes({0});
        stored.insert(stored.end(), none.begin(), none.end());
    }
    ASSERT_TRUE(Read(script, stored));
    EXPECT_EQ(ListSize(list), 3);
    EXPECT_EQ(GetManagedArrayLength(ListItems(list)), 3);
    EXPECT_EQ(IntElements(ListItems(list)), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(ManagedCollectionTransfersProcessTest, OnlyTheFirstSizeElementsOfAListAreWrittenANullCollectionAsZero)
{
    ManagedObjectRef script = NewScript("Collections");
    SetReference(script, "intList", NewList(3, 16));
    const Bytes bytes = Write(script);
    Bytes expected = IntBytes({0, 3, 100, 101, 102});
    for (int i = 0; i < 9; ++i)
    {
        const Bytes none = IntBytes({0});
        expected.insert(expected.end(), none.begin(), none.end());
    }
    EXPECT_EQ(bytes, expected);
}

TEST_F(ManagedCollectionTransfersProcessTest, CollectionsSurviveAWriteAndARead)
{
    ManagedObjectRef script = NewScript("Collections");
    SetReference(script, "ints", NewIntArray({-1, 0, 1 << 30}));
    ScriptingArray* strings = NewManagedArray(GetStandardManagedClasses().stringClass, 8, 3);
    StoreManagedReference(ManagedArrayElementAddress(strings, 0, 8), NewManagedStringInRuntime("one", 3));
    StoreManagedReference(ManagedArrayElementAddress(strings, 2, 8), NewManagedStringInRuntime("three", 5));
    SetReference(script, "strings", strings);
    ScriptingArray* shorts = NewManagedArray(GetStandardManagedClasses().int16Class, 2, 3);
    const int16_t shortValues[3] = {-2, 3, 4};
    std::memcpy(ManagedArrayElementAddress(shorts, 0, 2), shortValues, sizeof shortValues);
    SetReference(script, "shorts", shorts);
    ScriptingArray* matrices = NewManagedArray(GetCoreManagedClasses().matrix4x4, 64, 2);
    float matrixValues[32];
    for (int i = 0; i < 32; ++i)
        matrixValues[i] = static_cast<float>(i);
    std::memcpy(ManagedArrayElementAddress(matrices, 0, 64), matrixValues, sizeof matrixValues);
    SetReference(script, "matrices", matrices);
    ScriptingArray* properties = NewManagedArray(GetCoreManagedClasses().propertyName, 4, 2);
    const int32_t ids[2] = {11, -12};
    std::memcpy(ManagedArrayElementAddress(properties, 0, 4), ids, sizeof ids);
    SetReference(script, "properties", properties);

    const Bytes bytes = Write(script);
    ManagedObjectRef copy = NewScript("Collections");
    ASSERT_TRUE(Read(copy, bytes));
    EXPECT_EQ(IntElements(Get<ScriptingArray*>(copy, "ints")), (std::vector<int32_t>{-1, 0, 1 << 30}));
    ScriptingArray* readStrings = Get<ScriptingArray*>(copy, "strings");
    ASSERT_EQ(GetManagedArrayLength(readStrings), 3);
    const char* expected[3] = {"one", "", "three"};
    for (int i = 0; i < 3; ++i)
    {
        ManagedStringRef element;
        std::memcpy(&element, ManagedArrayElementAddress(readStrings, i, 8), 8);
        ASSERT_NE(element, nullptr) << i;
        EngineString text(kMemString);
        EngineStringFromManagedRef(text, element);
        EXPECT_STREQ(text.c_str(), expected[i]);
    }
    ScriptingArray* readShorts = Get<ScriptingArray*>(copy, "shorts");
    ASSERT_EQ(GetManagedArrayLength(readShorts), 3);
    EXPECT_EQ(std::memcmp(ManagedArrayElementAddress(readShorts, 0, 2), shortValues, sizeof shortValues), 0);
    ScriptingArray* readMatrices = Get<ScriptingArray*>(copy, "matrices");
    ASSERT_EQ(GetManagedArrayLength(readMatrices), 2);
    EXPECT_EQ(std::memcmp(ManagedArrayElementAddress(readMatrices, 0, 64), matrixValues, sizeof matrixValues), 0);
    ScriptingArray* readProperties = Get<ScriptingArray*>(copy, "properties");
    EXPECT_EQ(std::memcmp(ManagedArrayElementAddress(readProperties, 0, 4), ids, sizeof ids), 0);
    EXPECT_EQ(Write(copy), bytes);
    // The byte-swapped reader of data written in the other byte order.
    Bytes swapped;
    {
        // Every collection but ints written empty, ints holding 3 values.
        ManagedObjectRef small = NewScript("Collections");
        SetReference(small, "ints", NewIntArray({1, 2, 3}));
        const Bytes native = Write(small);
        for (size_t i = 0; i < native.size(); i += 4)
            for (int b = 3; b >= 0; --b)
                swapped.push_back(native[i + static_cast<size_t>(b)]);
    }
    ManagedObjectRef fromSwapped = NewScript("Collections");
    ASSERT_TRUE(Read<SwappedBinaryReadTransfer>(fromSwapped, swapped));
    EXPECT_EQ(IntElements(Get<ScriptingArray*>(fromSwapped, "ints")), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(ManagedCollectionTransfersProcessTest, AMatrixArrayIsStoredRowAfterRow)
{
    ManagedObjectRef script = NewScript("Collections");
    ScriptingArray* matrices = NewManagedArray(GetCoreManagedClasses().matrix4x4, 64, 1);
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = static_cast<float>(i);
    std::memcpy(ManagedArrayElementAddress(matrices, 0, 64), values, sizeof values);
    SetReference(script, "matrices", matrices);
    const Bytes bytes = Write(script);
    // ints, intList, strings, stringList, vectors, floats, flags, shorts: 8 empty counts.
    const size_t at = 8 * 4 + 4;
    float stored[16];
    std::memcpy(stored, bytes.data() + at, sizeof stored);
    const float expected[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(stored[i], expected[i]) << i;
}

TEST_F(ManagedCollectionTransfersProcessTest, AnElementCountBeyondTheBytesLeftIsRefusedTheArrayUntouched)
{
    for (int32_t count : {-1, 4, 0x40000000})
    {
        SCOPED_TRACE(count);
        ManagedObjectRef script = NewScript("Collections");
        ScriptingArray* original = NewIntArray({1, 2});
        SetReference(script, "ints", original);
        LogRecordCapture log;
        EXPECT_FALSE(Read(script, IntBytes({count, 7, 8})));
        EXPECT_EQ(Get<ScriptingArray*>(script, "ints"), original);
        EXPECT_EQ(IntElements(original), (std::vector<int32_t>{1, 2}));
        EXPECT_FALSE(log.Records().empty());
    }
}

TEST_F(ManagedCollectionTransfersProcessTest, TheTypeTreeOfACollectionIsAVectorOfData)
{
    TypeTree tree;
    BuildTree(tree, ScriptClass("Collections"));
    struct Case
    {
        const char* path;
        const char* type;
        int32_t byteSize;
        uint32_t flagsSet;
        uint32_t flagsClear;
    };
    const Case cases[] = {
        {"ints", "vector", -1, 0, 0x4000},
        {"ints.Array", "Array", -1, 0x4000, 0},
        {"ints.Array.size", "int", 4, 0, 0},
        {"ints.Array.data", "int", 4, 0, 0},
        {"intList.Array.data", "int", 4, 0, 0},
        {"strings.Array.data", "string", -1, 0, 0},
        {"strings.Array.data.Array.data", "char", 1, 0, 0},
        {"vectors.Array.data", "Vector3f", 12, 0x200000, 0},
        {"vectors.Array.data.y", "float", 4, 0x200000, 0},
        {"flags", "vector", -1, 0x100 | 0x4000, 0},
        {"flags.Array.data", "UInt8", 1, 0, 0x4000},
        {"shorts", "vector", -1, 0x4000, 0},
        {"shorts.Array.data", "SInt16", 2, 0, 0},
        {"matrices.Array.data.e33", "float", 4, 0, 0},
        {"colors.Array.data", "ColorRGBA", 4, 0, 0},
        {"properties.Array.data.id", "int", 4, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        ASSERT_FALSE(node.IsNull());
        EXPECT_STREQ(node.Type(), c.type);
        EXPECT_EQ(node.GetNode().m_ByteSize, c.byteSize);
        EXPECT_EQ(node.GetNode().m_MetaFlag & c.flagsSet, c.flagsSet);
        EXPECT_EQ(node.GetNode().m_MetaFlag & c.flagsClear, 0u);
    }
    EXPECT_TRUE(tree.Root().FindChildByPath("ints.Array").GetNode().m_IsArray != 0);
}

struct StoredCollections
{
    dynamic_array<int32_t> ints{kMemTempAlloc};
    dynamic_array<EngineString> strings{kMemTempAlloc};
    int32_t shorts = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(ints, "ints");
        transfer.Transfer(strings, "strings");
        // "shorts" stored as a plain int: no "Array" child.
        transfer.Transfer(shorts, "shorts");
    }
};

class ManagedCollectionSafeReadTest : public ManagedCollectionTransfersProcessTest
{
protected:
    template<class S> void SafeRead(ManagedObjectRef object, S& stored)
    {
        TypeTree tree;
        {
            TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
            builder.BeginField("Base", "MonoBehaviour", nullptr, 0);
            stored.Transfer(builder);
            builder.EndField();
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        {
            MemoryCacheWriter memory(bytes);
            BinaryWriteTransfer writer(0);
            writer.GetCachedWriter().InitWrite(memory);
            stored.Transfer(writer);
            writer.GetCachedWriter().CompleteWriting();
        }
        MemoryCacheReader memory(bytes);
        SafeReadTransfer transfer;
        transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc).InitRead(memory, 0, bytes.size());
        ASSERT_NE(transfer.BeginField("Base", "MonoBehaviour", nullptr, true), kSafeReadFieldAbsent);
        TransferManagedFields(transfer, object, GetManagedObjectMonoClass(object), nullptr);
        transfer.EndField();
        transfer.GetCachedReader().End();
    }
};

TEST_F(ManagedCollectionSafeReadTest, StoredArraysAreReadAbsentOnesLeftAndAFieldWithoutArrayEmpties)
{
    StoredCollections stored;
    stored.ints.push_back(5);
    stored.ints.push_back(6);
    stored.strings.push_back(EngineString("safe"));
    ManagedObjectRef script = NewScript("Collections");
    SetReference(script, "shorts", NewManagedArray(GetStandardManagedClasses().int16Class, 2, 4));
    SafeRead(script, stored);
    EXPECT_EQ(IntElements(Get<ScriptingArray*>(script, "ints")), (std::vector<int32_t>{5, 6}));
    ScriptingArray* strings = Get<ScriptingArray*>(script, "strings");
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(GetManagedArrayLength(strings), 1);
    ManagedStringRef first;
    std::memcpy(&first, ManagedArrayElementAddress(strings, 0, 8), 8);
    EngineString text(kMemString);
    EngineStringFromManagedRef(text, first);
    EXPECT_STREQ(text.c_str(), "safe");
    ScriptingArray* shorts = Get<ScriptingArray*>(script, "shorts");
    ASSERT_NE(shorts, nullptr);
    EXPECT_EQ(GetManagedArrayLength(shorts), 0);
    // Absent from the stored data: a null array stays null.
    EXPECT_EQ(Get<ScriptingArray*>(script, "floats"), nullptr);
    EXPECT_EQ(Get<ScriptingArray*>(script, "vectors"), nullptr);
}
} // namespace
