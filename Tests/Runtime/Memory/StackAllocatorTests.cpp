#include "Runtime/Memory/StackAllocator.h"

#include "Runtime/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A bootstrap manager: the fallback label's allocator is its fallback heap.
class StackAllocatorTest : public testing::Test
{
protected:
    StackAllocatorTest() : m_Stack(1024, kMemTempOverflow, "ALLOC_TEMP_THREAD", &m_Manager) {}

    AllocatorInterface* Fallback() { return m_Manager.GetFallbackAllocator(); }

    MemoryManager m_Manager;
    StackAllocator m_Stack;
};
} // namespace

TEST_F(StackAllocatorTest, FreeingOutOfOrderEmptiesTheStackWhenTheTopGoes)
{
    void* a = m_Stack.Allocate(100, 16);
    void* b = m_Stack.Allocate(100, 16);
    void* c = m_Stack.Allocate(100, 16);
    ASSERT_TRUE(m_Stack.OwnsAddress(a) && m_Stack.OwnsAddress(b) && m_Stack.OwnsAddress(c));
    EXPECT_EQ(m_Stack.GetAllocationCount(), 3);
    m_Stack.Deallocate(b);
    m_Stack.Deallocate(a);
    EXPECT_FALSE(m_Stack.IsEmpty());
    EXPECT_EQ(m_Stack.GetUsedBytes(), 100u);
    m_Stack.Deallocate(c);
    EXPECT_TRUE(m_Stack.IsEmpty());
    EXPECT_EQ(m_Stack.GetUsedBytes(), 0u);
    EXPECT_EQ(m_Stack.GetBookkeepingBytes(), 0u);
    EXPECT_EQ(m_Stack.Allocate(100, 16), a); // the space came back
}

TEST_F(StackAllocatorTest, WhatDoesNotFitGoesToTheFallbackLabelAndBack)
{
    // 1024 bytes: a 944-byte block plus its header leaves 64, then 50 usable.
    void* big = m_Stack.Allocate(944, 16);
    ASSERT_TRUE(m_Stack.OwnsAddress(big));
    void* spill = m_Stack.Allocate(100, 16);
    ASSERT_NE(spill, nullptr);
    EXPECT_FALSE(m_Stack.OwnsAddress(spill));
    EXPECT_TRUE(Fallback()->Contains(spill));
    EXPECT_EQ(m_Stack.GetAllocationCount(), 1); // counted only by the fallback
    EXPECT_TRUE(m_Stack.TryDeallocate(spill));
    EXPECT_EQ(Fallback()->GetAllocationCount(), 0);
    m_Stack.Deallocate(big);
}

TEST_F(StackAllocatorTest, AWideAlignmentLeavesAGapAndTheNextBlockFollowsTheEnd)
{
    char* first = static_cast<char*>(m_Stack.Allocate(8, 16));
    char* aligned = static_cast<char*>(m_Stack.Allocate(10, 64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    EXPECT_GE(aligned - first, 64);
    char* next = static_cast<char*>(m_Stack.Allocate(4, 16));
    EXPECT_EQ(next, reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(aligned + 10) + 15) & ~uintptr_t(15)) + 16);
    m_Stack.Deallocate(next);
    m_Stack.Deallocate(aligned);
    m_Stack.Deallocate(first);
    EXPECT_TRUE(m_Stack.IsEmpty());
}

TEST_F(StackAllocatorTest, ContainsOfAnEmptyStackIsTheFallbacksAnswer)
{
    void* block = m_Stack.Allocate(16, 16);
    m_Stack.Deallocate(block);
    EXPECT_FALSE(m_Stack.Contains(block)); // inside the buffer, but the stack is empty
    void* fallbackBlock = Fallback()->Allocate(32, 16);
    EXPECT_TRUE(m_Stack.Contains(fallbackBlock));
    Fallback()->Deallocate(fallbackBlock);
}

TEST_F(StackAllocatorTest, RequestSizeOnABusyStackWaitsForAMaintenanceThatFindsItEmpty)
{
    void* block = m_Stack.Allocate(16, 16);
    m_Stack.RequestSize(4096);
    EXPECT_EQ(m_Stack.GetBufferSize(), 1024u);
    m_Stack.FrameMaintenance(false);
    EXPECT_EQ(m_Stack.GetBufferSize(), 1024u);
    m_Stack.Deallocate(block);
    m_Stack.FrameMaintenance(false);
    EXPECT_EQ(m_Stack.GetBufferSize(), 4096u);
    EXPECT_EQ(m_Stack.GetReservedBytes(), 4096u);
    m_Stack.RequestSize(2048); // empty: at once
    EXPECT_EQ(m_Stack.GetBufferSize(), 2048u);
}

TEST_F(StackAllocatorTest, ARefusedResizeKeepsTheOldBuffer)
{
    void* block = m_Stack.Allocate(64, 16);
    m_Stack.Deallocate(block);
    m_Stack.RequestSize(size_t(1) << 62);
    EXPECT_EQ(m_Stack.GetBufferSize(), 1024u);
    void* again = m_Stack.Allocate(64, 16);
    EXPECT_EQ(again, block);
    m_Stack.Deallocate(again);
}

TEST_F(StackAllocatorTest, ReallocationGrowsTheTopInPlaceAndMovesOthers)
{
    char* lower = static_cast<char*>(m_Stack.Allocate(32, 16));
    char* top = static_cast<char*>(m_Stack.Allocate(32, 16));
    top[0] = 'x';
    EXPECT_EQ(m_Stack.Reallocate(top, 200, 16), top);
    EXPECT_EQ(m_Stack.GetPtrSize(top), 200u);
    lower[0] = 'y';
    char* moved = static_cast<char*>(m_Stack.Reallocate(lower, 64, 16));
    EXPECT_NE(moved, lower);
    EXPECT_EQ(moved[0], 'y');
    m_Stack.Deallocate(moved);
    m_Stack.Deallocate(top);
    EXPECT_TRUE(m_Stack.IsEmpty());
}

// Every order of freeing four blocks, through the general free and the
// inline pop: once the top goes, the space of every freed block below it
// comes back and no live block is handed out again.
TEST_F(StackAllocatorTest, EveryFreeOrderGivesBackExactlyTheSpaceAboveTheHighestLiveBlock)
{
    constexpr int kBlocks = 4;
    int order[kBlocks] = {0, 1, 2, 3};
    do
    {
        for (bool inlinePop : {false, true})
        {
            SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2] << order[3] << inlinePop);
            void* blocks[kBlocks];
            for (void*& block : blocks)
                block = m_Stack.Allocate(40, 16);
            bool live[kBlocks] = {true, true, true, true};
            for (int step = 0; step < kBlocks; ++step)
            {
                const int index = order[step];
                if (!inlinePop || !m_Stack.TryPopTop(blocks[index]))
                    m_Stack.Deallocate(blocks[index]);
                live[index] = false;
                int highest = -1;
                for (int other = 0; other < kBlocks; ++other)
                    highest = live[other] ? other : highest;
                EXPECT_EQ(m_Stack.GetUsedBytes(), size_t(40) * static_cast<size_t>(kBlocks - step - 1));
                // The next push lands right above the highest live block.
                void* probe = m_Stack.TryPush(40);
                if (highest + 1 < kBlocks)
                    EXPECT_EQ(probe, blocks[highest + 1]);
                else
                    EXPECT_GT(probe, blocks[kBlocks - 1]); // fresh space above the last block
                EXPECT_TRUE(m_Stack.TryPopTop(probe));
            }
            EXPECT_TRUE(m_Stack.IsEmpty());
            EXPECT_EQ(m_Stack.GetAllocationCount(), 0);
        }
    } while (std::next_permutation(order, order + kBlocks));
}

// The inline push takes the last byte of room and nothing past it, and
// refuses sizes no header can hold, on a stack with room and on one without
// a buffer at all.
TEST_F(StackAllocatorTest, TheInlinePushFillsTheBufferExactlyAndRefusesWhatDoesNotFit)
{
    struct Case
    {
        size_t first;
        size_t second;
        bool secondFits;
    };
    // 1024 bytes: a block takes 16 header bytes and its size rounded up to 16.
    const Case cases[] = {
        {1008, 1, false},
        {976, 1, true},
        {976, 16, true},
        {976, 17, false},
        {500, 480, true},
        {500, 481, false},
        {1, size_t(1) << 31, false},
        {1, ~size_t(0), false},
        {1, 0, false}, // size 0 is the full way's, which makes it 1 byte
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.second);
        void* first = m_Stack.TryPush(c.first);
        ASSERT_NE(first, nullptr);
        void* second = m_Stack.TryPush(c.second);
        EXPECT_EQ(second != nullptr, c.secondFits);
        if (second != nullptr)
        {
            EXPECT_TRUE(m_Stack.OwnsAddress(static_cast<char*>(second) + c.second - 1));
            EXPECT_TRUE(m_Stack.TryPopTop(second));
        }
        EXPECT_TRUE(m_Stack.TryPopTop(first));
        EXPECT_TRUE(m_Stack.IsEmpty());
        EXPECT_EQ(m_Stack.GetUsedBytes(), 0u);
    }
    EXPECT_EQ(m_Stack.TryPush(1009), nullptr);
}
