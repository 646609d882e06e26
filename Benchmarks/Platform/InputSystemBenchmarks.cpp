// The input layer against plain standard containers: GetAxis("Horizontal")
// over the 18 default axes against an unordered_map<string, float> lookup;
// queueing 24-byte native events on the main thread against appending to a
// byte vector; and from 4 producer threads, drained by the main thread,
// against a mutex-guarded deque, unbounded and held to the ring's capacity.
// Goals: the axis lookup at least as fast, main-thread queueing at least 0.9
// times, the threaded queueing at least as fast.
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Platform/Linux/Input/InputManager.h"
#include "Platform/Linux/Input/NativeInputSystem.h"
#include "Runtime/Player/MainThreadID.h"

namespace
{
constexpr int kEventsPerBatch = 256;
constexpr int kProducers = 4;
constexpr int kEventsPerProducer = 2000;

struct Event24
{
    uint8_t bytes[24];
};

Event24 MakeEvent(int32_t value)
{
    Event24 event{};
    NativeInputEventHeader header{kNativeEventKeyDown, 24, 1, 0.0};
    std::memcpy(event.bytes, &header, sizeof header);
    std::memcpy(event.bytes + 20, &value, sizeof value);
    return event;
}

int64_t g_Delivered = 0;
void CountEvents(int32_t count, const void*)
{
    g_Delivered += count;
}

void EnsureNativeInput()
{
    static const bool s_Ready = [] {
        SetMainThreadID(pthread_self());
        CreateNativeInputSystem();
        static NativeInputCallbacks callbacks;
        callbacks.notifyEvents = &CountEvents;
        SetNativeInputCallbacks(&callbacks);
        return true;
    }();
    (void)s_Ready;
}

void BM_OrvixGetAxis(benchmark::State& state)
{
    BuildKeyNameMap();
    InputManager input(kMemBaseObject, kObjectCreateNormal);
    const EngineString name("Horizontal");
    for (auto _ : state)
        benchmark::DoNotOptimize(input.GetAxis(name));
}
BENCHMARK(BM_OrvixGetAxis);

void BM_StdUnorderedMapLookup(benchmark::State& state)
{
    std::unordered_map<std::string, float> axes;
    for (const char* name : {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y",
                             "Mouse ScrollWheel", "Submit", "Cancel"})
        axes[name] = 0.0f;
    const std::string name("Horizontal");
    for (auto _ : state)
        benchmark::DoNotOptimize(axes.find(name)->second);
}
BENCHMARK(BM_StdUnorderedMapLookup);

void BM_OrvixQueueOnMainThread(benchmark::State& state)
{
    EnsureNativeInput();
    const Event24 event = MakeEvent(1);
    for (auto _ : state)
    {
        for (int i = 0; i < kEventsPerBatch; ++i)
            QueueNativeInputEvent(event.bytes);
        state.PauseTiming();
        SendNativeInputEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEventsPerBatch);
}
BENCHMARK(BM_OrvixQueueOnMainThread);

void BM_StdVectorAppend(benchmark::State& state)
{
    const Event24 event = MakeEvent(1);
    std::vector<uint8_t> bytes;
    bytes.reserve(8192);
    for (auto _ : state)
    {
        for (int i = 0; i < kEventsPerBatch; ++i)
            bytes.insert(bytes.end(), event.bytes, event.bytes + sizeof event.bytes);
        state.PauseTiming();
        benchmark::DoNotOptimize(bytes.data());
        bytes.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEventsPerBatch);
}
BENCHMARK(BM_StdVectorAppend);

void BM_OrvixQueueFromFourThreads(benchmark::State& state)
{
    EnsureNativeInput();
    for (auto _ : state)
    {
        const int64_t target = g_Delivered + kProducers * kEventsPerProducer;
        std::vector<std::thread> producers;
        for (int t = 0; t < kProducers; ++t)
        {
            producers.emplace_back([t] {
                const Event24 event = MakeEvent(t);
                for (int i = 0; i < kEventsPerProducer; ++i)
                    QueueNativeInputEvent(event.bytes);
            });
        }
        while (g_Delivered < target)
            SendNativeInputEvents();
        for (std::thread& producer : producers)
            producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kProducers * kEventsPerProducer);
}
BENCHMARK(BM_OrvixQueueFromFourThreads)->UseRealTime();

void BM_StdMutexDequeFromFourThreads(benchmark::State& state)
{
    std::mutex mutex;
    std::deque<Event24> queue;
    for (auto _ : state)
    {
        std::vector<std::thread> producers;
        for (int t = 0; t < kProducers; ++t)
        {
            producers.emplace_back([t, &mutex, &queue] {
                const Event24 event = MakeEvent(t);
                for (int i = 0; i < kEventsPerProducer; ++i)
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    queue.push_back(event);
                }
            });
        }
        int64_t taken = 0;
        std::vector<uint8_t> batch;
        while (taken < kProducers * kEventsPerProducer)
        {
            std::lock_guard<std::mutex> lock(mutex);
            while (!queue.empty())
            {
                batch.insert(batch.end(), queue.front().bytes, queue.front().bytes + 24);
                queue.pop_front();
                ++taken;
            }
            batch.clear();
        }
        for (std::thread& producer : producers)
            producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kProducers * kEventsPerProducer);
}
BENCHMARK(BM_StdMutexDequeFromFourThreads)->UseRealTime();

// The same deque held to the ring's capacity (4096 bytes of 28-byte records)
// with the ring's back-off: a producer that finds it full sleeps 1 ms. The
// unbounded deque above never makes a producer wait; this one compares the
// queueing itself under the same back-pressure.
void BM_StdMutexDequeBoundedFromFourThreads(benchmark::State& state)
{
    constexpr size_t kCapacityRecords = (kNativeInputRingSize - 1) / 28;
    std::mutex mutex;
    std::deque<Event24> queue;
    for (auto _ : state)
    {
        std::vector<std::thread> producers;
        for (int t = 0; t < kProducers; ++t)
        {
            producers.emplace_back([t, &mutex, &queue] {
                const Event24 event = MakeEvent(t);
                for (int i = 0; i < kEventsPerProducer; ++i)
                {
                    for (;;)
                    {
                        {
                            std::lock_guard<std::mutex> lock(mutex);
                            if (queue.size() < kCapacityRecords)
                            {
                                queue.push_back(event);
                                break;
                            }
                        }
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                }
            });
        }
        int64_t taken = 0;
        std::vector<uint8_t> batch;
        while (taken < kProducers * kEventsPerProducer)
        {
            std::lock_guard<std::mutex> lock(mutex);
            while (!queue.empty())
            {
                batch.insert(batch.end(), queue.front().bytes, queue.front().bytes + 24);
                queue.pop_front();
                ++taken;
            }
            batch.clear();
        }
        for (std::thread& producer : producers)
            producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kProducers * kEventsPerProducer);
}
BENCHMARK(BM_StdMutexDequeBoundedFromFourThreads)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
