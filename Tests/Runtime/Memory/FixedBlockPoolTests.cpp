#include "Runtime/Memory/FixedBlockPool.h"

#include "Tests/Runtime/Memory/LogCapture.h"

#include <gtest/gtest.h>

TEST(FixedBlockPool, BlockAndChunkSizesAreRaisedAndRounded)
{
    struct Case
    {
        int32_t blockSize;
        int32_t chunkSize;
        int32_t expectedBlock;
        int32_t expectedChunk;
        int32_t blocksPerChunk;
    };
    const Case cases[] = {
        {5, 5000, 8, 8192, 1024},
        {360, 4096, 360, 4096, 11},
        {32, 4096, 32, 4096, 128},
        {40, 32768, 40, 32768, 819},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blockSize);
        FixedBlockPool pool(kMemPoolAlloc, "mempoolalloc", c.blockSize, c.chunkSize, 16);
        EXPECT_EQ(pool.GetBlockSize(), c.expectedBlock);
        EXPECT_EQ(pool.GetChunkSize(), c.expectedChunk);
        EXPECT_EQ(pool.GetBlocksPerChunk(), c.blocksPerChunk);
        char* first = static_cast<char*>(pool.Allocate());
        ASSERT_NE(first, nullptr);
        // A chunk hands out exactly its whole blocks, in address order.
        char* last = first;
        for (int index = 1; index < c.blocksPerChunk; ++index)
        {
            char* block = static_cast<char*>(pool.Allocate());
            ASSERT_EQ(block, first + index * c.expectedBlock);
            last = block;
        }
        EXPECT_LE(last + c.expectedBlock, first + c.expectedChunk);
        EXPECT_EQ(pool.GetChunkCount(), 1u);
        EXPECT_NE(pool.Allocate(), nullptr);
        EXPECT_EQ(pool.GetChunkCount(), 2u);
    }
}

TEST(FixedBlockPool, AnOversizedRequestIsLoggedAndRefused)
{
    FixedBlockPool pool(kMemPoolAlloc, "mempoolalloc", 40, 32768, 16);
    LogCapture log;
    EXPECT_EQ(pool.Allocate(41), nullptr);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.Message(0), "requested larger amount than block size! requested: 41, blocksize: 40");
    EXPECT_EQ(log.At(0).mode, 1u);
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    EXPECT_NE(pool.Allocate(40), nullptr);
}

TEST(FixedBlockPool, FreedBlocksComeBackLastFirstAndFreeingAllStartsOver)
{
    FixedBlockPool pool(kMemPoolAlloc, "events", 32, 4096, 16);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(b);
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
    pool.FreeAllChunks();
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 1u);

    pool.FreeAllChunks();
    pool.SetMayGrow(false);
    EXPECT_EQ(pool.Allocate(), nullptr);
}

TEST(FixedBlockPool, TheGlobalListHoldsRegisteredPoolsUntilItsCleanup)
{
    FixedBlockPool first(kMemPoolAlloc, "mempoolalloc", 40, 32768, 16);
    FixedBlockPool second(kMemPoolAlloc, "mempoolalloc", 88, 32768, 16);
    DestroyFixedBlockPoolList();
    RegisterFixedBlockPool(&first); // no list: nothing to enter it in
    EXPECT_EQ(GetRegisteredFixedBlockPoolCount(), 0u);
    CreateFixedBlockPoolList();
    RegisterFixedBlockPool(&first);
    RegisterFixedBlockPool(&second);
    RegisterFixedBlockPool(&first);
    EXPECT_EQ(GetRegisteredFixedBlockPoolCount(), 3u);
    DestroyFixedBlockPoolList();
    EXPECT_EQ(GetRegisteredFixedBlockPoolCount(), 0u);
}
