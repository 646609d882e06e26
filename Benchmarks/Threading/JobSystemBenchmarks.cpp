// The job system against oneTBB: a parallel loop over 1,000,000 tiny items
// split by SplitJobRanges against tbb::parallel_for, and one empty job
// submitted and completed from the main thread against a task_group's run
// and wait.

#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/JobScheduler.h"
#include "Runtime/Threading/JobSystem.h"

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <cstdint>
#include <vector>

namespace
{
const std::size_t kItems = 1000000;

void EnsureJobSystem()
{
    if (!JobSchedulerExists())
    {
        SetMainThreadID(pthread_self());
        CreateJobScheduler("Orvix Job System", "Worker Thread", -1);
    }
}

inline void TinyWork(std::uint32_t* data, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end; ++i)
        data[i] = data[i] * 1664525u + 1013904223u;
}

struct LoopData
{
    std::uint32_t* data;
    JobRange ranges[kMaxJobRanges];
};

void RunRange(void* userData, unsigned index)
{
    LoopData* loop = static_cast<LoopData*>(userData);
    const JobRange& range = loop->ranges[index];
    TinyWork(loop->data, range.start, range.start + range.count);
}

void BM_OrvixParallelLoop(benchmark::State& state)
{
    EnsureJobSystem();
    std::vector<std::uint32_t> data(kItems, 1);
    LoopData loop;
    loop.data = data.data();
    for (auto _ : state)
    {
        const int count = SplitJobRanges(loop.ranges, kItems, 1024);
        JobSyncPoint syncPoint;
        SubmitParallelJob(syncPoint, &RunRange, &loop, count);
        CompleteJobSyncPoint(syncPoint);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_OrvixParallelLoop)->UseRealTime();

void BM_TbbParallelFor(benchmark::State& state)
{
    std::vector<std::uint32_t> data(kItems, 1);
    for (auto _ : state)
    {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, kItems),
            [&](const tbb::blocked_range<std::size_t>& range) { TinyWork(data.data(), range.begin(), range.end()); });
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_TbbParallelFor)->UseRealTime();

void EmptyJob(void*) {}

void BM_OrvixEmptyJob(benchmark::State& state)
{
    EnsureJobSystem();
    for (auto _ : state)
    {
        JobSyncPoint syncPoint;
        SubmitJob(syncPoint, &EmptyJob, nullptr);
        CompleteJobSyncPoint(syncPoint);
    }
}
BENCHMARK(BM_OrvixEmptyJob)->UseRealTime();

void BM_TbbTaskGroupEmptyJob(benchmark::State& state)
{
    tbb::task_group group;
    for (auto _ : state)
    {
        group.run([] {});
        group.wait();
    }
}
BENCHMARK(BM_TbbTaskGroupEmptyJob)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
