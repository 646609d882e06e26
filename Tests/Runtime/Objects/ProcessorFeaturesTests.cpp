#include "Runtime/Objects/ProcessorFeatures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A processor described by its leaves, answered through the queries.
struct FakeProcessor
{
    uint32_t highestLeaf = 7;
    uint32_t leaf1Ecx = 0;
    uint32_t leaf1Edx = 0;
    uint32_t leaf7Ebx = 0;
    uint64_t xcr0 = 0;
    int leaf1Reads = 0;
    int leaf7Reads = 0;
    int xgetbvCalls = 0;
};
FakeProcessor* g_Fake = nullptr;

void FakeCpuid(uint32_t leaf, uint32_t, uint32_t registers[4])
{
    registers[0] = registers[1] = registers[2] = registers[3] = 0;
    if (leaf == 0)
        registers[0] = g_Fake->highestLeaf;
    else if (leaf == 1)
    {
        ++g_Fake->leaf1Reads;
        registers[2] = g_Fake->leaf1Ecx;
        registers[3] = g_Fake->leaf1Edx;
    }
    else if (leaf == 7)
    {
        ++g_Fake->leaf7Reads;
        registers[1] = g_Fake->leaf7Ebx;
    }
}

uint64_t FakeXgetbv(uint32_t)
{
    ++g_Fake->xgetbvCalls;
    return g_Fake->xcr0;
}

const ProcessorQueries kFake = {&FakeCpuid, &FakeXgetbv};

constexpr uint32_t kOsxsave = 1u << 27;
constexpr uint32_t kAvxBit = 1u << 28;
constexpr uint32_t kAvx2Bit = 1u << 5;
constexpr uint32_t kAvx512Bit = 1u << 16;

TEST(ProcessorFeatures, Leaf1FlagsComeFromTheirBits)
{
    const struct
    {
        uint32_t ecx;
        uint32_t edx;
        bool ProcessorFeatures::*flag;
    } cases[] = {
        {0, 1u << 26, &ProcessorFeatures::sse2},   {1u << 0, 0, &ProcessorFeatures::sse3},
        {1u << 9, 0, &ProcessorFeatures::ssse3},   {1u << 19, 0, &ProcessorFeatures::sse41},
        {1u << 20, 0, &ProcessorFeatures::sse42},  {1u << 12, 0, &ProcessorFeatures::fma},
        {1u << 29, 0, &ProcessorFeatures::f16c},
    };
    for (const auto& c : cases)
    {
        FakeProcessor fake;
        fake.leaf1Ecx = c.ecx;
        fake.leaf1Edx = c.edx;
        g_Fake = &fake;
        const ProcessorFeatures features = DetectProcessorFeatures(kFake);
        EXPECT_TRUE(features.*c.flag) << c.ecx << " " << c.edx;
        int set = features.sse2 + features.sse3 + features.ssse3 + features.sse41 + features.sse42 + features.fma +
                  features.f16c + features.avx + features.avx2 + features.avx512f;
        EXPECT_EQ(set, 1) << "only its own flag";
        EXPECT_TRUE(features.detected);
    }
}

TEST(ProcessorFeatures, AvxFamilyNeedsOsxsaveTheOsStateAndLeaf7)
{
    const struct
    {
        const char* name;
        uint32_t highestLeaf;
        uint32_t ecx;
        uint64_t xcr0;
        bool avx, avx2, avx512f;
        bool xgetbvAsked, leaf7Read;
    } cases[] = {
        {"all present", 7, kOsxsave | kAvxBit, 0x6, true, true, true, true, true},
        {"no OSXSAVE, AVX bit set", 7, kAvxBit, 0x6, false, false, false, false, false},
        {"no AVX bit", 7, kOsxsave, 0x6, false, false, false, false, false},
        {"OS saves SSE only", 7, kOsxsave | kAvxBit, 0x2, false, false, false, true, false},
        {"OS saves AVX only", 7, kOsxsave | kAvxBit, 0x4, false, false, false, true, false},
        {"highest leaf 6", 6, kOsxsave | kAvxBit, 0x6, true, false, false, true, false},
    };
    for (const auto& c : cases)
    {
        FakeProcessor fake;
        fake.highestLeaf = c.highestLeaf;
        fake.leaf1Ecx = c.ecx;
        fake.leaf7Ebx = kAvx2Bit | kAvx512Bit;
        fake.xcr0 = c.xcr0;
        g_Fake = &fake;
        const ProcessorFeatures features = DetectProcessorFeatures(kFake);
        EXPECT_EQ(features.avx, c.avx) << c.name;
        EXPECT_EQ(features.avx2, c.avx2) << c.name;
        EXPECT_EQ(features.avx512f, c.avx512f) << c.name;
        EXPECT_EQ(fake.xgetbvCalls != 0, c.xgetbvAsked) << c.name;
        EXPECT_EQ(fake.leaf7Reads != 0, c.leaf7Read) << c.name;
    }
}

TEST(ProcessorFeatures, HighestLeafZeroLeavesEveryLeaf1FlagFalse)
{
    FakeProcessor fake;
    fake.highestLeaf = 0;
    fake.leaf1Ecx = 0xFFFFFFFFu;
    fake.leaf1Edx = 0xFFFFFFFFu;
    fake.leaf7Ebx = 0xFFFFFFFFu;
    fake.xcr0 = 0x6;
    g_Fake = &fake;
    const ProcessorFeatures features = DetectProcessorFeatures(kFake);
    EXPECT_EQ(fake.leaf1Reads, 0);
    for (bool ProcessorFeatures::*flag :
         {&ProcessorFeatures::sse2, &ProcessorFeatures::sse3, &ProcessorFeatures::ssse3, &ProcessorFeatures::sse41,
          &ProcessorFeatures::sse42, &ProcessorFeatures::fma, &ProcessorFeatures::f16c, &ProcessorFeatures::avx,
          &ProcessorFeatures::avx2, &ProcessorFeatures::avx512f})
        EXPECT_FALSE(features.*flag);
    EXPECT_TRUE(features.detected);
}

TEST(ProcessorFeatures, TheRecordsBytesFollowTheReportOrder)
{
    // Each feature alone, with AVX usable where the feature needs it, lights
    // exactly its byte; the last byte tells the record was filled.
    const struct
    {
        const char* name;
        uint32_t ecx;
        uint32_t edx;
        uint32_t leaf7Ebx;
        int byte;
    } cases[] = {
        {"FMA", 1u << 12, 0, 0, 1},
        {"F16C", 1u << 29, 0, 0, 2},
        {"AVX-512F", kOsxsave | kAvxBit, 0, kAvx512Bit, 3},
        {"AVX2", kOsxsave | kAvxBit, 0, kAvx2Bit, 4},
        {"AVX", kOsxsave | kAvxBit, 0, 0, 5},
        {"SSE4.2", 1u << 20, 0, 0, 6},
        {"SSE4.1", 1u << 19, 0, 0, 7},
        {"SSSE3", 1u << 9, 0, 0, 8},
        {"SSE3", 1u << 0, 0, 0, 9},
        {"SSE2", 0, 1u << 26, 0, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeProcessor fake;
        fake.leaf1Ecx = c.ecx;
        fake.leaf1Edx = c.edx;
        fake.leaf7Ebx = c.leaf7Ebx;
        fake.xcr0 = 0x6;
        g_Fake = &fake;
        const ProcessorFeatures features = DetectProcessorFeatures(kFake);
        uint8_t bytes[sizeof(ProcessorFeatures)];
        std::memcpy(bytes, &features, sizeof(bytes));
        ASSERT_EQ(sizeof(bytes), 12u);
        for (int i = 0; i < 11; ++i)
        {
            // AVX2 and AVX-512F come with AVX itself.
            const bool expected = i == c.byte || (i == 5 && c.leaf7Ebx != 0);
            EXPECT_EQ(bytes[i], expected ? 1 : 0) << "byte " << i;
        }
        EXPECT_EQ(bytes[11], 1);
    }
    g_Fake = nullptr;
}

TEST(ProcessorFeatures, DetectedBeforeMainOnThisMachine)
{
    EXPECT_TRUE(GetProcessorFeatures().detected);
    // Every x86-64 processor has SSE2.
    EXPECT_TRUE(GetProcessorFeatures().sse2);
}
} // namespace
