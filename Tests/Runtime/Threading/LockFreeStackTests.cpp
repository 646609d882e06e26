#include "Runtime/Threading/LockFreeStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct TestNode : LockFreeNode
{
    int value = 0;
    std::atomic<int> owners{0};
};

std::vector<int> DrainValues(LockFreeStack& stack)
{
    std::vector<int> values;
    while (LockFreeNode* node = stack.Pop())
        values.push_back(static_cast<TestNode*>(node)->value);
    return values;
}

class LockFreeStackTest : public ::testing::Test
{
protected:
    void PushValues(std::initializer_list<int> valuesBottomFirst)
    {
        for (int value : valuesBottomFirst)
        {
            m_Nodes[value].value = value;
            m_Stack.Push(&m_Nodes[value]);
        }
    }

    LockFreeStack m_Stack;
    TestNode m_Nodes[8];
};

TEST_F(LockFreeStackTest, IsLaidOutAsPointerAndTagOnSixteenBytes)
{
    EXPECT_EQ(alignof(LockFreeStack), 16u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&m_Stack) % 16, 0u);
    const TaggedPointer head = m_Stack.LoadHead();
    EXPECT_EQ(head.pointer, nullptr);
    EXPECT_EQ(head.tag, 0u);
    EXPECT_TRUE(m_Stack.IsEmpty());
}

TEST_F(LockFreeStackTest, PopsInReverseOrderOfPushes)
{
    PushValues({1, 2, 3});
    EXPECT_FALSE(m_Stack.IsEmpty());
    EXPECT_EQ(DrainValues(m_Stack), (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(m_Stack.IsEmpty());
}

TEST_F(LockFreeStackTest, EveryChangeIncrementsTheTag)
{
    PushValues({1, 2});
    EXPECT_EQ(m_Stack.LoadHead().tag, 2u);
    m_Stack.Pop();
    EXPECT_EQ(m_Stack.LoadHead().tag, 3u);
    m_Stack.PopAll();
    EXPECT_EQ(m_Stack.LoadHead().tag, 4u);
}

TEST_F(LockFreeStackTest, PopOnEmptyGivesNullAndLeavesTheTag)
{
    PushValues({1});
    m_Stack.Pop();
    const std::uint64_t tag = m_Stack.LoadHead().tag;
    EXPECT_EQ(m_Stack.Pop(), nullptr);
    EXPECT_EQ(m_Stack.PopAll(), nullptr);
    EXPECT_EQ(m_Stack.LoadHead().tag, tag);
}

TEST_F(LockFreeStackTest, PushListPublishesARunAboveTheOldTopInOneChange)
{
    PushValues({1});
    for (int value : {4, 5, 6})
        m_Nodes[value].value = value;
    m_Nodes[4].StoreNext(&m_Nodes[5]);
    m_Nodes[5].StoreNext(&m_Nodes[6]);
    const std::uint64_t tag = m_Stack.LoadHead().tag;
    m_Stack.PushList(&m_Nodes[4], &m_Nodes[6]);
    EXPECT_EQ(m_Stack.LoadHead().tag, tag + 1);
    EXPECT_EQ(DrainValues(m_Stack), (std::vector<int>{4, 5, 6, 1}));
}

TEST_F(LockFreeStackTest, PopAllDetachesTheWholeChainTopFirst)
{
    PushValues({1, 2, 3});
    LockFreeNode* chain = m_Stack.PopAll();
    EXPECT_TRUE(m_Stack.IsEmpty());
    std::vector<int> values;
    for (LockFreeNode* node = chain; node != nullptr; node = node->LoadNext())
        values.push_back(static_cast<TestNode*>(node)->value);
    EXPECT_EQ(values, (std::vector<int>{3, 2, 1}));
}

// A pop that read the head {A, tag} and A's link, then stalled while another
// thread changed the stack, must fail its exchange even when A is back on
// top: a bare pointer comparison would accept it and install a stale link.
struct InterferenceCase
{
    const char* name;
    void (*interfere)(LockFreeStack& stack);
    bool sameNodeOnTop;             // a bare pointer comparison would accept the stale exchange
    std::vector<int> expectedAfter; // top first, as the other thread left it
};

const InterferenceCase kInterferenceCases[] = {
    {"pop A, push A, pop A",
     [](LockFreeStack& stack) {
         LockFreeNode* a = stack.Pop();
         stack.Push(a);
         stack.Pop();
     },
     false,
     {2, 3}},
    {"pop A, pop B, push A (the classic reuse)",
     [](LockFreeStack& stack) {
         LockFreeNode* a = stack.Pop();
         stack.Pop();
         stack.Push(a);
     },
     true,
     {1, 3}},
    {"pop A, push A", [](LockFreeStack& stack) { stack.Push(stack.Pop()); }, true, {1, 2, 3}},
};

TEST_F(LockFreeStackTest, StalledPopFailsWhenAnotherThreadChangedTheStack)
{
    for (const InterferenceCase& interference : kInterferenceCases)
    {
        SCOPED_TRACE(interference.name);
        LockFreeStack stack;
        TestNode nodes[4];
        for (int value : {3, 2, 1})
        {
            nodes[value].value = value;
            stack.Push(&nodes[value]);
        }

        // The stalled popper's view: top A (1) with link B (2).
        TaggedPointer observed = stack.LoadHead();
        LockFreeNode* observedNext = static_cast<LockFreeNode*>(observed.pointer)->LoadNext();
        ASSERT_EQ(observed.pointer, &nodes[1]);
        ASSERT_EQ(observedNext, &nodes[2]);

        std::thread other([&] { interference.interfere(stack); });
        other.join();

        EXPECT_EQ(stack.LoadHead().pointer == &nodes[1], interference.sameNodeOnTop);
        EXPECT_FALSE(stack.TryPop(observed, observedNext));
        // The failed exchange hands back the current head for the retry.
        EXPECT_EQ(observed.pointer, stack.LoadHead().pointer);
        EXPECT_EQ(observed.tag, stack.LoadHead().tag);

        // Nothing was corrupted: the stack is exactly as the other thread left it.
        EXPECT_EQ(DrainValues(stack), interference.expectedAfter);
    }
}

TEST(LockFreeStackCreateTest, CreatesAZeroedAlignedStack)
{
    LockFreeStack* stack = CreateLockFreeStack();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(stack) % 16, 0u);
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(stack->LoadHead().tag, 0u);
    TestNode node;
    stack->Push(&node);
    EXPECT_EQ(stack->Pop(), &node);
    DestroyLockFreeStack(stack);
}

// Threads pass a fixed set of nodes through one stack, each claim checked for
// exclusive ownership; nothing may be lost or duplicated.
TEST(LockFreeStackStressTest, ManyThreadsPushAndPopWithoutLosingNodes)
{
    const int kThreads = 8;
    const int kNodes = 64;
    const int kRoundsPerThread = 20000;
    LockFreeStack stack;
    std::vector<TestNode> nodes(kNodes);
    for (int i = 0; i < kNodes; ++i)
    {
        nodes[i].value = i;
        stack.Push(&nodes[i]);
    }

    std::atomic<int> doubleOwnership{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            TestNode* held[4];
            for (int round = 0; round < kRoundsPerThread; ++round)
            {
                const int batch = 1 + (round + t) % 4;
                int taken = 0;
                for (; taken < batch; ++taken)
                {
                    TestNode* node = static_cast<TestNode*>(stack.Pop());
                    if (node == nullptr)
                        break;
                    if (node->owners.fetch_add(1, std::memory_order_relaxed) != 0)
                        doubleOwnership.fetch_add(1, std::memory_order_relaxed);
                    held[taken] = node;
                }
                for (int i = 0; i < taken; ++i)
                    held[i]->owners.fetch_sub(1, std::memory_order_relaxed);
                if (taken >= 2 && round % 2 == 0)
                {
                    // Hand back as one pre-linked run.
                    for (int i = 0; i + 1 < taken; ++i)
                        held[i]->StoreNext(held[i + 1]);
                    stack.PushList(held[0], held[taken - 1]);
                }
                else
                {
                    for (int i = 0; i < taken; ++i)
                        stack.Push(held[i]);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(doubleOwnership.load(), 0);
    std::vector<int> seen(kNodes, 0);
    int count = 0;
    for (LockFreeNode* node = stack.PopAll(); node != nullptr; node = node->LoadNext())
    {
        ++count;
        ++seen[static_cast<TestNode*>(node)->value];
        ASSERT_LE(count, kNodes) << "the chain loops";
    }
    EXPECT_EQ(count, kNodes);
    for (int i = 0; i < kNodes; ++i)
        EXPECT_EQ(seen[i], 1) << "node " << i;
}
} // namespace
