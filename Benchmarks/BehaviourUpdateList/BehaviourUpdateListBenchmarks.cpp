// BehaviourUpdateList::Update over 10,000 behaviours spread over three
// execution orders, against the same behaviours in three
// boost::intrusive::list (one per order) walked with one virtual call each.
// The ratio counter is the peer's time per pass over ours (goal >= 1.0).
#include <benchmark/benchmark.h>

#include <boost/intrusive/list.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourUpdateList.h"

namespace
{
constexpr int kBehaviourCount = 10000;
constexpr int32_t kOrders[] = {-1, 0, 100};

class BenchBehaviour : public Behaviour
{
public:
    BenchBehaviour() : Behaviour(kMemTest, kObjectCreateNormal), node(this) {}
    void Update() override { ++calls; }
    void RegisterWithUpdateManager() override {}
    void UnregisterFromUpdateManager() override {}

    uint64_t calls = 0;
    BehaviourListNode node;
    boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::normal_link>> hook;
};

using PeerList = boost::intrusive::list<
    BenchBehaviour,
    boost::intrusive::member_hook<
        BenchBehaviour, boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::normal_link>>,
        &BenchBehaviour::hook>>;

struct Population
{
    Population() : list(BehaviourUpdateList::kUpdatePass)
    {
        behaviours.reserve(kBehaviourCount);
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            behaviours.push_back(std::make_unique<BenchBehaviour>());
            BenchBehaviour& behaviour = *behaviours.back();
            const int order = i % 3;
            list.AddBehaviour(behaviour.node, kOrders[order]);
            peers[order].push_back(behaviour);
        }
        // The first pass moves the pending nodes to the active lists.
        list.Update();
    }
    ~Population()
    {
        for (PeerList& peer : peers)
            peer.clear();
    }

    std::vector<std::unique_ptr<BenchBehaviour>> behaviours;
    BehaviourUpdateList list;
    PeerList peers[3];
};

Population& Shared()
{
    static Population population;
    return population;
}

void PeerPass(Population& population)
{
    for (PeerList& peer : population.peers)
    {
        for (BenchBehaviour& behaviour : peer)
            static_cast<Behaviour&>(behaviour).Update();
    }
}

void BM_BehaviourUpdateList(benchmark::State& state)
{
    Population& population = Shared();
    for (auto _ : state)
        population.list.Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}

void BM_BoostIntrusiveList(benchmark::State& state)
{
    Population& population = Shared();
    for (auto _ : state)
    {
        PeerPass(population);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}

// Both in one run, alternating, so that the ratio compares like with like.
void BM_PeerOverOurs(benchmark::State& state)
{
    Population& population = Shared();
    double ours = 0.0;
    double peer = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        population.list.Update();
        const auto middle = std::chrono::steady_clock::now();
        PeerPass(population);
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(middle - start).count();
        peer += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["ratio"] = ours > 0.0 ? peer / ours : 0.0;
}

BENCHMARK(BM_BehaviourUpdateList);
BENCHMARK(BM_BoostIntrusiveList);
BENCHMARK(BM_PeerOverOurs);
} // namespace

BENCHMARK_MAIN();
