// Nested serializable classes and structs, arrays and lists of them, and
// fixed-size buffers, over the real runtime and the scripts of
// Tests/Runtime/Mono/Managed/SerializationScripts.
#include <cstring>

#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/Serialization/TransferRegistries.h"
#include "Tests/Runtime/Mono/Serialization/Process/SerializationProcessWorld.h"

namespace
{
using orvix::test::SerializationProcessTest;
using Bytes = std::vector<uint8_t>;

// The stream as the visitors lay it out: values in native order, strings
// aligned to 4 after their bytes.
struct Stream
{
    Bytes bytes;
    Stream& Int(int32_t value) { return Raw(&value, 4); }
    Stream& Float(float value) { return Raw(&value, 4); }
    Stream& Long(int64_t value) { return Raw(&value, 8); }
    Stream& Byte(uint8_t value) { return Raw(&value, 1); }
    Stream& Short(uint16_t value) { return Raw(&value, 2); }
    Stream& Text(const char* text)
    {
        Int(static_cast<int32_t>(std::strlen(text)));
        Raw(text, std::strlen(text));
        return Align();
    }
    Stream& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    Stream& Raw(const void* data, size_t size)
    {
        const auto* start = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), start, start + size);
        return *this;
    }
};

class ManagedNestedClassProcessTest : public SerializationProcessTest
{
protected:
    template<class T> static T At(const uint8_t* address)
    {
        T value;
        std::memcpy(&value, address, sizeof value);
        return value;
    }
    template<class T> static void Put(uint8_t* address, const T& value) { std::memcpy(address, &value, sizeof value); }

    static ManagedObjectRef NewLeaf(int32_t value)
    {
        ManagedObjectRef leaf = NewManagedObjectWithConstructor(ScriptClass("Leaf"));
        Set<int32_t>(leaf, "value", value);
        return leaf;
    }

    // A stored layout of int fields only.
    static void IntFieldsTree(TypeTree& tree, std::initializer_list<const char*> names)
    {
        TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
        builder.BeginField("Base", "MonoBehaviour", nullptr, 0);
        for (const char* name : names)
        {
            int32_t value = 0;
            builder.Transfer(value, name);
        }
        builder.EndField();
    }

    static void SafeRead(ManagedObjectRef object, const TypeTree& tree, const Bytes& stored)
    {
        orvix::test::SafeReadManagedFields(object, tree, stored);
    }
};

void FillOuter(uint8_t* outer, int32_t before, int32_t a, float b, int32_t after, MonoClass* outerClass)
{
    MonoClass* innerClass = GetManagedFieldClass(GetManagedClassField(outerClass, "inner"));
    auto put = [](uint8_t* at, const void* value) { std::memcpy(at, value, 4); };
    put(outer + GetManagedFieldOffset(GetManagedClassField(outerClass, "before")) - 16, &before);
    uint8_t* inner = outer + GetManagedFieldOffset(GetManagedClassField(outerClass, "inner")) - 16;
    put(inner + GetManagedFieldOffset(GetManagedClassField(innerClass, "a")) - 16, &a);
    put(inner + GetManagedFieldOffset(GetManagedClassField(innerClass, "b")) - 16, &b);
    put(outer + GetManagedFieldOffset(GetManagedClassField(outerClass, "after")) - 16, &after);
}

TEST_F(ManagedNestedClassProcessTest, NestedStructsAreStoredInLineAtTheirOffsetsANullClassFieldAsADefaultObject)
{
    ManagedObjectRef script = NewScript("NestedFields");
    Set<int32_t>(script, "head", 1);
    Put<int32_t>(NestedAddress(script, {"outer", "before"}), 2);
    Put<int32_t>(NestedAddress(script, {"outer", "inner", "a"}), 3);
    Put<float>(NestedAddress(script, {"outer", "inner", "b"}), 4.5f);
    Put<int32_t>(NestedAddress(script, {"outer", "after"}), 5);
    Set<int32_t>(script, "tail", 6);
    ASSERT_EQ(Get<ManagedObjectRef>(script, "leaf"), nullptr);

    const Bytes written = Write(script);
    const Bytes expected = Stream().Int(1).Int(2).Int(3).Float(4.5f).Int(5).Int(7).Text("leaf").Int(6).bytes;
    EXPECT_EQ(written, expected);
    // Writing made the default object and left it in the field.
    ManagedObjectRef leaf = Get<ManagedObjectRef>(script, "leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(Get<int32_t>(leaf, "value"), 7);

    const Bytes stored = Stream().Int(10).Int(20).Int(30).Float(-1.25f).Int(50).Int(70).Text("read").Int(60).bytes;
    ManagedObjectRef copy = NewScript("NestedFields");
    ASSERT_TRUE(Read(copy, stored));
    EXPECT_EQ(Get<int32_t>(copy, "head"), 10);
    EXPECT_EQ(At<int32_t>(NestedAddress(copy, {"outer", "before"})), 20);
    EXPECT_EQ(At<int32_t>(NestedAddress(copy, {"outer", "inner", "a"})), 30);
    EXPECT_EQ(At<float>(NestedAddress(copy, {"outer", "inner", "b"})), -1.25f);
    EXPECT_EQ(At<int32_t>(NestedAddress(copy, {"outer", "after"})), 50);
    ManagedObjectRef readLeaf = Get<ManagedObjectRef>(copy, "leaf");
    ASSERT_NE(readLeaf, nullptr);
    EXPECT_EQ(Get<int32_t>(readLeaf, "value"), 70);
    EXPECT_EQ(GetString(readLeaf, "label"), "read");
    EXPECT_EQ(Get<int32_t>(copy, "tail"), 60);
    // The swapping reader takes the same layout with every value reversed.
    Bytes swapped = stored;
    for (size_t at : {0, 4, 8, 12, 16, 20, 32})
        std::reverse(swapped.begin() + static_cast<long>(at), swapped.begin() + static_cast<long>(at + 4));
    std::reverse(swapped.begin() + 24, swapped.begin() + 28);
    ManagedObjectRef swappedCopy = NewScript("NestedFields");
    ASSERT_TRUE(Read<SwappedBinaryReadTransfer>(swappedCopy, swapped));
    EXPECT_EQ(Write(swappedCopy), stored);
}

TEST_F(ManagedNestedClassProcessTest, ANestedFieldIsANodeTypedByItsClassHoldingItsFields)
{
    TypeTree tree;
    BuildTree(tree, ScriptClass("NestedFields"));
    struct Case
    {
        const char* path;
        const char* type;
    };
    for (const Case& c : {Case{"outer", "Outer"}, Case{"outer.before", "int"}, Case{"outer.inner", "Inner"},
                          Case{"outer.inner.a", "int"}, Case{"outer.inner.b", "float"}, Case{"outer.after", "int"},
                          Case{"leaf", "Leaf"}, Case{"leaf.value", "int"}, Case{"leaf.label", "string"},
                          Case{"tail", "int"}})
    {
        const TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.Type(), c.type) << c.path;
    }
    // The children follow their node in the declared order.
    const TypeTreeIterator outer = tree.Root().FindChildByPath("outer");
    EXPECT_STREQ(outer.FirstChild().Name(), "before");
    EXPECT_STREQ(outer.FirstChild().NextSibling().Name(), "inner");
}

TEST_F(ManagedNestedClassProcessTest, ASafeReadWithoutTheNestedFieldsLeavesTheirObjectAndValues)
{
    ManagedObjectRef script = NewScript("NestedFields");
    ManagedObjectRef leaf = NewLeaf(41);
    SetReference(script, "leaf", leaf);
    Put<int32_t>(NestedAddress(script, {"outer", "inner", "a"}), 9);

    TypeTree tree;
    IntFieldsTree(tree, {"head", "tail"});
    SafeRead(script, tree, Stream().Int(3).Int(4).bytes);
    EXPECT_EQ(Get<int32_t>(script, "head"), 3);
    EXPECT_EQ(Get<int32_t>(script, "tail"), 4);
    EXPECT_EQ(Get<ManagedObjectRef>(script, "leaf"), leaf);
    EXPECT_EQ(Get<int32_t>(leaf, "value"), 41);
    EXPECT_EQ(At<int32_t>(NestedAddress(script, {"outer", "inner", "a"})), 9);

    // What the class itself stores is read back whole.
    ManagedObjectRef source = NewScript("NestedFields");
    Put<int32_t>(NestedAddress(source, {"outer", "inner", "a"}), 12);
    SetReference(source, "leaf", NewLeaf(13));
    TypeTree own;
    BuildTree(own, ScriptClass("NestedFields"));
    const Bytes bytes = Write(source);
    ManagedObjectRef copy = NewScript("NestedFields");
    SafeRead(copy, own, bytes);
    EXPECT_EQ(At<int32_t>(NestedAddress(copy, {"outer", "inner", "a"})), 12);
    EXPECT_EQ(Get<int32_t>(Get<ManagedObjectRef>(copy, "leaf"), "value"), 13);
    EXPECT_EQ(Write(copy), bytes);
}

// Collections of nested classes: the element's fields in line, element
// after element, after the count; no alignment of the array's own.
class ManagedNestedCollectionProcessTest : public ManagedNestedClassProcessTest
{
protected:
    static Bytes CollectionStream(const Stream& structs, const Stream& leaves, const Stream& leafArray)
    {
        Stream stream;
        stream.Raw(structs.bytes.data(), structs.bytes.size());
        stream.Raw(leaves.bytes.data(), leaves.bytes.size());
        stream.Raw(leafArray.bytes.data(), leafArray.bytes.size());
        return stream.Int(0).Int(0).Int(99).bytes;
    }
    static int32_t OuterSize() { return GetMonoApi().mono_class_array_element_size(ScriptClass("Outer")); }
};

TEST_F(ManagedNestedCollectionProcessTest, StructElementsAreFilledInPlaceInTheKeptArray)
{
    ManagedObjectRef script = NewScript("NestedCollections");
    MonoClass* outer = ScriptClass("Outer");
    ScriptingArray* array = NewManagedArray(reinterpret_cast<ScriptingClass*>(outer), OuterSize(), 2);
    SetReference(script, "structs", array);
    const Bytes stored = CollectionStream(Stream().Int(2).Int(1).Int(2).Float(3).Int(4).Int(5).Int(6).Float(7).Int(8),
                                          Stream().Int(0), Stream().Int(0));
    ASSERT_TRUE(Read(script, stored));
    ASSERT_EQ(Get<ScriptingArray*>(script, "structs"), array);
    auto* data = reinterpret_cast<uint8_t*>(array) + 32;
    const int32_t size = OuterSize();
    MonoClass* innerClass = GetManagedFieldClass(GetManagedClassField(outer, "inner"));
    const int32_t innerOffset = static_cast<int32_t>(GetManagedFieldOffset(GetManagedClassField(outer, "inner"))) - 16;
    const int32_t bOffset = static_cast<int32_t>(GetManagedFieldOffset(GetManagedClassField(innerClass, "b"))) - 16;
    EXPECT_EQ(At<int32_t>(data), 1);
    EXPECT_EQ(At<float>(data + innerOffset + bOffset), 3.0f);
    EXPECT_EQ(At<int32_t>(data + size), 5);
    EXPECT_EQ(At<float>(data + size + innerOffset + bOffset), 7.0f);
    EXPECT_EQ(Get<int32_t>(script, "after"), 99);
    EXPECT_EQ(Write(script), stored);

    // Another count replaces the array.
    const Bytes one = CollectionStream(Stream().Int(1).Int(9).Int(9).Float(9).Int(9), Stream().Int(0), Stream().Int(0));
    ASSERT_TRUE(Read(script, one));
    ScriptingArray* replaced = Get<ScriptingArray*>(script, "structs");
    ASSERT_NE(replaced, array);
    EXPECT_EQ(GetManagedArrayLength(replaced), 1);
    EXPECT_EQ(At<int32_t>(reinterpret_cast<uint8_t*>(array) + 32), 1) << "the old array keeps its elements";
}

TEST_F(ManagedNestedCollectionProcessTest, AListOfEqualCountKeepsItsElementObjectsAnotherCountGetsNewOnes)
{
    ManagedCall make;
    make.InitForClassMethodByName(ScriptClass("MakeNested"), "Leaves");
    make.AddInt(2);
    ManagedObjectRef list = make.Invoke();
    ASSERT_NE(list, nullptr);
    ManagedObjectRef script = NewScript("NestedCollections");
    SetReference(script, "leaves", list);
    auto element = [](ManagedObjectRef holder, int32_t index) {
        auto* items = At<ScriptingArray*>(reinterpret_cast<uint8_t*>(Get<ManagedObjectRef>(holder, "leaves")) +
                                          GetManagedListLayout().itemsOffset);
        return At<ManagedObjectRef>(static_cast<uint8_t*>(ManagedArrayElementAddress(items, index, sizeof(void*))));
    };
    auto size = [](ManagedObjectRef holder) {
        return At<int32_t>(reinterpret_cast<uint8_t*>(Get<ManagedObjectRef>(holder, "leaves")) +
                           GetManagedListLayout().sizeOffset);
    };
    ManagedObjectRef first = element(script, 0);
    ManagedObjectRef second = element(script, 1);
    ASSERT_TRUE(Read(script, CollectionStream(Stream().Int(0), Stream().Int(2).Int(31).Text("a").Int(32).Text("b"),
                                              Stream().Int(0))));
    EXPECT_EQ(Get<ManagedObjectRef>(script, "leaves"), list);
    EXPECT_EQ(element(script, 0), first);
    EXPECT_EQ(element(script, 1), second);
    EXPECT_EQ(Get<int32_t>(first, "value"), 31);
    EXPECT_EQ(GetString(second, "label"), "b");

    ASSERT_TRUE(Read(script, CollectionStream(Stream().Int(0), Stream().Int(3).Int(1).Text("x").Int(2).Text("y").Int(3).Text("z"),
                                              Stream().Int(0))));
    EXPECT_EQ(size(script), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        ManagedObjectRef made = element(script, i);
        ASSERT_NE(made, nullptr) << i;
        EXPECT_NE(made, first);
        EXPECT_NE(made, second);
        EXPECT_EQ(Get<int32_t>(made, "value"), i + 1);
    }
    EXPECT_EQ(Get<int32_t>(first, "value"), 31) << "the old elements are left alone";
}

TEST_F(ManagedNestedCollectionProcessTest, NullElementsAreWrittenAsDefaultObjectsThatStayInTheArray)
{
    ManagedObjectRef script = NewScript("NestedCollections");
    MonoClass* leafClass = ScriptClass("Leaf");
    ScriptingArray* array = NewManagedArray(reinterpret_cast<ScriptingClass*>(leafClass), sizeof(void*), 2);
    ManagedObjectRef kept = NewLeaf(5);
    StoreManagedReference(ManagedArrayElementAddress(array, 1, sizeof(void*)), kept);
    SetReference(script, "leafArray", array);
    Set<int32_t>(script, "after", 99);
    const Bytes written = Write(script);
    EXPECT_EQ(written, CollectionStream(Stream().Int(0), Stream().Int(0), Stream().Int(2).Int(7).Text("leaf").Int(5).Text("leaf")));
    ManagedObjectRef made = At<ManagedObjectRef>(static_cast<uint8_t*>(ManagedArrayElementAddress(array, 0, sizeof(void*))));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Get<int32_t>(made, "value"), 7);
    EXPECT_EQ(At<ManagedObjectRef>(static_cast<uint8_t*>(ManagedArrayElementAddress(array, 1, sizeof(void*)))), kept);
}

TEST_F(ManagedNestedCollectionProcessTest, ANestedClassArrayIsTypedByItsElementClassWithDataOfThatName)
{
    TypeTree tree;
    BuildTree(tree, ScriptClass("NestedCollections"));
    struct Case
    {
        const char* path;
        const char* type;
    };
    for (const Case& c : {Case{"structs", "Outer"}, Case{"structs.Array", "Array"}, Case{"structs.Array.size", "int"},
                          Case{"structs.Array.data", "Outer"}, Case{"structs.Array.data.inner.b", "float"},
                          Case{"leaves", "Leaf"}, Case{"leaves.Array.data", "Leaf"},
                          Case{"leaves.Array.data.label", "string"}, Case{"leafArray.Array.data", "Leaf"}})
    {
        const TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.Type(), c.type) << c.path;
    }
    // No alignment after the array: the stored elements hold their own.
    EXPECT_EQ(tree.Root().FindChildByPath("structs").GetNode().m_MetaFlag & kAlignBytesFlag, 0u);
}

TEST_F(ManagedNestedCollectionProcessTest, ASafeReadFillsStoredElementsAndLeavesAnAbsentCollection)
{
    ManagedObjectRef source = NewScript("NestedCollections");
    MonoClass* outer = ScriptClass("Outer");
    ScriptingArray* structs = NewManagedArray(reinterpret_cast<ScriptingClass*>(outer), OuterSize(), 2);
    FillOuter(reinterpret_cast<uint8_t*>(structs) + 32 + OuterSize(), 1, 2, 3.5f, 4, outer);
    SetReference(source, "structs", structs);
    ScriptingArray* leaves = NewManagedArray(reinterpret_cast<ScriptingClass*>(ScriptClass("Leaf")), sizeof(void*), 1);
    StoreManagedReference(ManagedArrayElementAddress(leaves, 0, sizeof(void*)), NewLeaf(8));
    SetReference(source, "leafArray", leaves);
    TypeTree tree;
    BuildTree(tree, ScriptClass("NestedCollections"));
    const Bytes bytes = Write(source);

    ManagedObjectRef copy = NewScript("NestedCollections");
    SafeRead(copy, tree, bytes);
    EXPECT_EQ(Write(copy), bytes);
    ScriptingArray* readStructs = Get<ScriptingArray*>(copy, "structs");
    ASSERT_NE(readStructs, nullptr);
    EXPECT_EQ(GetManagedArrayLength(readStructs), 2);

    // Stored without the collections: the array and its elements are left.
    TypeTree small;
    IntFieldsTree(small, {"after"});
    ManagedObjectRef kept = At<ManagedObjectRef>(static_cast<uint8_t*>(ManagedArrayElementAddress(leaves, 0, sizeof(void*))));
    SafeRead(source, small, Stream().Int(1).bytes);
    EXPECT_EQ(Get<ScriptingArray*>(source, "leafArray"), leaves);
    EXPECT_EQ(Get<int32_t>(kept, "value"), 8);
}

TEST_F(ManagedNestedCollectionProcessTest, ACountNegativeOrBeyondTheBytesLeftIsRefusedTheArrayUntouched)
{
    for (int32_t count : {-1, 1 << 30})
    {
        ManagedObjectRef script = NewScript("NestedCollections");
        ScriptingArray* array = NewManagedArray(reinterpret_cast<ScriptingClass*>(ScriptClass("Outer")), OuterSize(), 3);
        SetReference(script, "structs", array);
        orvix::test::LogRecordCapture log;
        EXPECT_FALSE(Read(script, Stream().Int(count).Int(1).bytes)) << count;
        EXPECT_EQ(Get<ScriptingArray*>(script, "structs"), array) << count;
    }
}

// Fixed-size buffers are stored as arrays of their element type.
class ManagedFixedBufferProcessTest : public ManagedNestedClassProcessTest
{
protected:
    static uint8_t* Buffer(ManagedObjectRef script, const char* name) { return NestedAddress(script, {"buffers", name}); }
    static Bytes Ints(std::initializer_list<int32_t> values)
    {
        Stream stream;
        stream.Int(static_cast<int32_t>(values.size()));
        for (int32_t value : values)
            stream.Int(value);
        return stream.bytes;
    }
    // The stream of BufferFields with the two int buffers given and the
    // others empty.
    static Bytes Stored(const Bytes& wide, const Bytes& narrow, int32_t between, int32_t after)
    {
        Stream stream;
        stream.Raw(wide.data(), wide.size()).Raw(narrow.data(), narrow.size()).Int(between);
        stream.Int(0).Int(0).Int(0);
        return stream.Int(after).bytes;
    }
};

TEST_F(ManagedFixedBufferProcessTest, ReadsFillAtMostTheCapacityAndKeepTheRest)
{
    struct Case
    {
        const char* name;
        Bytes wide;
        Bytes narrow;
        std::vector<int32_t> wideAfter;
        std::vector<int32_t> narrowAfter;
    };
    const Case cases[] = {
        {"three into eight", Ints({1, 2, 3}), Ints({}), {1, 2, 3, -4, -5, -6, -7, -8}, {-1, -2, -3, -4}},
        {"six into four", Ints({}), Ints({10, 20, 30, 40, 50, 60}), {-1, -2, -3, -4, -5, -6, -7, -8}, {10, 20, 30, 40}},
    };
    for (const Case& c : cases)
    {
        ManagedObjectRef script = NewScript("BufferFields");
        for (int32_t i = 0; i < 8; ++i)
            Put<int32_t>(Buffer(script, "wide") + 4 * i, -(i + 1));
        for (int32_t i = 0; i < 4; ++i)
            Put<int32_t>(Buffer(script, "narrow") + 4 * i, -(i + 1));
        ASSERT_TRUE(Read(script, Stored(c.wide, c.narrow, 77, 88))) << c.name;
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(At<int32_t>(Buffer(script, "wide") + 4 * i), c.wideAfter[i]) << c.name << " " << i;
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(At<int32_t>(Buffer(script, "narrow") + 4 * i), c.narrowAfter[i]) << c.name << " " << i;
        // The dropped elements were consumed: the next fields are right.
        EXPECT_EQ(At<int32_t>(NestedAddress(script, {"buffers", "between"})), 77) << c.name;
        EXPECT_EQ(Get<int32_t>(script, "after"), 88) << c.name;
    }
}

TEST_F(ManagedFixedBufferProcessTest, WritesStoreTheFullCapacityBooleanAsByteAndReadBackUnchanged)
{
    ManagedObjectRef script = NewScript("BufferFields");
    for (int32_t i = 0; i < 8; ++i)
        Put<int32_t>(Buffer(script, "wide") + 4 * i, i * 11);
    Put<uint8_t>(Buffer(script, "flags") + 1, 1);
    Put<uint8_t>(Buffer(script, "octets") + 1, 1);
    Put<uint16_t>(Buffer(script, "letters") + 2, 'Z');
    Set<int32_t>(script, "after", 5);
    const Bytes written = Write(script);
    Stream expected;
    expected.Int(8);
    for (int32_t i = 0; i < 8; ++i)
        expected.Int(i * 11);
    expected.Int(4).Int(0).Int(0).Int(0).Int(0).Int(0);
    expected.Int(4).Byte(0).Byte(1).Byte(0).Byte(0);
    expected.Int(4).Byte(0).Byte(1).Byte(0).Byte(0);
    expected.Int(2).Short(0).Short('Z');
    expected.Int(5);
    EXPECT_EQ(written, expected.bytes);
    ManagedObjectRef copy = NewScript("BufferFields");
    ASSERT_TRUE(Read(copy, written));
    EXPECT_EQ(Write(copy), written);
}

TEST_F(ManagedFixedBufferProcessTest, ABufferIsDescribedAsAnArrayOfItsElementTypeWithTheBufferFlag)
{
    TypeTree tree;
    BuildTree(tree, ScriptClass("BufferFields"));
    struct Case
    {
        const char* field;
        const char* element;
        uint32_t elementFlags;
    };
    for (const Case& c : {Case{"wide", "int", 0}, Case{"flags", "UInt8", 0x100}, Case{"octets", "UInt8", 0},
                          Case{"letters", "UInt16", 0x2000000}})
    {
        const std::string path = std::string("buffers.") + c.field;
        const TypeTreeIterator node = tree.Root().FindChildByPath(path.c_str());
        ASSERT_FALSE(node.IsNull()) << path;
        EXPECT_STREQ(node.Type(), "vector") << path;
        EXPECT_EQ(node.GetNode().m_MetaFlag & (0x8000000u | c.elementFlags), 0x8000000u | c.elementFlags) << path;
        const TypeTreeIterator data = tree.Root().FindChildByPath((path + ".Array.data").c_str());
        ASSERT_FALSE(data.IsNull()) << path;
        EXPECT_STREQ(data.Type(), c.element) << path;
    }
}

TEST_F(ManagedFixedBufferProcessTest, ASafeReadCopiesStoredElementsAndLeavesAnAbsentBuffer)
{
    ManagedObjectRef source = NewScript("BufferFields");
    for (int32_t i = 0; i < 4; ++i)
        Put<int32_t>(Buffer(source, "narrow") + 4 * i, 40 + i);
    TypeTree tree;
    BuildTree(tree, ScriptClass("BufferFields"));
    const Bytes bytes = Write(source);
    ManagedObjectRef copy = NewScript("BufferFields");
    Put<int32_t>(Buffer(copy, "narrow"), 5);
    SafeRead(copy, tree, bytes);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(At<int32_t>(Buffer(copy, "narrow") + 4 * i), 40 + i);

    TypeTree small;
    IntFieldsTree(small, {"after"});
    SafeRead(copy, small, Stream().Int(3).bytes);
    EXPECT_EQ(At<int32_t>(Buffer(copy, "narrow")), 40);
    EXPECT_EQ(Get<int32_t>(copy, "after"), 3);
}
} // namespace
