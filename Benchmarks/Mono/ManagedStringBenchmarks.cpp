// EngineStringFromManaged on short ASCII strings against the runtime's UTF-8
// conversion with the copy into an EngineString that the engine would need.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Benchmarks/Mono/BenchmarkRuntimeStart.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoApiTable.h"

namespace
{
const std::string kData = ORVIX_BENCHMARK_DATA_FOLDER;

ManagedStringRef MakeString(int units)
{
    const std::string text(size_t(units), 'q');
    return reinterpret_cast<ManagedStringRef>(GetMonoApi().mono_string_new_wrapper(text.c_str()));
}

// The bindings' conversion (EngineStringFromManaged wraps this one).
void BM_EngineStringFromManaged(benchmark::State& state)
{
    ManagedStringRef string = MakeString(int(state.range(0)));
    for (auto _ : state)
    {
        EngineString text(kMemString);
        EngineStringFromManagedRef(text, string);
        benchmark::DoNotOptimize(text.c_str());
    }
}

void BM_RuntimeUtf8PlusCopy(benchmark::State& state)
{
    ManagedStringRef string = MakeString(int(state.range(0)));
    MonoApiTable& mono = GetMonoApi();
    for (auto _ : state)
    {
        char* utf8 = mono.mono_string_to_utf8(reinterpret_cast<MonoString*>(string));
        EngineString text(utf8);
        mono.mono_orvix_g_free(utf8);
        benchmark::DoNotOptimize(text.c_str());
    }
}

BENCHMARK(BM_EngineStringFromManaged)->Arg(5)->Arg(64);
BENCHMARK(BM_RuntimeUtf8PlusCopy)->Arg(5)->Arg(64);
} // namespace

int main(int argc, char** argv)
{
    if (!StartBenchmarkRuntime(kData))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
