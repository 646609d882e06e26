#include "Runtime/Objects/ProcessorFeatures.h"

#include <cpuid.h>

namespace
{
enum Register
{
    kEax = 0,
    kEbx = 1,
    kEcx = 2,
    kEdx = 3,
};

bool Bit(uint32_t value, int bit)
{
    return ((value >> bit) & 1u) != 0;
}

void NativeCpuid(uint32_t leaf, uint32_t subleaf, uint32_t registers[4])
{
    __cpuid_count(leaf, subleaf, registers[kEax], registers[kEbx], registers[kEcx], registers[kEdx]);
}

uint64_t NativeXgetbv(uint32_t index)
{
    uint32_t low = 0;
    uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(index));
    return (static_cast<uint64_t>(high) << 32) | low;
}

const ProcessorQueries kNativeQueries = {&NativeCpuid, &NativeXgetbv};

ProcessorFeatures g_Features;

struct DetectBeforeMain
{
    DetectBeforeMain() { DetectProcessorFeatures(); }
} s_DetectBeforeMain;
} // namespace

const ProcessorQueries& GetNativeProcessorQueries()
{
    return kNativeQueries;
}

ProcessorFeatures DetectProcessorFeatures(const ProcessorQueries& queries)
{
    ProcessorFeatures features;
    uint32_t registers[4] = {};
    queries.cpuid(0, 0, registers);
    const uint32_t highestLeaf = registers[kEax];
    if (highestLeaf >= 1)
    {
        queries.cpuid(1, 0, registers);
        const uint32_t ecx = registers[kEcx];
        const uint32_t edx = registers[kEdx];
        features.sse2 = Bit(edx, 26);
        features.sse3 = Bit(ecx, 0);
        features.ssse3 = Bit(ecx, 9);
        features.sse41 = Bit(ecx, 19);
        features.sse42 = Bit(ecx, 20);
        features.fma = Bit(ecx, 12);
        features.f16c = Bit(ecx, 29);
        const bool osxsave = Bit(ecx, 27);
        if (osxsave && Bit(ecx, 28))
        {
            // The operating system must save both the SSE and the AVX state.
            const uint64_t enabled = queries.xgetbv(0);
            features.avx = (enabled & 0x6) == 0x6;
        }
        if (features.avx && highestLeaf > 6)
        {
            queries.cpuid(7, 0, registers);
            features.avx2 = Bit(registers[kEbx], 5);
            features.avx512f = Bit(registers[kEbx], 16);
        }
    }
    features.detected = true;
    return features;
}

void DetectProcessorFeatures()
{
    g_Features = DetectProcessorFeatures(kNativeQueries);
}

const ProcessorFeatures& GetProcessorFeatures()
{
    return g_Features;
}
