// One round of the delayed-call queue at 10,000 calls: queue them (one in
// eight repeating), cancel every call of five of the hundred owners, and run
// two passes that take the due calls (requeueing the repeating ones); the
// repeating calls left are cancelled outside the timing. The peer keeps the same records in an
// absl::btree_multiset ordered by due time and does the same work per call:
// the owner's lookup in the instance-ID map and the callback.
#include <benchmark/benchmark.h>

#include <absl/container/btree_set.h>

#include <cstdint>
#include <vector>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
constexpr int kCallCount = 10000;
constexpr int kOwnerCount = 100;
constexpr int kCancelledOwners = 5;

GameClockValues g_Clocks;
void ReadClocks(GameClockValues& out)
{
    out = g_Clocks;
}
void SetTime(double time)
{
    g_Clocks.fixedTime = g_Clocks.frameTime = g_Clocks.activeTime = time;
}

int64_t g_Calls = 0;
int32_t CountCall(Object*, void*)
{
    ++g_Calls;
    return 1;
}
int64_t g_Cleanups = 0;
void CountCleanup(void*)
{
    ++g_Cleanups;
}

struct CallPlan
{
    float delay;
    float rate;
    int owner;
};

// The owners are delayed-call managers too: any live object will do.
struct World
{
    World()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterGameManagerClasses();
        RegisterDelayedCallManagerClass();
        GetTypeRegistry()->InitializeAllTypes();
        SetGameClockReader(&ReadClocks);
        const TypeRecord* type = DelayedCallManager::GetClassType();
        manager = static_cast<DelayedCallManager*>(ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal));
        for (int i = 0; i < kOwnerCount; ++i)
            owners.push_back(ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal)->GetInstanceID());
        uint32_t seed = 12345;
        for (int i = 0; i < kCallCount; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const float delay = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f;
            plan.push_back({delay, i % 8 == 0 ? 0.25f : 0.0f, static_cast<int>((seed >> 4) % kOwnerCount)});
        }
    }

    DelayedCallManager* manager = nullptr;
    std::vector<InstanceID> owners;
    std::vector<CallPlan> plan;
};

World& GetWorld()
{
    static World world;
    return world;
}

void BM_DelayedCallManagerRound(benchmark::State& state)
{
    World& world = GetWorld();
    DelayedCallManager& manager = *world.manager;
    double base = 0.0;
    for (auto _ : state)
    {
        SetTime(base);
        for (const CallPlan& call : world.plan)
            manager.CallDelayed(&CountCall, world.owners[call.owner], nullptr, &CountCleanup, kRunFrame, call.delay,
                                call.rate);
        for (int i = 0; i < kCancelledOwners; ++i)
            manager.CancelAllCallDelayed(world.owners[i]);
        SetTime(base + 1.0);
        manager.Update(kRunFrame);
        SetTime(base + 3.0);
        manager.Update(kRunFrame);
        // The repeating calls left over are not part of the round.
        state.PauseTiming();
        for (InstanceID owner : world.owners)
            manager.CancelAllCallDelayed(owner);
        state.ResumeTiming();
        base += 10.0;
    }
    benchmark::DoNotOptimize(g_Calls);
    state.SetItemsProcessed(state.iterations() * kCallCount);
}

struct PeerRecord
{
    double dueTime;
    int32_t earliestFrame;
    float repeatRate;
    bool repeat;
    void* userData;
    DelayedCallback callback;
    DelayedCallCleanup cleanup;
    InstanceID object;
    int32_t mode;
    int32_t passNumber;
};
struct PeerByDueTime
{
    bool operator()(const PeerRecord& a, const PeerRecord& b) const { return a.dueTime < b.dueTime; }
};
using PeerQueue = absl::btree_multiset<PeerRecord, PeerByDueTime>;

// The peer's pass takes the due prefix out in one range erase, runs it and
// requeues the repeating calls: B-tree iterators do not survive insertion.
void PeerPass(PeerQueue& queue, double now, std::vector<PeerRecord>& due)
{
    due.clear();
    const auto end = queue.upper_bound(PeerRecord{now, 0, 0, false, nullptr, nullptr, nullptr, 0, 0, 0});
    due.assign(queue.begin(), end);
    queue.erase(queue.begin(), end);
    for (PeerRecord& record : due)
    {
        Object* object = FindInObjectRegistry(record.object);
        if (object == nullptr)
        {
            if (record.cleanup != nullptr)
                record.cleanup(record.userData);
            continue;
        }
        if (record.repeat)
        {
            record.dueTime += record.repeatRate;
            queue.insert(record);
            record.callback(object, record.userData);
        }
        else if (record.callback(object, record.userData) == 1 && record.cleanup != nullptr)
        {
            record.cleanup(record.userData);
        }
    }
}

void PeerCancelAll(PeerQueue& queue, InstanceID object)
{
    for (auto it = queue.begin(); it != queue.end();)
    {
        if (it->object != object)
        {
            ++it;
            continue;
        }
        const DelayedCallCleanup cleanup = it->cleanup;
        void* const userData = it->userData;
        it = queue.erase(it);
        if (cleanup != nullptr)
            cleanup(userData);
    }
}

void BM_AbslBtreeRound(benchmark::State& state)
{
    World& world = GetWorld();
    PeerQueue queue;
    std::vector<PeerRecord> due;
    double base = 0.0;
    for (auto _ : state)
    {
        for (const CallPlan& call : world.plan)
            queue.insert(PeerRecord{base + static_cast<double>(call.delay), -1, call.rate, call.rate != 0.0f, nullptr,
                                    &CountCall, &CountCleanup, world.owners[call.owner], kRunFrame, 0});
        for (int i = 0; i < kCancelledOwners; ++i)
            PeerCancelAll(queue, world.owners[i]);
        PeerPass(queue, base + 1.0, due);
        PeerPass(queue, base + 3.0, due);
        state.PauseTiming();
        for (InstanceID owner : world.owners)
            PeerCancelAll(queue, owner);
        state.ResumeTiming();
        base += 10.0;
    }
    benchmark::DoNotOptimize(g_Calls);
    state.SetItemsProcessed(state.iterations() * kCallCount);
}

BENCHMARK(BM_DelayedCallManagerRound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AbslBtreeRound)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
