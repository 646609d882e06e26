#include "Runtime/Core/SharedConstString.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Serves one custom label from the C library and counts what passes through.
class CountingAllocator : public AllocatorInterface
{
public:
    CountingAllocator() : AllocatorInterface("CountingTestAllocator") {}

    void* Allocate(size_t size, size_t align) override
    {
        ++allocations;
        lastSize = size;
        void* block = nullptr;
        if (posix_memalign(&block, align < sizeof(void*) ? sizeof(void*) : align, size) != 0)
            return nullptr;
        return block;
    }
    void* Reallocate(void* ptr, size_t size, size_t align) override
    {
        void* block = Allocate(size, align);
        if (block != nullptr && ptr != nullptr)
        {
            std::memcpy(block, ptr, size);
            Deallocate(ptr);
        }
        return block;
    }
    void Deallocate(void* ptr) override
    {
        ++frees;
        std::free(ptr);
    }
    bool TryDeallocate(void* ptr) override
    {
        Deallocate(ptr);
        return true;
    }
    bool Contains(const void*) override { return false; }
    size_t GetPtrSize(const void*) override { return 0; }

    int allocations = 0;
    int frees = 0;
    size_t lastSize = 0;
};

class SharedConstStringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateCommonStringIndex();
        m_WasInitialized = GetMemoryManager().IsInitialized();
        // Custom labels are routed only once the label table is in use.
        GetMemoryManager().SetInitialized(true);
        m_Label = GetMemoryManager().AddCustomAllocator(&m_Allocator);
    }
    void TearDown() override
    {
        GetMemoryManager().RemoveCustomAllocator(m_Label);
        GetMemoryManager().SetInitialized(m_WasInitialized);
    }

    CountingAllocator m_Allocator;
    MemoryLabel m_Label = kMemDefault;
    bool m_WasInitialized = false;
};

TEST(BuiltinNameTable, NamesSitAtTheirFileFormatOffsets)
{
    struct
    {
        const char* name;
        size_t offset;
    } const kOffsets[] = {{"AABB", 0},     {"Array", 49},   {"Base", 55},        {"data", 106},   {"first", 155},
                          {"int", 222},    {"map", 241},    {"m_Name", 427},     {"second", 778}, {"size", 795},
                          {"string", 840}, {"vector", 981}, {"BoundsInt", 1083}, {"", 1093}};
    CreateCommonStringIndex();
    for (const auto& entry : kOffsets)
    {
        EXPECT_STREQ(kBuiltinNameTable + entry.offset, entry.name);
        EXPECT_EQ(FindCommonString(GetCommonStringIndex(), entry.name), kBuiltinNameTable + entry.offset) << entry.name;
    }
}

TEST(BuiltinNameTable, HoldsOneHundredAndFiveNames)
{
    size_t count = 0;
    for (const char* name = kBuiltinNameTable; name < kBuiltinNameTable + kBuiltinNameTableSize;
         name += std::strlen(name) + 1)
        ++count;
    EXPECT_EQ(count, kBuiltinNameCount);
    EXPECT_EQ(kBuiltinNameTable[kBuiltinNameTableSize - 1], '\0');
}

TEST(FindCommonString, CopiesFindTheTableAndOtherCaseDoesNot)
{
    CreateCommonStringIndex();
    const char vectorCopy[] = {'v', 'e', 'c', 't', 'o', 'r', '\0'};
    EXPECT_EQ(FindCommonString(GetCommonStringIndex(), vectorCopy), kBuiltinNameTable + 981);
    EXPECT_EQ(FindCommonString(GetCommonStringIndex(), "Vector"), nullptr);
    EXPECT_EQ(FindCommonString(GetCommonStringIndex(), nullptr), nullptr);
    // A pointer into the middle of a name comes back unchanged.
    const char* insideClip = kBuiltinNameTable + 5 + std::strlen("Animation");
    EXPECT_EQ(FindCommonString(GetCommonStringIndex(), insideClip), insideClip);
}

TEST(CommonStringIndex, BucketsAreTrimmedAndHoldEveryName)
{
    CreateCommonStringIndex();
    const CommonStringIndex* index = GetCommonStringIndex();
    ASSERT_NE(index, nullptr);
    uint64_t total = 0;
    for (const CommonStringBucket& bucket : index->buckets)
    {
        EXPECT_EQ(bucket.size, bucket.capacity);
        total += bucket.size;
    }
    EXPECT_EQ(total, kBuiltinNameCount);
}

TEST_F(SharedConstStringTest, BuiltinNamesAllocateNothing)
{
    SharedConstString name;
    name.SetTextWithLabel("m_Name", m_Label);
    EXPECT_EQ(name.c_str(), kBuiltinNameTable + 427);
    name.SetTextWithLabel("", m_Label);
    EXPECT_EQ(name.c_str(), kBuiltinNameTable + 1093);
    SharedConstString copy;
    copy.Assign(name);
    copy.Release();
    EXPECT_EQ(m_Allocator.allocations, 0);
    EXPECT_EQ(m_Allocator.frees, 0);
    EXPECT_EQ(copy.c_str(), nullptr);
}

TEST_F(SharedConstStringTest, CountedTextIsOneBlockFreedAtTheLastRelease)
{
    SharedConstString first;
    first.SetTextWithLabel("not a built-in name", m_Label);
    EXPECT_EQ(m_Allocator.allocations, 1);
    EXPECT_EQ(m_Allocator.lastSize, std::strlen("not a built-in name") + 9);
    EXPECT_EQ(first.GetReferenceCount(), 1);
    EXPECT_STREQ(first.c_str(), "not a built-in name");

    SharedConstString second;
    second.Assign(first);
    EXPECT_EQ(first.c_str(), second.c_str());
    EXPECT_EQ(first.GetReferenceCount(), 2);

    first.Release();
    EXPECT_EQ(m_Allocator.frees, 0);
    second.Release();
    EXPECT_EQ(m_Allocator.frees, 1);
}

TEST_F(SharedConstStringTest, SelfAssignmentKeepsTheText)
{
    SharedConstString text;
    text.SetTextWithLabel("some counted text", m_Label);
    text.Assign(text);
    EXPECT_STREQ(text.c_str(), "some counted text");
    EXPECT_EQ(text.GetReferenceCount(), 1);
    text.Release();
    EXPECT_EQ(m_Allocator.frees, 1);
}

TEST_F(SharedConstStringTest, SettingItsOwnTextKeepsTheText)
{
    struct Case
    {
        const char* name;
        size_t offset;
        const char* expected;
    };
    const Case cases[] = {{"the whole text", 0, "a counted text of its own"},
                          {"a tail of the text", 2, "counted text of its own"}};
    for (const Case& c : cases)
    {
        SharedConstString text;
        text.SetTextWithLabel("a counted text of its own", m_Label);
        text.SetTextWithLabel(text.c_str() + c.offset, m_Label);
        EXPECT_STREQ(text.c_str(), c.expected) << c.name;
        EXPECT_EQ(text.GetReferenceCount(), 1) << c.name;
        text.Release();
    }
    EXPECT_EQ(m_Allocator.allocations, m_Allocator.frees);
}

TEST(SharedConstString, SetEmptyAfterReleaseIsTheEmptyName)
{
    CreateCommonStringIndex();
    SharedConstString text;
    EXPECT_EQ(text.c_str(), GetEmptyBuiltinName());
    text.SetText("vector");
    EXPECT_TRUE(text.IsBuiltin());
    text.Release();
    EXPECT_EQ(text.c_str(), nullptr);
    text.SetEmpty();
    EXPECT_EQ(text.c_str(), GetEmptyBuiltinName());
}
} // namespace
