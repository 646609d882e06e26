// One collision step of 100,000 particles: a quarter are tested and store
// their contact, the others look their cell and direction up. The contact
// cache and absl::flat_hash_map keyed by the same 64-bit contact key with the
// same payload run the same steps over two particle clouds; the run reports
// both and their ratio
// (absl time over cache time; 1.0 is parity, the goal is at least 0.9).
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "Modules/ParticleSystem/SpatialContactCache.h"

namespace
{
constexpr int kParticleCount = 100000;
constexpr float kVoxelSize = 0.5f;

struct Particle
{
    Vector3f position;
    Vector3f velocity;
};

struct Contact
{
    Vector3f normal;
    Vector3f point;
    int32_t hitId;
    uint32_t secondId;
};

// Particles in a cube of the given side: 16 puts about two particles in
// each key (the case the cache is for, neighbours sharing contacts), 80
// gives nearly every particle a key of its own.
std::vector<Particle> MakeParticles(float side)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> box(-side / 2, side / 2);
    std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
    std::vector<Particle> out(kParticleCount);
    for (Particle& p : out)
        p = {{box(random), box(random), box(random)}, {speed(random), speed(random), speed(random)}};
    return out;
}

// Step s tests the particles whose index is s modulo 4.
template<typename Store, typename Look>
int64_t RunSteps(const std::vector<Particle>& particles, int steps, Store store, Look look)
{
    int64_t hits = 0;
    for (int step = 0; step < steps; ++step)
    {
        for (int i = 0; i < kParticleCount; ++i)
        {
            const Particle& p = particles[i];
            if ((i & 3) == (step & 3))
                store(p, Contact{{0, 1, 0}, p.position, i, static_cast<uint32_t>(step)});
            else
                hits += look(p) ? 1 : 0;
        }
    }
    return hits;
}

double SecondsOf(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SpatialContactCacheAgainstAbsl(benchmark::State& state)
{
    // The module keeps its map for the system's life, so the maps are warmed
    // by four steps (every particle stored once, all growth done) and the
    // steady-state steps are timed.
    constexpr int kWarmSteps = 4;
    constexpr int kSteps = 8;
    const std::vector<Particle> particles = MakeParticles(static_cast<float>(state.range(0)));
    SpatialContactCache cache;
    cache.Init();
    auto cacheStore = [&](const Particle& p, const Contact& c) {
        cache.InsertOrUpdate(p.position, p.velocity, c.normal, c.point, c.hitId, kVoxelSize, c.secondId);
    };
    auto cacheLook = [&](const Particle& p) {
        Contact c;
        return cache.Find(p.position, p.velocity, &c.normal, &c.point, &c.hitId, kVoxelSize, &c.secondId);
    };
    absl::flat_hash_map<uint64_t, Contact> map;
    auto abslStore = [&](const Particle& p, const Contact& c) {
        map.insert_or_assign(SpatialContactCache::ComputeKey(p.position, p.velocity, kVoxelSize), c);
    };
    auto abslLook = [&](const Particle& p) {
        auto it = map.find(SpatialContactCache::ComputeKey(p.position, p.velocity, kVoxelSize));
        if (it == map.end())
            return false;
        Contact c = it->second;
        benchmark::DoNotOptimize(c);
        return true;
    };
    RunSteps(particles, kWarmSteps, cacheStore, cacheLook);
    RunSteps(particles, kWarmSteps, abslStore, abslLook);

    double cacheSeconds = 0;
    double abslSeconds = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RunSteps(particles, kSteps, cacheStore, cacheLook));
        const double cacheStep = SecondsOf(start);

        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RunSteps(particles, kSteps, abslStore, abslLook));
        const double abslStep = SecondsOf(start);

        cacheSeconds += cacheStep;
        abslSeconds += abslStep;
        state.SetIterationTime(cacheStep);
    }
    cache.Release();
    const double operations = static_cast<double>(state.iterations()) * kSteps * kParticleCount;
    state.counters["cache_ns_per_op"] = cacheSeconds * 1e9 / operations;
    state.counters["absl_ns_per_op"] = abslSeconds * 1e9 / operations;
    state.counters["absl_over_cache"] = abslSeconds / cacheSeconds;
}
} // namespace

BENCHMARK(BM_SpatialContactCacheAgainstAbsl)->Arg(16)->Arg(80)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
