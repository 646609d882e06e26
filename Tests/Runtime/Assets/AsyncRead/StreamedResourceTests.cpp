#include "Runtime/Assets/AsyncRead/StreamedResource.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
void EnsureSerializationRuntime()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (GetCommonStringIndex() == nullptr)
        CreateCommonStringIndex();
}

template<class T> std::vector<uint8_t> Write(T& value)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer writer(0);
    writer.GetCachedWriter().InitWrite(cache);
    value.Transfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

StreamedResource Make(const char* source, uint64_t offset, uint64_t size)
{
    StreamedResource value;
    value.m_Source = source;
    value.m_Offset = offset;
    value.m_Size = size;
    return value;
}

std::vector<uint8_t> LittleEndian64(uint64_t value)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}

TEST(StreamedResource, BinaryFormPadsTheSourceToFourBytes)
{
    struct Case
    {
        const char* source;
        std::vector<uint8_t> head;
        size_t total;
    };
    const Case cases[] = {
        {"abcde", {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}, 28},
        {"", {0, 0, 0, 0}, 20},
        {"wxyz", {4, 0, 0, 0, 'w', 'x', 'y', 'z'}, 24},
    };
    for (const Case& c : cases)
    {
        StreamedResource value = Make(c.source, 0x1122334455667788ull, 42);
        std::vector<uint8_t> expected = c.head;
        for (uint64_t field : {value.m_Offset, value.m_Size})
        {
            const std::vector<uint8_t> bytes = LittleEndian64(field);
            expected.insert(expected.end(), bytes.begin(), bytes.end());
        }
        const std::vector<uint8_t> written = Write(value);
        EXPECT_EQ(written, expected) << c.source;
        EXPECT_EQ(written.size(), c.total) << c.source;

        dynamic_array<uint8_t> stored(kMemDefault);
        for (uint8_t b : written)
            stored.push_back(b);
        MemoryCacheReader cache(stored);
        BinaryReadTransfer reader(0);
        reader.GetCachedReader().InitRead(cache, 0, stored.size());
        StreamedResource read = Make("previous", 1, 2);
        read.Transfer(reader);
        EXPECT_TRUE(read == value) << c.source;
        EXPECT_EQ(reader.GetCachedReader().GetPosition(), written.size());
    }
}

TEST(StreamedResource, EqualityComparesEveryField)
{
    const StreamedResource base = Make("sound.resource", 100, 2000);
    struct Case
    {
        StreamedResource other;
        bool equal;
    };
    const Case cases[] = {
        {Make("sound.resource", 100, 2000), true},  {Make("sound.resource", 100, 2001), false},
        {Make("sound.resource", 101, 2000), false}, {Make("sound.resourcf", 100, 2000), false},
        {Make("sound.resourc", 100, 2000), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(base == c.other, c.equal) << c.other.m_Source.c_str() << " " << c.other.m_Size;
        EXPECT_EQ(base != c.other, !c.equal);
    }
}

TEST(StreamedResource, TypeTreeNamesItsThreeFields)
{
    EnsureSerializationRuntime();
    StreamedResource value = Make("x", 1, 2);
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, 0, &value, static_cast<int32_t>(sizeof value));
    builder.BeginField("Base", StreamedResource::GetTypeString(), &value, 0);
    value.Transfer(builder);
    builder.EndField();
    const TypeTreeIterator root = tree.Root();
    ASSERT_EQ(root.ChildCount(), 3);
    struct Expected
    {
        const char* name;
        const char* type;
        int32_t byteSize;
    };
    const Expected fields[] = {{"m_Source", "string", -1}, {"m_Offset", "UInt64", 8}, {"m_Size", "UInt64", 8}};
    TypeTreeIterator child = root.FirstChild();
    for (const Expected& field : fields)
    {
        ASSERT_FALSE(child.IsNull());
        EXPECT_STREQ(child.Name(), field.name);
        EXPECT_STREQ(child.Type(), field.type);
        EXPECT_EQ(child.GetNode().m_ByteSize, field.byteSize) << field.name;
        EXPECT_EQ(child.GetNode().m_MetaFlag & kHideInEditorMask, kHideInEditorMask) << field.name;
        child = child.NextSibling();
    }
    const TypeTreeIterator array = root.FirstChild().FirstChild();
    EXPECT_STREQ(array.Name(), "Array");
    const TypeTreeIterator element = root.FirstChild().ArrayElement();
    EXPECT_STREQ(element.Name(), "data");
    EXPECT_STREQ(element.Type(), "char");
}

// Data written before the reference had an offset.
struct SourceAndSizeOnly
{
    static const char* GetTypeString() { return "StreamedResource"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Source, "m_Source", kHideInEditorMask);
        transfer.Transfer(m_Size, "m_Size", kHideInEditorMask);
    }
    EngineString m_Source;
    uint64_t m_Size = 0;
};

TEST(StreamedResource, SafeReadKeepsAFieldTheDataLacks)
{
    EnsureSerializationRuntime();
    SourceAndSizeOnly stored;
    stored.m_Source = "clip.resource";
    stored.m_Size = 777;
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
    builder.BeginField("Base", "StreamedResource", nullptr, 0);
    stored.Transfer(builder);
    builder.EndField();
    const std::vector<uint8_t> written = Write(stored);
    dynamic_array<uint8_t> bytes(kMemDefault);
    for (uint8_t b : written)
        bytes.push_back(b);
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    CachedStreamReader& reader = transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemDefault);
    reader.InitRead(cache, 0, bytes.size());
    StreamedResource current = Make("old", 55, 1);
    ASSERT_EQ(transfer.BeginField("Base", "StreamedResource", nullptr, true), kSafeReadFieldPresent);
    current.Transfer(transfer);
    transfer.EndField();
    EXPECT_STREQ(current.m_Source.c_str(), "clip.resource");
    EXPECT_EQ(current.m_Offset, 55u);
    EXPECT_EQ(current.m_Size, 777u);
}
} // namespace
