// Hand-over throughput of the loading queue's dynamic_ringbuffer against
// boost::lockfree::spsc_queue: one producer thread pushes a fixed number of
// 4-byte instance IDs or 24-byte upload records while the benchmark thread
// pops them, the way the loading thread and the main thread share them.
// The peer has a fixed capacity and the producer spins when it is full; the
// ring buffer grows its chain instead.

#include "Runtime/Assets/PreloadManagerRingBuffer.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/spsc_queue.hpp>

#include <cstdint>
#include <cstring>
#include <thread>

namespace
{
constexpr uint32_t kItems = 1u << 20;
constexpr size_t kPeerCapacity = 8192;

template<size_t N> struct Item
{
    uint32_t value;
    uint8_t rest[N - 4];
};

template<size_t N> void BM_RingBuffer(benchmark::State& state)
{
    for (auto _ : state)
    {
        dynamic_ringbuffer buffer(N == 4 ? 4096 : 24576, kMemTempAlloc);
        std::thread producer([&] {
            Item<N> item = {};
            for (uint32_t i = 0; i < kItems; ++i)
            {
                item.value = i;
                while (!buffer.Push(&item, N))
                    ;
            }
        });
        uint64_t sum = 0;
        for (uint32_t received = 0; received < kItems;)
        {
            const void* item = buffer.Peek(N);
            if (item == nullptr)
                continue;
            uint32_t value = 0;
            std::memcpy(&value, item, 4);
            sum += value;
            buffer.Pop(N);
            ++received;
        }
        producer.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}

template<size_t N> void BM_BoostSpscQueue(benchmark::State& state)
{
    for (auto _ : state)
    {
        boost::lockfree::spsc_queue<Item<N>> queue(kPeerCapacity);
        std::thread producer([&] {
            Item<N> item = {};
            for (uint32_t i = 0; i < kItems; ++i)
            {
                item.value = i;
                while (!queue.push(item))
                    ;
            }
        });
        uint64_t sum = 0;
        Item<N> item;
        for (uint32_t received = 0; received < kItems;)
        {
            if (!queue.pop(item))
                continue;
            sum += item.value;
            ++received;
        }
        producer.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}

BENCHMARK_TEMPLATE(BM_RingBuffer, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_BoostSpscQueue, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_RingBuffer, 24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_BoostSpscQueue, 24)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
