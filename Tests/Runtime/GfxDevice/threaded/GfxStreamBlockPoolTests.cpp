#include "Runtime/GfxDevice/threaded/GfxStreamBlockPool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(GfxStreamBlockPoolTest, BlocksOfThePoolSizeAreCachedAndReusedUntilTrimmed)
{
    CreateStreamBlockPool();
    void* first = StreamBlockPool::Allocate(StreamBlockPool::kBlockSize);
    void* second = StreamBlockPool::Allocate(StreamBlockPool::kBlockSize);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    StreamBlockPool::Free(first, StreamBlockPool::kBlockSize);
    StreamBlockPool::Free(second, StreamBlockPool::kBlockSize);
    EXPECT_EQ(StreamBlockPool::CachedBlockCount(), 2u);
    // Last in, first out.
    EXPECT_EQ(StreamBlockPool::Allocate(StreamBlockPool::kBlockSize), second);
    EXPECT_EQ(StreamBlockPool::CachedBlockCount(), 1u);
    // Another size is plain job memory, never cached.
    void* odd = StreamBlockPool::Allocate(StreamBlockPool::kBlockSize + 64);
    ASSERT_NE(odd, nullptr);
    StreamBlockPool::Free(odd, StreamBlockPool::kBlockSize + 64);
    EXPECT_EQ(StreamBlockPool::CachedBlockCount(), 1u);
    StreamBlockPool::Free(second, StreamBlockPool::kBlockSize);
    StreamBlockPool::Trim();
    EXPECT_EQ(StreamBlockPool::CachedBlockCount(), 0u);
    DestroyStreamBlockPool();
}

TEST(GfxStreamBlockPoolTest, WithoutAPoolBlocksArePlainMemory)
{
    ASSERT_EQ(GetStreamBlockPool(), nullptr);
    void* block = StreamBlockPool::Allocate(StreamBlockPool::kBlockSize);
    ASSERT_NE(block, nullptr);
    StreamBlockPool::Free(block, StreamBlockPool::kBlockSize);
    EXPECT_EQ(StreamBlockPool::CachedBlockCount(), 0u);
    StreamBlockPool::Trim();
}

// Job threads take blocks while the worker gives them back.
TEST(GfxStreamBlockPoolTest, ThreadsTakeAndGiveBackBlocksAtOnce)
{
    CreateStreamBlockPool();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i)
            {
                auto* block = static_cast<unsigned char*>(StreamBlockPool::Allocate(StreamBlockPool::kBlockSize));
                ASSERT_NE(block, nullptr);
                block[0] = static_cast<unsigned char>(t);
                block[StreamBlockPool::kBlockSize - 1] = static_cast<unsigned char>(i);
                StreamBlockPool::Free(block, StreamBlockPool::kBlockSize);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(StreamBlockPool::CachedBlockCount(), 4u);
    EXPECT_GE(StreamBlockPool::CachedBlockCount(), 1u);
    DestroyStreamBlockPool();
    EXPECT_EQ(GetStreamBlockPool(), nullptr);
}
