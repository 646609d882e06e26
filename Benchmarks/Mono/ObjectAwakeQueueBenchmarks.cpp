// ObjectAwakeQueue::AwakeAll over a hundred thousand script components of
// sixteen script classes, each class of its own execution order, queued in
// the order they were made, against std::sort of the same (execution order,
// instance ID) keys in the same order. The queue's pass also finds and
// awakes every component; the peer only sorts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ExecutionOrderTable.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Runtime/Mono/MonoBehaviour/FakeScripts.h"

namespace
{
constexpr int kBehaviours = 100000;
constexpr int kOrders = 16;

struct AwakeKey
{
    int32_t order;
    InstanceID instanceID;
};

bool PeerLess(const AwakeKey& a, const AwakeKey& b)
{
    if (a.order != b.order)
        return a.order < b.order;
    return a.instanceID > b.instanceID;
}

struct Population
{
    Population()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterNonObjectTypes();
        RegisterEditorExtensionClass();
        RegisterComponentClass();
        RegisterGameObjectClass();
        RegisterGameManagerClasses();
        RegisterTransformClass();
        RegisterBehaviourClass();
        RegisterMonoBehaviourClass();
        GetTypeRegistry()->InitializeAllTypes();
        GetTypeRegistry()->CallInitializeCallbacks();
        InstallScriptExecutionOrderHooks();
        GetEngineLifecycleHooks().createScriptExecutionOrderTable();

        // One script class per order, each shared by its components.
        MonoScriptCache* scripts[kOrders];
        for (int i = 0; i < kOrders; ++i)
        {
            orvix::test::FakeScript script;
            script.executionOrder = (i - kOrders / 2) * 100;
            scripts[i] = orvix::test::MakeFakeScriptCache(script);
        }
        std::mt19937 random(7);
        std::uniform_int_distribution<int32_t> order(0, kOrders - 1);
        for (int i = 0; i < kBehaviours; ++i)
        {
            auto* behaviour = static_cast<MonoBehaviour*>(ProduceObject(
                MonoBehaviour::GetClassType(), MonoBehaviour::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
            if (behaviour == nullptr)
                continue;
            orvix::test::GiveFakeInstance(*behaviour);
            MonoScriptCache* script = scripts[order(random)];
            behaviour->SetScriptCache(script);
            behaviours.push_back(behaviour);
            keys.push_back({script->m_ExecutionOrder, behaviour->GetInstanceID()});
        }
    }

    std::vector<MonoBehaviour*> behaviours;
    std::vector<AwakeKey> keys;
};

Population& Shared()
{
    static Population* population = new Population();
    return *population;
}

void BM_ObjectAwakeQueueAwakeAll(benchmark::State& state)
{
    Population& population = Shared();
    ObjectAwakeQueue queue(kMemTempAlloc);
    for (auto _ : state)
    {
        state.PauseTiming();
        queue.Clear();
        queue.Reserve(population.behaviours.size());
        for (MonoBehaviour* behaviour : population.behaviours)
            queue.Add(*behaviour);
        state.ResumeTiming();
        queue.AwakeAll(8, false);
        benchmark::DoNotOptimize(queue.GetBucket(kAwakeBucketMonoBehaviour).data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(population.behaviours.size()));
}
BENCHMARK(BM_ObjectAwakeQueueAwakeAll)->Unit(benchmark::kMillisecond);

void BM_StdSortAwakeKeys(benchmark::State& state)
{
    Population& population = Shared();
    std::vector<AwakeKey> keys;
    for (auto _ : state)
    {
        state.PauseTiming();
        keys = population.keys;
        state.ResumeTiming();
        std::sort(keys.begin(), keys.end(), &PeerLess);
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(population.keys.size()));
}
BENCHMARK(BM_StdSortAwakeKeys)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeMainThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
