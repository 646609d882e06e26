#include "Runtime/GfxDevice/GfxDeviceOperations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
uint64_t HashOfAllNames()
{
    // FNV-1a over the names joined by newlines: any reorder, rename, insertion
    // or removal changes it.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < kGfxOperationCount; ++i)
    {
        std::string text = kGfxOperations[i].name;
        if (i + 1 < kGfxOperationCount)
            text += '\n';
        for (unsigned char c : text)
        {
            hash ^= c;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}
} // namespace

TEST(GfxDeviceOperationsTest, HoldsEveryOperationInItsOneOrder)
{
    ASSERT_EQ(266u, kGfxOperationCount);
    EXPECT_EQ(0xff30799aa0cab453ull, HashOfAllNames());

    struct Row
    {
        GfxOperation operation;
        size_t index;
        const char* name;
        GfxOperationFamily family;
        bool pure;
    };
    const Row rows[] = {
        {GfxOperation::Destructor, 0, "~GfxDevice", GfxOperationFamily::Life, false},
        {GfxOperation::InvalidateState, 1, "InvalidateState", GfxOperationFamily::State, false},
        {GfxOperation::Clear, 7, "Clear", GfxOperationFamily::Draw, true},
        {GfxOperation::CreateBlendState, 12, "CreateBlendState", GfxOperationFamily::State, true},
        {GfxOperation::ResolveDepthIntoTexture, 100, "ResolveDepthIntoTexture", GfxOperationFamily::Surface, false},
        {GfxOperation::EndFrame, 150, "EndFrame", GfxOperationFamily::Frame, true},
        {GfxOperation::GetDefaultHDRRTFormat, 200, "GetDefaultHDRRTFormat", GfxOperationFamily::Surface, false},
        {GfxOperation::EndRenderPassImpl, 263, "EndRenderPassImpl", GfxOperationFamily::Pass, false},
        {GfxOperation::AcquireMainContext, 264, "AcquireMainContext", GfxOperationFamily::Sync, false},
        {GfxOperation::SetShadersThreadable, 265, "SetShadersThreadable", GfxOperationFamily::Program, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.index, static_cast<size_t>(row.operation));
        EXPECT_STREQ(row.name, kGfxOperations[row.index].name);
        EXPECT_EQ(row.family, kGfxOperations[row.index].family);
        EXPECT_EQ(row.pure, kGfxOperations[row.index].pure);
    }
    EXPECT_EQ(264u, static_cast<size_t>(kFirstThreadCapableOperation));
}

TEST(GfxDeviceOperationsTest, NamesAreUniqueAndFiftyEightArePure)
{
    size_t pure = 0;
    for (size_t i = 0; i < kGfxOperationCount; ++i)
    {
        pure += kGfxOperations[i].pure ? 1 : 0;
        for (size_t j = i + 1; j < kGfxOperationCount; ++j)
            EXPECT_STRNE(kGfxOperations[i].name, kGfxOperations[j].name) << i << " " << j;
    }
    EXPECT_EQ(58u, pure);
}
