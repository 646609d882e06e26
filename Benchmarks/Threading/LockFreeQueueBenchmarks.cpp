// Hand-over throughput of LockFreeQueue against boost::lockfree::queue:
// 4 producers and 4 consumers move a fixed number of 64-bit items per pass.
//
// Our queue is intrusive, so the benchmark pools its nodes the way an owner
// of such a queue does: each thread keeps a private run of free nodes; a
// producer refills its run by taking the whole shared pool at once
// (LockFreeStack::PopAll), a consumer hands the nodes that Dequeue gives it
// back in runs (LockFreeStack::PushList). The peer pools its nodes one at a
// time inside push and pop.

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/LockFreeQueue.h"
#include "Runtime/Threading/LockFreeStack.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/queue.hpp>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
const int kProducers = 4;
const int kConsumers = 4;
const std::uint64_t kItemsPerProducer = 1 << 17;
const int kPoolNodes = 4096;
const int kReturnRun = 32;

// Ends a consumer; sent once per consumer after every producer has finished,
// so in FIFO order it arrives after all real items.
const std::uint64_t kStopItem = ~std::uint64_t{0};

std::uint64_t Item(int producer, std::uint64_t sequence)
{
    return (static_cast<std::uint64_t>(producer) << 32) | sequence;
}

// The sum of every item the producers send, to prove nothing was lost.
std::uint64_t ExpectedSum()
{
    std::uint64_t sum = 0;
    for (int p = 0; p < kProducers; ++p)
        for (std::uint64_t s = 0; s < kItemsPerProducer; ++s)
            sum += Item(p, s);
    return sum;
}

// One pass. `Queue` offers a per-thread `Context`, Push(context, item),
// Pop(context, item&) -> bool and Flush(context) at a thread's end.
// Returns the sum of the items received.
template<typename Queue> std::uint64_t RunPass(Queue& queue)
{
    std::atomic<std::uint64_t> sum{0};
    std::vector<std::thread> consumers;
    std::vector<std::thread> producers;
    for (int c = 0; c < kConsumers; ++c)
    {
        consumers.emplace_back([&] {
            typename Queue::Context context;
            std::uint64_t localSum = 0;
            for (;;)
            {
                std::uint64_t item;
                if (!queue.Pop(context, item))
                    continue;
                if (item == kStopItem)
                    break;
                localSum += item;
            }
            queue.Flush(context);
            sum.fetch_add(localSum, std::memory_order_relaxed);
        });
    }
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back([p, &queue] {
            typename Queue::Context context;
            for (std::uint64_t s = 0; s < kItemsPerProducer; ++s)
                queue.Push(context, Item(p, s));
            queue.Flush(context);
        });
    }
    for (std::thread& producer : producers)
        producer.join();
    {
        typename Queue::Context context;
        for (int c = 0; c < kConsumers; ++c)
            queue.Push(context, kStopItem);
        queue.Flush(context);
    }
    for (std::thread& consumer : consumers)
        consumer.join();
    return sum.load();
}

class EngineQueue
{
public:
    struct Context
    {
        LockFreeNode* first = nullptr;
        LockFreeNode* last = nullptr;
        int count = 0;
    };

    EngineQueue()
        : m_Queue(CreateLockFreeQueue(kMemThread)),
          m_Nodes(
              static_cast<LockFreeQueueNode*>(AllocateMemory(sizeof(LockFreeQueueNode) * kPoolNodes, 16, kMemThread)))
    {
        if (m_Nodes != nullptr)
            for (int i = 0; i < kPoolNodes; ++i)
                m_Pool.Push(&m_Nodes[i]);
    }

    ~EngineQueue()
    {
        // The queue's own first dummy sits in the pool now; put it back in
        // the queue so that the destroy frees what the create allocated.
        LockFreeQueueNode* ownDummy = nullptr;
        while (LockFreeNode* node = m_Pool.Pop())
        {
            LockFreeQueueNode* queueNode = static_cast<LockFreeQueueNode*>(node);
            if (queueNode < m_Nodes || queueNode >= m_Nodes + kPoolNodes)
                ownDummy = queueNode;
        }
        if (m_Queue != nullptr && ownDummy != nullptr)
        {
            m_Queue->Enqueue(ownDummy);
            m_Queue->Dequeue();
        }
        DestroyLockFreeQueue(m_Queue, kMemThread);
        FreeMemory(m_Nodes, kMemThread);
    }

    bool IsValid() const { return m_Queue != nullptr && m_Nodes != nullptr; }

    void Push(Context& context, std::uint64_t item)
    {
        while (context.first == nullptr)
        {
            context.first = m_Pool.PopAll();
            if (context.first == nullptr)
                std::this_thread::yield();
        }
        LockFreeQueueNode* node = static_cast<LockFreeQueueNode*>(context.first);
        context.first = node->LoadNext();
        node->StorePayload(0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(item)));
        m_Queue->Enqueue(node);
    }

    bool Pop(Context& context, std::uint64_t& item)
    {
        LockFreeQueueNode* node = m_Queue->Dequeue();
        if (node == nullptr)
        {
            // Idle: give back what we hold so that producers never starve.
            Flush(context);
            return false;
        }
        item = reinterpret_cast<std::uintptr_t>(node->LoadPayload(0));
        node->StoreNext(context.first);
        if (context.first == nullptr)
            context.last = node;
        context.first = node;
        if (++context.count == kReturnRun)
            Flush(context);
        return true;
    }

    // Returns the thread's spare nodes to the pool.
    void Flush(Context& context)
    {
        if (context.first == nullptr)
            return;
        if (context.last == nullptr) // a producer's run: find its end
        {
            context.last = context.first;
            while (LockFreeNode* next = context.last->LoadNext())
                context.last = next;
        }
        m_Pool.PushList(context.first, context.last);
        context = Context();
    }

private:
    LockFreeQueue* m_Queue;
    LockFreeQueueNode* m_Nodes;
    LockFreeStack m_Pool;
};

class PeerQueue
{
public:
    struct Context
    {
    };

    PeerQueue() : m_Queue(kPoolNodes) {}

    void Push(Context&, std::uint64_t item)
    {
        while (!m_Queue.push(item))
            std::this_thread::yield();
    }
    bool Pop(Context&, std::uint64_t& item) { return m_Queue.pop(item); }
    void Flush(Context&) {}

private:
    boost::lockfree::queue<std::uint64_t> m_Queue;
};

template<typename Queue> void RunBenchmark(benchmark::State& state, Queue& queue)
{
    const std::uint64_t expected = ExpectedSum();
    for (auto _ : state)
    {
        if (RunPass(queue) != expected)
        {
            state.SkipWithError("items lost");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kItemsPerProducer * kProducers));
}

void BM_LockFreeQueue(benchmark::State& state)
{
    EngineQueue queue;
    if (!queue.IsValid())
    {
        state.SkipWithError("out of memory");
        return;
    }
    RunBenchmark(state, queue);
}

void BM_BoostLockFreeQueue(benchmark::State& state)
{
    PeerQueue queue;
    RunBenchmark(state, queue);
}

BENCHMARK(BM_LockFreeQueue)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BoostLockFreeQueue)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace

BENCHMARK_MAIN();
