#include "Runtime/Threading/LockFreeQueue.h"

#include "Runtime/Threading/LockFreeStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
void* Word(std::uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}

std::uintptr_t Value(const void* word)
{
    return reinterpret_cast<std::uintptr_t>(word);
}

void Fill(LockFreeQueueNode& node, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c)
{
    node.StorePayload(0, Word(a));
    node.StorePayload(1, Word(b));
    node.StorePayload(2, Word(c));
}

class LockFreeQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Queue = CreateLockFreeQueue(kMemThread);
        ASSERT_NE(m_Queue, nullptr);
    }
    void TearDown() override { DestroyLockFreeQueue(m_Queue, kMemThread); }

    LockFreeQueue* m_Queue = nullptr;
    LockFreeQueueNode m_Nodes[8] = {};
};

TEST_F(LockFreeQueueTest, StartsEmptyWithOneDummyNode)
{
    EXPECT_TRUE(m_Queue->IsEmpty());
    EXPECT_EQ(m_Queue->Dequeue(), nullptr);
    EXPECT_EQ(m_Queue->GetLabel(), kMemThread);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m_Queue) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m_Queue->GetTail()) % 16, 0u);
}

TEST_F(LockFreeQueueTest, OneElementComesBackAsThePayloadOfTheOldDummy)
{
    LockFreeQueueNode* firstDummy = m_Queue->GetTail();
    Fill(m_Nodes[0], 11, 22, 33);
    m_Queue->Enqueue(&m_Nodes[0]);
    EXPECT_FALSE(m_Queue->IsEmpty());
    EXPECT_EQ(m_Queue->GetTail(), &m_Nodes[0]);

    LockFreeQueueNode* node = m_Queue->Dequeue();
    ASSERT_NE(node, nullptr);
    // The caller gets the old dummy carrying the payload; the enqueued node
    // stays in the queue as the new dummy.
    EXPECT_EQ(node, firstDummy);
    EXPECT_EQ(Value(node->LoadPayload(0)), 11u);
    EXPECT_EQ(Value(node->LoadPayload(1)), 22u);
    EXPECT_EQ(Value(node->LoadPayload(2)), 33u);
    EXPECT_TRUE(m_Queue->IsEmpty());
    EXPECT_EQ(m_Queue->Dequeue(), nullptr);
    EXPECT_EQ(m_Queue->GetTail(), &m_Nodes[0]);

    // The returned dummy is ours now; put it back where the queue can free it.
    m_Queue->Enqueue(node);
    EXPECT_NE(m_Queue->Dequeue(), nullptr);
}

TEST_F(LockFreeQueueTest, DequeuesInEnqueueOrderAcrossSingleNodesAndLists)
{
    for (int i = 0; i < 6; ++i)
        Fill(m_Nodes[i], 100 + i, 0, 0);
    m_Queue->Enqueue(&m_Nodes[0]);
    m_Nodes[1].StoreNext(&m_Nodes[2]);
    m_Nodes[2].StoreNext(&m_Nodes[3]);
    m_Queue->EnqueueList(&m_Nodes[1], &m_Nodes[3]);
    m_Queue->Enqueue(&m_Nodes[4]);

    std::vector<std::uintptr_t> order;
    std::vector<LockFreeQueueNode*> returned;
    while (LockFreeQueueNode* node = m_Queue->Dequeue())
    {
        order.push_back(Value(node->LoadPayload(0)));
        returned.push_back(node);
    }
    EXPECT_EQ(order, (std::vector<std::uintptr_t>{100, 101, 102, 103, 104}));
    EXPECT_TRUE(m_Queue->IsEmpty());
    // The queue's own first dummy came back first; the last element's node is
    // the dummy now, and the destroy frees the tail, so hand that role back.
    EXPECT_EQ(m_Queue->GetTail(), &m_Nodes[4]);
    m_Queue->Enqueue(returned.front());
    m_Queue->Dequeue();
}

// Producers take nodes from a shared pool, consumers return the nodes that
// Dequeue hands them, so nodes are recycled while other threads may still be
// looking at them. Every element must arrive exactly once, and the elements
// of one producer in the order it sent them.
TEST(LockFreeQueueStressTest, ManyProducersAndConsumersLoseNothing)
{
    const int kProducers = 4;
    const int kConsumers = 4;
    const int kPerProducer = 50000;
    const int kPoolNodes = 256;

    LockFreeQueue* queue = CreateLockFreeQueue(kMemThread);
    ASSERT_NE(queue, nullptr);
    std::vector<LockFreeQueueNode> pool(kPoolNodes);
    LockFreeStack freeNodes;
    for (LockFreeQueueNode& node : pool)
        freeNodes.Push(&node);

    std::vector<std::atomic<std::uint8_t>> received(static_cast<std::size_t>(kProducers) * kPerProducer);
    std::atomic<int> consumed{0};
    std::atomic<int> outOfOrder{0};
    std::atomic<int> duplicates{0};

    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
    {
        threads.emplace_back([&, p] {
            for (int sequence = 0; sequence < kPerProducer; ++sequence)
            {
                LockFreeNode* node;
                while ((node = freeNodes.Pop()) == nullptr)
                    std::this_thread::yield();
                LockFreeQueueNode* queueNode = static_cast<LockFreeQueueNode*>(node);
                Fill(*queueNode, static_cast<std::uintptr_t>(p), static_cast<std::uintptr_t>(sequence), 0xC0FFEE);
                queue->Enqueue(queueNode);
            }
        });
    }
    for (int c = 0; c < kConsumers; ++c)
    {
        threads.emplace_back([&] {
            std::vector<long> lastSeen(kProducers, -1);
            while (consumed.load(std::memory_order_relaxed) < kProducers * kPerProducer)
            {
                LockFreeQueueNode* node = queue->Dequeue();
                if (node == nullptr)
                {
                    std::this_thread::yield();
                    continue;
                }
                const std::uintptr_t producer = Value(node->LoadPayload(0));
                const std::uintptr_t sequence = Value(node->LoadPayload(1));
                const std::uintptr_t check = Value(node->LoadPayload(2));
                freeNodes.Push(node);
                if (producer >= kProducers || sequence >= kPerProducer || check != 0xC0FFEE)
                {
                    duplicates.fetch_add(1, std::memory_order_relaxed);
                    consumed.fetch_add(1, std::memory_order_relaxed);
                    continue;
                }
                if (static_cast<long>(sequence) <= lastSeen[producer])
                    outOfOrder.fetch_add(1, std::memory_order_relaxed);
                lastSeen[producer] = static_cast<long>(sequence);
                if (received[producer * kPerProducer + sequence].fetch_add(1, std::memory_order_relaxed) != 0)
                    duplicates.fetch_add(1, std::memory_order_relaxed);
                consumed.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(duplicates.load(), 0);
    EXPECT_EQ(outOfOrder.load(), 0);
    int missing = 0;
    for (const std::atomic<std::uint8_t>& flag : received)
        missing += flag.load() == 0 ? 1 : 0;
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(queue->IsEmpty());

    // Producers take nodes from the shared free list, so the queue's own node
    // may have gone round again and be the dummy now. Otherwise the dummy is a
    // pool node: swap the own node back in so that the destroy frees what the
    // create allocated.
    int poolNodesFree = 0;
    LockFreeQueueNode* ownDummy = nullptr;
    while (LockFreeNode* node = freeNodes.Pop())
    {
        LockFreeQueueNode* queueNode = static_cast<LockFreeQueueNode*>(node);
        if (queueNode >= pool.data() && queueNode < pool.data() + kPoolNodes)
            ++poolNodesFree;
        else
            ownDummy = queueNode;
    }
    if (ownDummy == nullptr)
    {
        EXPECT_EQ(poolNodesFree, kPoolNodes);
    }
    else
    {
        EXPECT_EQ(poolNodesFree, kPoolNodes - 1);
        queue->Enqueue(ownDummy);
        queue->Dequeue();
    }
    DestroyLockFreeQueue(queue, kMemThread);
}
} // namespace
