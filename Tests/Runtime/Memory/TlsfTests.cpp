#include "Runtime/Memory/Tlsf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
struct WalkedBlock
{
    void* ptr;
    size_t size;
    bool used;
};

void CollectBlock(void* ptr, size_t size, int used, void* user)
{
    static_cast<std::vector<WalkedBlock>*>(user)->push_back({ptr, size, used != 0});
}

std::vector<WalkedBlock> Walk(tlsf_t control)
{
    std::vector<WalkedBlock> blocks;
    tlsf_walk_pool(control, CollectBlock, &blocks);
    return blocks;
}

size_t FreeBytes(tlsf_t control)
{
    size_t total = 0;
    for (const WalkedBlock& block : Walk(control))
        total += block.used ? 0 : block.size;
    return total;
}

class TlsfPoolTest : public testing::Test
{
protected:
    static constexpr size_t kPoolBytes = 256 * 1024;

    void SetUp() override
    {
        m_Memory = std::aligned_alloc(16, kPoolBytes);
        m_Control = tlsf_create(m_Memory, kPoolBytes);
        ASSERT_NE(m_Control, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(tlsf_check(m_Control), 0);
        tlsf_destroy(m_Control);
        std::free(m_Memory);
    }

    void* m_Memory = nullptr;
    tlsf_t m_Control = nullptr;
};
} // namespace

TEST(TlsfCreate, RefusesMemoryBelowTheMinimumAndNamesIt)
{
    std::vector<unsigned char> memory(8192);
    struct Case
    {
        size_t bytes;
        bool created;
        size_t firstBlockSize;
    };
    const Case cases[] = {
        {6575, false, 0}, {6576, true, 24}, {6583, true, 24}, // the rest is rounded down to the granule
        {6584, true, 32}, {100, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        testing::internal::CaptureStdout();
        tlsf_t control = tlsf_create(memory.data(), c.bytes);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (!c.created)
        {
            EXPECT_EQ(control, nullptr);
            EXPECT_EQ(printed, "tlsf_create: Pool size must be at least 6576 bytes.\n");
            continue;
        }
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(printed, "");
        const std::vector<WalkedBlock> blocks = Walk(control);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_FALSE(blocks[0].used);
        EXPECT_EQ(blocks[0].size, c.firstBlockSize);
        EXPECT_EQ(tlsf_check(control), 0);
    }
}

TEST_F(TlsfPoolTest, FreshPoolWalksAsOneFreeBlockCoveringEverythingButTheOverhead)
{
    const std::vector<WalkedBlock> blocks = Walk(m_Control);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_EQ(blocks[0].size, kPoolBytes - kTlsfPoolOverhead);
}

TEST_F(TlsfPoolTest, RequestsAreRoundedToTheGranuleAndTheSmallestBlock)
{
    struct Case
    {
        size_t request;
        size_t blockSize;
    };
    const Case cases[] = {{1, 24}, {24, 24}, {25, 32}, {100, 104}, {1000, 1000}, {4097, 4104}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request);
        void* block = tlsf_malloc(m_Control, c.request);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
        EXPECT_EQ(tlsf_block_size(block), c.blockSize);
        tlsf_free(m_Control, block);
    }
    EXPECT_EQ(tlsf_block_size(nullptr), 0u);
}

TEST_F(TlsfPoolTest, ImpossibleSizesAreRefused)
{
    const size_t sizes[] = {0, size_t(1) << 32, (size_t(1) << 32) + 8, ~size_t(0)};
    for (size_t size : sizes)
    {
        SCOPED_TRACE(size);
        EXPECT_EQ(tlsf_malloc(m_Control, size), nullptr);
        EXPECT_EQ(tlsf_memalign(m_Control, 64, size), nullptr);
    }
    // Near the limit the aligned search itself would reach 2^32.
    EXPECT_EQ(tlsf_memalign(m_Control, 64, (size_t(1) << 32) - 64), nullptr);
    EXPECT_EQ(FreeBytes(m_Control), kPoolBytes - kTlsfPoolOverhead);
}

TEST_F(TlsfPoolTest, BlocksLargerThanThePoolAreRefused)
{
    EXPECT_EQ(tlsf_malloc(m_Control, kPoolBytes), nullptr);
}

TEST_F(TlsfPoolTest, FreeingNeighboursMergesThemIncludingOneSizeWord)
{
    void* first = tlsf_malloc(m_Control, 200);
    void* second = tlsf_malloc(m_Control, 300);
    void* guard = tlsf_malloc(m_Control, 64); // keeps the merged block apart from the pool's rest
    ASSERT_NE(guard, nullptr);
    const size_t firstSize = tlsf_block_size(first);
    const size_t secondSize = tlsf_block_size(second);

    tlsf_free(m_Control, first);
    tlsf_free(m_Control, second);
    EXPECT_EQ(tlsf_check(m_Control), 0);

    const std::vector<WalkedBlock> blocks = Walk(m_Control);
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_EQ(blocks[0].size, firstSize + secondSize + 8);
    EXPECT_TRUE(blocks[1].used);
    tlsf_free(m_Control, guard);

    // Everything merged back into the one original block.
    ASSERT_EQ(Walk(m_Control).size(), 1u);
}

TEST_F(TlsfPoolTest, AlignedAllocationsLandOnTheAlignmentAndLeaveWholeFreeGaps)
{
    const size_t alignments[] = {16, 32, 48, 64, 256, 4096};
    std::vector<void*> blocks;
    for (size_t align : alignments)
    {
        for (int repeat = 0; repeat < 3; ++repeat)
        {
            SCOPED_TRACE(align);
            void* block = tlsf_memalign(m_Control, align, 100);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % align, 0u);
            EXPECT_GE(tlsf_block_size(block), 104u);
            std::memset(block, 0x5A, 100);
            blocks.push_back(block);
        }
    }
    for (const WalkedBlock& block : Walk(m_Control))
        EXPECT_GE(block.size, kTlsfMinimumBlockSize);
    EXPECT_EQ(tlsf_check(m_Control), 0);
    for (void* block : blocks)
        tlsf_free(m_Control, block);
    EXPECT_EQ(Walk(m_Control).size(), 1u);
}

TEST_F(TlsfPoolTest, ShrinkingInPlaceReturnsTheTailOnlyWhenItMakesABlock)
{
    struct Case
    {
        size_t newSize;
        size_t keptSize;
        size_t freedUsable; // usable bytes that the cut-off tail adds to the free total
    };
    const Case cases[] = {
        {100, 104, 888}, // 1000 - 104 - 8 usable bytes come back
        {980, 1000, 0},  // less than a whole block would remain: kept
        {968, 968, 24},  // exactly a smallest block
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.newSize);
        void* block = tlsf_memalign(m_Control, 16, 1000);
        void* successor = tlsf_malloc(m_Control, 64); // used: the tail cannot merge forward
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(tlsf_block_size(block), 1000u);
        std::memset(block, 0x11, 1000);
        const size_t freeBefore = FreeBytes(m_Control);

        void* resized = tlsf_memalign_realloc(m_Control, block, 16, c.newSize);
        EXPECT_EQ(resized, block);
        EXPECT_EQ(tlsf_block_size(resized), c.keptSize);
        EXPECT_EQ(FreeBytes(m_Control) - freeBefore, c.freedUsable);
        EXPECT_EQ(static_cast<unsigned char*>(resized)[c.newSize - 1], 0x11);
        EXPECT_EQ(tlsf_check(m_Control), 0);

        tlsf_free(m_Control, resized);
        tlsf_free(m_Control, successor);
    }
}

TEST_F(TlsfPoolTest, ShrinkingMergesTheTailWithAFreeSuccessor)
{
    void* block = tlsf_memalign(m_Control, 16, 1000);
    ASSERT_EQ(Walk(m_Control).size(), 2u); // the block and the free rest of the pool
    const size_t freeBefore = FreeBytes(m_Control);

    void* resized = tlsf_memalign_realloc(m_Control, block, 16, 100);
    EXPECT_EQ(resized, block);
    // The 888-byte tail joined the free rest, together with its size word.
    EXPECT_EQ(Walk(m_Control).size(), 2u);
    EXPECT_EQ(FreeBytes(m_Control) - freeBefore, 888u + 8u);
    tlsf_free(m_Control, resized);
}

TEST_F(TlsfPoolTest, GrowingAbsorbsAFreeSuccessorOrMovesAndKeepsTheData)
{
    void* block = tlsf_memalign(m_Control, 16, 200);
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 200; ++i)
        static_cast<unsigned char*>(block)[i] = static_cast<unsigned char>(i);

    // The rest of the pool follows the block: it grows in place.
    void* grown = tlsf_memalign_realloc(m_Control, block, 16, 2000);
    EXPECT_EQ(grown, block);
    EXPECT_GE(tlsf_block_size(grown), 2000u);

    // A used successor forces a move.
    void* blocker = tlsf_malloc(m_Control, 64);
    ASSERT_NE(blocker, nullptr);
    const size_t grownSize = tlsf_block_size(grown);
    void* moved = tlsf_memalign_realloc(m_Control, grown, 16, grownSize + 500);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, grown);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(moved)[i], static_cast<unsigned char>(i));
    EXPECT_EQ(tlsf_check(m_Control), 0);

    // Sizes from 2^32 on never resize and leave the block alone.
    EXPECT_EQ(tlsf_memalign_realloc(m_Control, moved, 16, size_t(1) << 32), nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(moved)[199], 199);

    EXPECT_EQ(tlsf_memalign_realloc(m_Control, moved, 16, 0), nullptr); // frees
    tlsf_free(m_Control, blocker);
    EXPECT_EQ(Walk(m_Control).size(), 1u);
}

TEST_F(TlsfPoolTest, ResizeOfNullAllocates)
{
    void* plain = tlsf_realloc(m_Control, nullptr, 10);
    EXPECT_EQ(tlsf_block_size(plain), 24u);
    void* block = tlsf_memalign_realloc(m_Control, nullptr, 64, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    tlsf_free(m_Control, block);
    tlsf_free(m_Control, plain);
    tlsf_free(m_Control, nullptr);
}

TEST_F(TlsfPoolTest, CheckDetectsACorruptedSizeWord)
{
    void* block = tlsf_malloc(m_Control, 64);
    void* next = tlsf_malloc(m_Control, 64);
    tlsf_free(m_Control, block);
    ASSERT_EQ(tlsf_check(m_Control), 0);
    // Clear the free bit of the freed block behind the allocator's back.
    size_t* sizeWord = reinterpret_cast<size_t*>(static_cast<char*>(block) - 8);
    const size_t saved = *sizeWord;
    *sizeWord &= ~size_t(1);
    EXPECT_LT(tlsf_check(m_Control), 0);
    *sizeWord = saved;
    tlsf_free(m_Control, next);
}

TEST_F(TlsfPoolTest, WalkWithoutAWalkerPrintsEveryBlock)
{
    void* block = tlsf_malloc(m_Control, 100);
    testing::internal::CaptureStdout();
    tlsf_walk_pool(m_Control, nullptr, nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    char expected[128];
    std::snprintf(expected, sizeof(expected), "\t%p used size: %x (%p)\n", block, 104u,
                  static_cast<void*>(static_cast<char*>(block) - 16));
    EXPECT_EQ(printed.rfind(expected, 0), 0u) << printed;
    EXPECT_NE(printed.find(" free size: "), std::string::npos);
    tlsf_free(m_Control, block);
}

TEST_F(TlsfPoolTest, RandomisedChurnKeepsThePoolConsistent)
{
    std::vector<void*> live(64, nullptr);
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int step = 0; step < 5000; ++step)
    {
        void*& slot = live[next() % live.size()];
        const size_t size = 1 + next() % 3000;
        const size_t align = size_t(8) << (next() % 4);
        switch (next() % 3)
        {
        case 0:
            tlsf_free(m_Control, slot);
            slot = tlsf_memalign(m_Control, align, size);
            break;
        case 1:
            if (void* resized = tlsf_memalign_realloc(m_Control, slot, align, size))
                slot = resized;
            break;
        default:
            tlsf_free(m_Control, slot);
            slot = nullptr;
            break;
        }
        if (slot != nullptr)
        {
            ASSERT_EQ(reinterpret_cast<uintptr_t>(slot) % align, 0u);
        }
        if (step % 500 == 0)
        {
            ASSERT_EQ(tlsf_check(m_Control), 0) << "step " << step;
        }
    }
    for (void* block : live)
        tlsf_free(m_Control, block);
    EXPECT_EQ(Walk(m_Control).size(), 1u);
}

// A free block just the size the aligned search asks, starting 8 bytes past
// the alignment: the plain search takes it and keeps the tail too small to
// split, the exact one passes it by, and its block is just the size asked.
TEST(TlsfExactAlignment, ExactAlignedBlocksPassOverAHoleWhoseTailCouldNotSplit)
{
    constexpr size_t kPoolBytes = 64 * 1024;
    for (size_t width : {size_t(32), size_t(48), size_t(64), size_t(128), size_t(192)})
    {
        SCOPED_TRACE(width);
        for (bool exact : {false, true})
        {
            void* memory = std::aligned_alloc(16, kPoolBytes);
            tlsf_t control = tlsf_create(memory, kPoolBytes);
            ASSERT_NE(control, nullptr);
            // 16 usable bytes and a size word: the hole starts 8 past the alignment.
            void* before = tlsf_malloc(control, 32);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(before) % 16, 0u);
            const size_t holeSize = width + 48;
            void* hole = tlsf_malloc(control, holeSize);
            void* after = tlsf_malloc(control, 32);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(hole) % 16, 8u);
            ASSERT_EQ(tlsf_block_size(hole), holeSize);
            tlsf_free(control, hole);

            void* block = exact ? tlsf_memalign_exact(control, 16, width) : tlsf_memalign(control, 16, width);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
            if (exact)
            {
                EXPECT_EQ(tlsf_block_size(block), width);
            }
            else
            {
                // The case the exact search exists for.
                EXPECT_EQ(tlsf_block_size(block), width + 8);
            }
            EXPECT_EQ(tlsf_check(control), 0);
            for (void* used : {before, block, after})
                tlsf_free(control, used);
            EXPECT_EQ(Walk(control).size(), 1u);
            tlsf_destroy(control);
            std::free(memory);
        }
    }
}

// In a churned pool every exact block is just its size, at every alignment,
// whatever holes the churn left.
TEST_F(TlsfPoolTest, ExactBlocksInAChurnedPoolHaveJustTheirSize)
{
    std::vector<void*> live(64, nullptr);
    uint32_t seed = 777;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int step = 0; step < 4000; ++step)
    {
        void*& slot = live[next() % live.size()];
        tlsf_free(m_Control, slot);
        const size_t align = size_t(8) << (next() % 3);
        if (next() % 2 == 0)
        {
            slot = tlsf_memalign(m_Control, align, 1 + next() % 2000);
            continue;
        }
        const size_t size = 24 + 8 * (next() % 500);
        slot = tlsf_memalign_exact(m_Control, align, size);
        ASSERT_NE(slot, nullptr) << "step " << step;
        ASSERT_EQ(reinterpret_cast<uintptr_t>(slot) % align, 0u);
        ASSERT_EQ(tlsf_block_size(slot), size) << "step " << step;
    }
    EXPECT_EQ(tlsf_check(m_Control), 0);
    for (void* block : live)
        tlsf_free(m_Control, block);
    EXPECT_EQ(Walk(m_Control).size(), 1u);
}
