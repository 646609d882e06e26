// EngineStringFromManaged on short ASCII strings against the runtime's UTF-8
// conversion with the copy into an EngineString that the engine would need.
#include <benchmark/benchmark.h>

#include <pthread.h>

#include <cstdio>
#include <string>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"
#include "Runtime/Mono/Startup/ScriptingRuntimeLoading.h"
#include "Runtime/Player/MainThreadID.h"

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
    SetMainThreadID(pthread_self());
    static const char* const commandLine[] = {"bench"};
    SetupCommandLine(1, commandLine);
    // As the player sets up its main thread: its allocations take the fast path.
    GetMemoryManager().InitializeMainThread();
    SetScriptingRuntimeVersion(kScriptingRuntimeLatest);
    const EngineString managed((kData + "/Managed").c_str());
    if (!LoadScriptingRuntime({managed}, EngineString((kData + "/MonoBleedingEdge/etc").c_str()), managed,
                              EngineString((kData + "/MonoBleedingEdge/x86_64/libmonobdwgc-2.0.so").c_str()), 0,
                              nullptr, nullptr))
    {
        std::fprintf(stderr, "the scripting runtime did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
