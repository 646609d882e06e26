#include "Runtime/Serialization/MemoryCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Tests/Runtime/Serialization/SerializationTestSupport.h"

namespace orvix::test
{
namespace
{
TEST(MemoryCacheTest, CachesNameThemselvesForMessages)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    char* blocks[1] = {nullptr};
    EXPECT_STREQ(MemoryCacheReader(bytes).GetPathName().c_str(), "MemoryStream");
    EXPECT_STREQ(MemoryCacheWriter(bytes).GetPathName().c_str(), "MemoryStream");
    EXPECT_STREQ(BlockListCacheReader(blocks, 0, 256).GetPathName().c_str(), "none");
}

// Counts which blocks are locked and unlocked.
class CountingBlockReader : public BlockListCacheReader
{
public:
    using BlockListCacheReader::BlockListCacheReader;
    void LockCacheBlock(int32_t block, char*& start, char*& end) override
    {
        locked.push_back(block);
        BlockListCacheReader::LockCacheBlock(block, start, end);
    }
    void UnlockCacheBlock(int32_t block) override { unlocked.push_back(block); }
    std::vector<int32_t> locked;
    std::vector<int32_t> unlocked;
};

TEST(MemoryCacheTest, BlockCopiesLockExactlyTheBlocksTheyTouch)
{
    char first[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    char second[8] = {8, 9, 10, 11, 12, 13, 14, 15};
    char third[4] = {16, 17, 18, 19};
    char* blocks[3] = {first, second, third};
    const struct
    {
        uint64_t position;
        uint64_t size;
        std::vector<int32_t> blocks;
    } cases[] = {{9, 4, {1}}, {6, 4, {0, 1}}, {0, 20, {0, 1, 2}}, {16, 4, {2}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        CountingBlockReader reader(blocks, 20, 8);
        std::vector<char> out(static_cast<size_t>(c.size));
        ReadFromCacheBlocks(reader, out.data(), c.position, c.size);
        EXPECT_EQ(reader.locked, c.blocks);
        EXPECT_EQ(reader.unlocked, c.blocks);
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i], static_cast<char>(c.position + i));
    }
}

TEST(MemoryCacheTest, TheLastBlockOfAListIsShort)
{
    char a[8] = {};
    char b[8] = {};
    char* blocks[2] = {a, b};
    BlockListCacheReader reader(blocks, 11, 8);
    char* start = nullptr;
    char* end = nullptr;
    reader.LockCacheBlock(1, start, end);
    EXPECT_EQ(start, b);
    EXPECT_EQ(end - start, 3);
    EXPECT_EQ(reader.GetAddressOfMemory(), a);
}
} // namespace
} // namespace orvix::test
