// The stored bytes, type trees and safe reads of plain managed fields, over
// the real runtime and the scripts of Tests/Runtime/Mono/Managed/SerializationScripts.
#include <cmath>

#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Serialization/SerializedFile/FileCacheReader.h"
#include "Tests/Runtime/Mono/Serialization/Process/SerializationProcessWorld.h"

namespace
{
using orvix::test::LogRecordCapture;
using orvix::test::SerializationProcessTest;
using Bytes = std::vector<uint8_t>;

Bytes Slice(const Bytes& bytes, size_t from, size_t count)
{
    return Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count));
}

Bytes FloatBytes(std::initializer_list<float> values)
{
    Bytes bytes;
    for (float value : values)
    {
        uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    return bytes;
}

// A stored layout written by the engine's own visitors: its tree and bytes.
struct StoredVector4
{
    float x = 0, y = 0, z = 0, w = 0;
    static const char* GetTypeString() { return "Vector4f"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};
struct StoredVector2
{
    float x = 0, y = 0;
    static const char* GetTypeString() { return "Vector2f"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};
struct StoredMask
{
    uint32_t bits = 0;
    int16_t version = 2;
    static const char* GetTypeString() { return "BitField"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(bits, "m_Bits");
    }
};

struct StoredMaskField
{
    StoredMask mask;
    template<class T> void Transfer(T& transfer) { transfer.Transfer(mask, "mask"); }
};
template<class V> struct StoredPosition
{
    V position;
    template<class T> void Transfer(T& transfer) { transfer.Transfer(position, "position"); }
};
struct StoredTextAsInt
{
    int32_t text = 5;
    int32_t intValue = 12;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(text, "text");
        transfer.Transfer(intValue, "intValue");
    }
};
struct StoredNothing
{
    template<class T> void Transfer(T&) {}
};

class ManagedFieldTransfersProcessTest : public SerializationProcessTest
{
protected:
    // Stores what the functor transfers under the root "Base" and reads it
    // into the object with the safe reader.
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

TEST_F(ManagedFieldTransfersProcessTest, ValuesAreWrittenInTheirStoredForms)
{
    ManagedObjectRef values = NewScript("Values");
    ASSERT_NE(values, nullptr);
    Set<uint8_t>(values, "flag", 2);
    Set<uint16_t>(values, "letter", 'A');
    SetString(values, "text", "abc");
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i);
    std::memcpy(FieldAddress(values, "matrix"), matrix, sizeof matrix);
    Set<float>(values, "single", 1.5f);
    const uint8_t color[4] = {1, 2, 3, 4};
    std::memcpy(FieldAddress(values, "color32"), color, 4);
    const Bytes bytes = Write(values);
    ASSERT_GE(bytes.size(), 88u);
    struct Case
    {
        const char* what;
        size_t at;
        Bytes expected;
    };
    const Case cases[] = {
        {"bool, 3 pad bytes, the stored 2 kept", 0, {2, 0, 0, 0}},
        {"char, 2 pad bytes", 4, {0x41, 0, 0, 0}},
        {"string: count, bytes, pad", 8, {3, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"matrix row after row", 16, FloatBytes({0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15})},
        {"float", 80, FloatBytes({1.5f})},
        {"colour word", 84, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Slice(bytes, c.at, c.expected.size()), c.expected) << c.what;
}

TEST_F(ManagedFieldTransfersProcessTest, NullEmptyAndNulCutStringsAreWrittenAndReadBack)
{
    struct Case
    {
        const char* managed;
        Bytes written;
    };
    const Case cases[] = {
        {nullptr, {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        ManagedObjectRef values = NewScript("Values");
        SetString(values, "text", c.managed);
        EXPECT_EQ(Slice(Write(values), 8, 4), c.written);
    }
    // A managed string with an embedded NUL is written cut at it.
    ManagedObjectRef cut = NewScript("Values");
    const uint16_t withNul[] = {'a', 'b', 0, 'c', 0};
    SetReference(cut, "text", NewManagedStringUTF16(withNul));
    EXPECT_EQ(Slice(Write(cut), 8, 8), (Bytes{2, 0, 0, 0, 'a', 'b', 0, 0}));
}

TEST_F(ManagedFieldTransfersProcessTest, EveryValueSurvivesAWriteAndARead)
{
    ManagedObjectRef values = NewScript("Values");
    MonoClass* klass = GetManagedObjectMonoClass(values);
    // Every byte of every field but the string reference gets a distinct value.
    dynamic_array<MonoClassField*> fields(kMemTempAlloc);
    ListManagedFields(klass, fields);
    auto* raw = reinterpret_cast<uint8_t*>(values);
    auto fieldSize = [](MonoClassField* field) {
        MonoClass* type = GetManagedFieldClass(field);
        return IsManagedValueType(type) ? GetManagedClassInstanceSize(type) - 16 : 8;
    };
    for (MonoClassField* field : fields)
    {
        if (std::string(GetManagedFieldName(field)) == "text")
            continue;
        const uint32_t offset = GetManagedFieldOffset(field);
        for (int32_t i = 0; i < fieldSize(field); ++i)
            raw[offset + i] = static_cast<uint8_t>(offset * 7 + i * 3 + 1);
    }
    SetString(values, "text", "a string beyond the inline storage");
    const Bytes bytes = Write(values);
    ManagedObjectRef copy = NewScript("Values");
    ASSERT_TRUE(Read(copy, bytes));
    const auto* copied = reinterpret_cast<const uint8_t*>(copy);
    for (MonoClassField* field : fields)
    {
        if (std::string(GetManagedFieldName(field)) == "text")
            continue;
        const uint32_t offset = GetManagedFieldOffset(field);
        EXPECT_EQ(std::memcmp(copied + offset, raw + offset, static_cast<size_t>(fieldSize(field))), 0)
            << GetManagedFieldName(field);
    }
    EXPECT_EQ(GetString(copy, "text"), "a string beyond the inline storage");
    EXPECT_EQ(Write(copy), bytes);
}

TEST_F(ManagedFieldTransfersProcessTest, TheCachedAndTheTemporaryListsStoreTheSameBytes)
{
    MonoScriptCache* record = CreateMonoScriptCache(ScriptClass("Values"), nullptr, 0);
    ManagedObjectRef values = NewScript("Values");
    Set<int32_t>(values, "intValue", 77);
    SetString(values, "text", "x");
    EXPECT_EQ(Write(values, record), Write(values));
    EXPECT_NE(record->m_CommandCache, nullptr);
    MonoScriptCache::Release(record);
}

TEST_F(ManagedFieldTransfersProcessTest, TheSwappingReaderReversesEveryValueButTheColourWord)
{
    struct Case
    {
        Bytes stored;
        uint32_t singleBits;
        bool swapped;
    };
    const Bytes tail = {1, 2, 3, 4};
    const Case cases[] = {
        {{0x00, 0x00, 0x80, 0x3F}, 0x0000803Fu, true},
        {{0x3F, 0x80, 0x00, 0x00}, 0x3F800000u, true},
        {{0x00, 0x00, 0x80, 0x3F}, 0x3F800000u, false},
    };
    for (const Case& c : cases)
    {
        Bytes stored = c.stored;
        stored.insert(stored.end(), tail.begin(), tail.end());
        const Bytes half = c.swapped ? Bytes{0, 5, 0, 0} : Bytes{5, 0, 0, 0};
        const Bytes wide = c.swapped ? Bytes{0, 0, 0, 0, 0, 0, 0, 1} : Bytes{1, 0, 0, 0, 0, 0, 0, 0};
        const Bytes count = c.swapped ? Bytes{0, 0, 0, 2} : Bytes{2, 0, 0, 0};
        stored.insert(stored.end(), half.begin(), half.end());
        stored.insert(stored.end(), wide.begin(), wide.end());
        stored.insert(stored.end(), count.begin(), count.end());
        stored.insert(stored.end(), {'h', 'i', 0, 0});
        ManagedObjectRef probe = NewScript("SwapProbe");
        const bool ok = c.swapped ? Read<SwappedBinaryReadTransfer>(probe, stored) : Read(probe, stored);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Get<uint32_t>(probe, "single"), c.singleBits);
        EXPECT_EQ(Slice(Bytes(FieldAddress(probe, "color"), FieldAddress(probe, "color") + 4), 0, 4), tail);
        EXPECT_EQ(Get<int16_t>(probe, "half"), 5);
        EXPECT_EQ(Get<int64_t>(probe, "wide"), 1);
        EXPECT_EQ(GetString(probe, "text"), "hi");
    }
    float small;
    const uint32_t smallBits = 0x0000803Fu;
    std::memcpy(&small, &smallBits, 4);
    EXPECT_NEAR(small, 4.6e-41f, 0.01e-41f);
}

TEST_F(ManagedFieldTransfersProcessTest, AStoredNulCutsTheReadString)
{
    ManagedObjectRef probe = NewScript("SwapProbe");
    const Bytes stored = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 'b', 0};
    ASSERT_TRUE(Read(probe, stored));
    EXPECT_EQ(GetString(probe, "text"), "a");
}

TEST_F(ManagedFieldTransfersProcessTest, ATruncatedStreamReadsZerosAndReportsTheFile)
{
    ManagedObjectRef probe = NewScript("SwapProbe");
    Set<float>(probe, "single", 3.0f);
    Set<int16_t>(probe, "half", 9);
    SetString(probe, "text", "kept");
    LogRecordCapture log;
    EXPECT_FALSE(Read(probe, Bytes{0, 0, 0x80, 0x3F, 1, 2}));
    EXPECT_EQ(Get<float>(probe, "single"), 1.0f);
    // The colour word runs past the end: zeros, not the two bytes left.
    EXPECT_EQ(Get<uint32_t>(probe, "color"), 0u);
    // The string count could not be read: the string is left alone.
    EXPECT_EQ(GetString(probe, "text"), "kept");
    EXPECT_FALSE(log.Records().empty());
}

TEST_F(ManagedFieldTransfersProcessTest, AStringCountBeyondTheBytesLeftIsRefusedBeforeSizing)
{
    for (int32_t count : {-1, 5, 0x7FFFFFFF})
    {
        SCOPED_TRACE(count);
        ManagedObjectRef probe = NewScript("SwapProbe");
        SetString(probe, "text", "kept");
        Bytes stored(20, 0);
        uint8_t raw[4];
        std::memcpy(raw, &count, 4);
        stored.insert(stored.end(), raw, raw + 4);
        stored.insert(stored.end(), {'a', 'b', 0, 0});
        LogRecordCapture log;
        EXPECT_FALSE(Read(probe, stored));
        EXPECT_EQ(GetString(probe, "text"), "kept");
        EXPECT_FALSE(log.Records().empty());
    }
}

TypeTreeIterator Child(const TypeTree& tree, const char* path)
{
    return tree.Root().FindChildByPath(path);
}

TEST_F(ManagedFieldTransfersProcessTest, TheTypeTreesHoldTheStoredShapes)
{
    TypeTree tree;
    BuildTree(tree, ScriptClass("Values"));
    struct Case
    {
        const char* path;
        const char* type;
        int32_t byteSize;
        uint32_t flagsSet;
        int16_t version;
    };
    const Case cases[] = {
        {"flag", "UInt8", 1, 0x100 | 0x4000, 1},
        {"letter", "UInt16", 2, 0x2000000 | 0x4000, 1},
        {"text", "string", -1, 0, 1},
        {"text.Array", "Array", -1, 0x1 | 0x4000, 1},
        {"text.Array.size", "int", 4, 0, 1},
        {"text.Array.data", "char", 1, 0, 1},
        {"matrix", "Matrix4x4f", 64, 0, 1},
        {"matrix.e01", "float", 4, 0, 1},
        {"position", "Vector3f", 12, 0x200000, 1},
        {"position.z", "float", 4, 0x200000, 1},
        {"planar", "Vector2f", 8, 0x200000, 1},
        {"rotation", "Quaternionf", 16, 0x200000, 1},
        {"color", "ColorRGBA", 16, 0x200000, 1},
        {"color32", "ColorRGBA", 4, 0, 2},
        {"color32.rgba", "unsigned int", 4, 0x1, 1},
        {"rect", "Rectf", 16, 0, 2},
        {"rect.height", "float", 4, 0, 1},
        {"rectInt", "RectInt", 16, 0, 1},
        {"cell", "int2_storage", 8, 0x200000, 1},
        {"voxel", "int3_storage", 12, 0x200000, 1},
        {"bounds", "AABB", 24, 0, 1},
        {"bounds.m_Extent", "Vector3f", 12, 0x200000, 1},
        {"bounds.m_Extent.x", "float", 4, 0x200000, 1},
        {"boundsInt.m_Size.z", "int", 4, 0x200000, 1},
        {"mask", "BitField", 4, 0, 2},
        {"mask.m_Bits", "unsigned int", 4, 0x400001, 1},
        {"property", "string", 4, 0x8000, 1},
        {"property.id", "int", 4, 0x4000, 1},
        {"octet", "UInt8", 1, 0x4000, 1},
        {"signedOctet", "SInt8", 1, 0x4000, 1},
        {"shortValue", "SInt16", 2, 0x4000, 1},
        {"ushortValue", "UInt16", 2, 0x4000, 1},
        {"uintValue", "unsigned int", 4, 0, 1},
        {"longValue", "SInt64", 8, 0, 1},
        {"ulongValue", "UInt64", 8, 0, 1},
        {"doubleValue", "double", 8, 0, 1},
        {"intValue", "int", 4, 0, 1},
        {"smallEnum", "int", 4, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTreeIterator node = Child(tree, c.path);
        ASSERT_FALSE(node.IsNull());
        EXPECT_STREQ(node.Type(), c.type);
        EXPECT_EQ(node.GetNode().m_ByteSize, c.byteSize);
        EXPECT_EQ(node.GetNode().m_MetaFlag & c.flagsSet, c.flagsSet);
        EXPECT_EQ(node.GetNode().m_Version, c.version);
    }
    // Matrix leaves in stored order, row after row.
    const TypeTreeIterator matrix = Child(tree, "matrix");
    std::vector<std::string> names;
    for (TypeTreeIterator leaf = matrix.FirstChild(); !leaf.IsNull(); leaf = leaf.NextSibling())
        names.push_back(leaf.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21",
                                               "e22", "e23", "e30", "e31", "e32", "e33"}));
    // Plain four-byte values are not followed by alignment.
    EXPECT_EQ(Child(tree, "intValue").GetNode().m_MetaFlag & 0x4000u, 0u);
    EXPECT_EQ(Child(tree, "position").GetNode().m_MetaFlag & 0x4000u, 0u);
}

TEST_F(ManagedFieldTransfersProcessTest, ALayerMaskOfTheFirstVersionCoversTheUpperLayers)
{
    struct Case
    {
        int16_t version;
        uint32_t bits;
        uint32_t expected;
    };
    const Case cases[] = {{1, 0x21, 0xFFFF0021u}, {2, 0x21, 0x21}, {1, 0x01, 0x01}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        StoredMaskField stored;
        stored.mask.bits = c.bits;
        stored.mask.version = c.version;
        ManagedObjectRef values = NewScript("Values");
        SafeRead(values, stored);
        EXPECT_EQ(Get<uint32_t>(values, "mask"), c.expected);
    }
}

TEST_F(ManagedFieldTransfersProcessTest, ASafeReadTakesTheChildrenOfAnotherStoredVectorByName)
{
    {
        StoredPosition<StoredVector4> stored;
        stored.position = {1, 2, 3, 4};
        ManagedObjectRef values = NewScript("Values");
        SafeRead(values, stored);
        float position[3];
        std::memcpy(position, FieldAddress(values, "position"), sizeof position);
        EXPECT_EQ(position[0], 1);
        EXPECT_EQ(position[1], 2);
        EXPECT_EQ(position[2], 3);
    }
    {
        StoredPosition<StoredVector2> stored;
        stored.position = {5, 6};
        ManagedObjectRef values = NewScript("Values");
        const float before[3] = {0, 0, 9};
        std::memcpy(FieldAddress(values, "position"), before, sizeof before);
        SafeRead(values, stored);
        float position[3];
        std::memcpy(position, FieldAddress(values, "position"), sizeof position);
        EXPECT_EQ(position[0], 5);
        EXPECT_EQ(position[1], 6);
        EXPECT_EQ(position[2], 9);
    }
}

TEST_F(ManagedFieldTransfersProcessTest, ASafeReadLeavesAbsentFieldsAndEmptiesAStringStoredAsAnInt)
{
    StoredTextAsInt stored;
    ManagedObjectRef values = NewScript("Values");
    SetString(values, "text", "before");
    Set<double>(values, "doubleValue", 2.5);
    Set<int32_t>(values, "intValue", 1);
    SafeRead(values, stored);
    EXPECT_EQ(GetString(values, "text"), "");
    EXPECT_EQ(Get<double>(values, "doubleValue"), 2.5);
    EXPECT_EQ(Get<int32_t>(values, "intValue"), 12);

    StoredNothing nothing;
    ManagedObjectRef untouched = NewScript("Values");
    SetString(untouched, "text", "kept");
    SafeRead(untouched, nothing);
    EXPECT_EQ(GetString(untouched, "text"), "kept");
}

TEST_F(ManagedFieldTransfersProcessTest, ASafeReadOfWhatTheWriterStoredRestoresTheValues)
{
    ManagedObjectRef values = NewScript("Values");
    Set<int32_t>(values, "intValue", 41);
    Set<uint8_t>(values, "flag", 1);
    Set<int16_t>(values, "shortValue", -3);
    SetString(values, "text", "safe");
    const float position[3] = {1.5f, 2.5f, 3.5f};
    std::memcpy(FieldAddress(values, "position"), position, sizeof position);
    const Bytes bytes = Write(values);
    TypeTree tree;
    BuildTree(tree, ScriptClass("Values"));
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    for (uint8_t value : bytes)
        stored.push_back(value);
    MemoryCacheReader memory(stored);
    SafeReadTransfer transfer;
    transfer.Init(tree.Root(), 0, stored.size(), 0, kMemTempAlloc).InitRead(memory, 0, stored.size());
    ManagedObjectRef copy = NewScript("Values");
    ASSERT_NE(transfer.BeginField("Base", "MonoBehaviour", nullptr, true), kSafeReadFieldAbsent);
    TransferManagedFields(transfer, copy, GetManagedObjectMonoClass(copy), nullptr);
    transfer.EndField();
    transfer.GetCachedReader().End();
    EXPECT_EQ(Write(copy), bytes);
}
} // namespace

namespace
{
// As the player reads a script's fields: the registries built by the
// manager's assembly load, the class's shared script record (its command
// cache freed through the hook managed serialization installs), and the bytes
// read back from a file through the serialized files' block cache.
TEST_F(ManagedFieldTransfersProcessTest, FieldsWrittenToAFileAreReadBackThroughTheFileCache)
{
    MonoClass* klass = ScriptClass("Values");
    MonoScriptCache* record = AcquireMonoScriptCache(klass, false, nullptr, 0);
    ASSERT_NE(record, nullptr);
    ManagedObjectRef values = NewScript("Values");
    SetString(values, "text", "from a file");
    Set<int32_t>(values, "intValue", -99);
    const float position[3] = {7, 8, 9};
    std::memcpy(FieldAddress(values, "position"), position, sizeof position);
    const Bytes bytes = Write(values, record);
    const EngineString path((orvix::test::kSerializationData + "/fields.bytes").c_str());
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));

    ManagedObjectRef copy = NewScript("Values");
    {
        FileCacheReader file(kMemTempAlloc, path, 256, false);
        ASSERT_EQ(file.GetFileLength(), bytes.size());
        BinaryReadTransfer reader(0);
        reader.GetCachedReader().InitRead(file, 0, file.GetFileLength());
        TransferManagedFields(reader, copy, klass, record);
        EXPECT_FALSE(reader.GetCachedReader().IsOutOfBounds());
        reader.GetCachedReader().End();
    }
    EXPECT_EQ(GetString(copy, "text"), "from a file");
    EXPECT_EQ(Get<int32_t>(copy, "intValue"), -99);
    EXPECT_EQ(Write(copy, record), bytes);
    EXPECT_NE(record->m_CommandCache, nullptr);
    MonoScriptCache::Release(record);
}
} // namespace
