// A three-argument static managed call built with ManagedCall against the
// runtime's invoke with a hand-built argument array, and a wrapper lookup
// that hits against the runtime's handle-target read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Benchmarks/Mono/BenchmarkRuntimeStart.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/MonoApiTable.h"

namespace
{
const std::string kData = ORVIX_BENCHMARK_DATA_FOLDER;

MonoImage* g_Image = nullptr;

MonoClass* BenchClass(const char* name)
{
    return GetMonoApi().mono_class_from_name(g_Image, "Bench", name);
}

MonoMethod* SumMethod()
{
    static MonoMethod* method = QueryManagedMethodByCount(BenchClass("Calls"), "Sum", 3);
    return method;
}

void BM_ManagedCallStaticThreeArguments(benchmark::State& state)
{
    MonoMethod* method = SumMethod();
    int32_t i = 0;
    for (auto _ : state)
    {
        ManagedCall call;
        call.InitForMethod(method);
        call.AddInt(i);
        call.AddInt(2);
        call.AddInt(3);
        benchmark::DoNotOptimize(call.InvokeInt());
        ++i;
    }
}

void BM_RuntimeInvokeHandBuiltArray(benchmark::State& state)
{
    MonoMethod* method = SumMethod();
    MonoApiTable& mono = GetMonoApi();
    int32_t i = 0;
    for (auto _ : state)
    {
        int32_t a = i;
        int32_t b = 2;
        int32_t c = 3;
        void* arguments[3] = {&a, &b, &c};
        MonoObject* exception = nullptr;
        MonoObject* result = mono.mono_runtime_invoke(method, nullptr, arguments, &exception);
        // The payload read as ManagedCall reads it, so that only the record differs.
        int32_t value = 0;
        if (exception == nullptr && result != nullptr)
            std::memcpy(&value, reinterpret_cast<const uint8_t*>(result) + 2 * sizeof(void*), sizeof value);
        benchmark::DoNotOptimize(value);
        ++i;
    }
}

struct NativeStandIn
{
    ManagedHandle handle;
};

void BM_GetManagedWrapperHit(benchmark::State& state)
{
    NativeStandIn native;
    NewStrongManagedHandle(native.handle, NewManagedObject(BenchClass("Wrapped")));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&native);
        benchmark::DoNotOptimize(GetManagedWrapper(&native, native.handle));
    }
    FreeManagedHandle(native.handle);
}

void BM_RuntimeHandleTarget(benchmark::State& state)
{
    NativeStandIn native;
    NewStrongManagedHandle(native.handle, NewManagedObject(BenchClass("Wrapped")));
    MonoApiTable& mono = GetMonoApi();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&native);
        benchmark::DoNotOptimize(mono.mono_gchandle_get_target(uint32_t(native.handle.handle)));
    }
    FreeManagedHandle(native.handle);
}

BENCHMARK(BM_ManagedCallStaticThreeArguments);
BENCHMARK(BM_RuntimeInvokeHandBuiltArray);
BENCHMARK(BM_GetManagedWrapperHit);
BENCHMARK(BM_RuntimeHandleTarget);
} // namespace

int main(int argc, char** argv)
{
    if (!StartBenchmarkRuntime(kData))
        return 1;
    MonoApiTable& mono = GetMonoApi();
    MonoAssembly* assembly =
        mono.mono_domain_assembly_open(mono.mono_domain_get(), (kData + "/Managed/BenchmarkScripts.dll").c_str());
    g_Image = assembly != nullptr ? mono.mono_assembly_get_image(assembly) : nullptr;
    if (g_Image == nullptr || SumMethod() == nullptr)
    {
        std::fprintf(stderr, "the benchmark scripts did not load\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
