#pragma once
// The processor's instruction-set extensions, detected once before main and
// reported in the hardware statistics.
#include <cstdint>

// One byte per field, in the order the hardware report reads them.
struct ProcessorFeatures
{
    uint8_t notDetected = 0;
    bool fma = false;
    bool f16c = false;
    bool avx512f = false;
    bool avx2 = false;
    bool avx = false;
    bool sse42 = false;
    bool sse41 = false;
    bool ssse3 = false;
    bool sse3 = false;
    bool sse2 = false;
    bool detected = false;
};
static_assert(sizeof(ProcessorFeatures) == 12);

// The two instructions detection asks, so that tests can stand in for the
// processor. cpuid fills eax, ebx, ecx, edx; xgetbv answers the register.
struct ProcessorQueries
{
    void (*cpuid)(uint32_t leaf, uint32_t subleaf, uint32_t registers[4]);
    uint64_t (*xgetbv)(uint32_t index);
};

// The running processor's instructions.
const ProcessorQueries& GetNativeProcessorQueries();

// Reads the flags through the queries; xgetbv is asked only when the
// processor reports OSXSAVE, since without it the instruction faults.
ProcessorFeatures DetectProcessorFeatures(const ProcessorQueries& queries);

// Fills the global record from the running processor; runs from a static
// initialiser and may be called again.
void DetectProcessorFeatures();
const ProcessorFeatures& GetProcessorFeatures();
