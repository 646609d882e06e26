// ResourceManager::GetPathRange over 10^5 stored paths against
// absl::btree_multimap<std::string, InstanceID> holding the same paths. Both
// lower-case the request (on the stack) and take the equal range; the
// requests are stored paths written with capitals, one in eight a miss.
#include <benchmark/benchmark.h>

#include <absl/container/btree_map.h>
#include <absl/strings/string_view.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/Resources/ResourceManager.h"

namespace
{
constexpr int kKeyCount = 100000;
constexpr int kRequestCount = 4096;

struct PathSet
{
    PathSet()
    {
        uint32_t state = 12345;
        auto next = [&] {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        char buffer[96];
        for (int i = 0; i < kKeyCount; ++i)
        {
            std::snprintf(buffer, sizeof buffer, "assets/%s/folder%03u/item_%05d", i % 3 == 0 ? "textures" : "prefabs",
                          next() % 500, i);
            keys.emplace_back(buffer);
        }
        for (int i = 0; i < kRequestCount; ++i)
        {
            std::string request = keys[next() % kKeyCount];
            for (size_t c = 0; c < request.size(); c += 3)
            {
                if (request[c] >= 'a' && request[c] <= 'z')
                    request[c] = static_cast<char>(request[c] - 'a' + 'A');
            }
            if (i % 8 == 0)
                request += ".png";
            requests.push_back(request);
        }
    }
    std::vector<std::string> keys;
    std::vector<std::string> requests;
};

const PathSet& Paths()
{
    static const PathSet paths;
    return paths;
}

void BM_ResourceManagerGetPathRange(benchmark::State& state)
{
    const PathSet& paths = Paths();
    ResourceManager manager(kMemBaseObject, kObjectCreateNormal);
    for (int i = 0; i < kKeyCount; ++i)
        manager.AddEntry(EngineString(paths.keys[i].c_str(), paths.keys[i].size()), i + 1);
    std::vector<EngineString> requests;
    for (const std::string& request : paths.requests)
        requests.emplace_back(request.c_str(), request.size());
    size_t i = 0;
    for (auto _ : state)
    {
        const ResourceManager::Range range = manager.GetPathRange(requests[i++ % kRequestCount]);
        int64_t sum = 0;
        for (auto it = range.first; it != range.second; ++it)
            sum += it->second.GetInstanceID();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_AbslBtreeMultimapEqualRange(benchmark::State& state)
{
    const PathSet& paths = Paths();
    absl::btree_multimap<std::string, InstanceID> map;
    for (int i = 0; i < kKeyCount; ++i)
        map.emplace(paths.keys[i], i + 1);
    size_t i = 0;
    for (auto _ : state)
    {
        const std::string& request = paths.requests[i++ % kRequestCount];
        char key[256];
        const size_t length = request.size() < sizeof key ? request.size() : sizeof key;
        for (size_t c = 0; c < length; ++c)
        {
            const char ch = request[c];
            key[c] = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        }
        const auto range = map.equal_range(absl::string_view(key, length));
        int64_t sum = 0;
        for (auto it = range.first; it != range.second; ++it)
            sum += it->second;
        benchmark::DoNotOptimize(sum);
    }
}
} // namespace

BENCHMARK(BM_ResourceManagerGetPathRange);
BENCHMARK(BM_AbslBtreeMultimapEqualRange);
BENCHMARK_MAIN();
