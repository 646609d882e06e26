#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Modules/ParticlesLegacy/LegacyParticleVertexFormat.h"
#include "Runtime/Objects/ProcessorFeatures.h"
#include "Runtime/Player/PlayerLoopSlotTable.h"
#include "Runtime/Rendering/ShaderSetupVertexFormat.h"
#include "Runtime/Rendering/Texture/SparseTextureVertexFormat.h"
#include "Runtime/Rendering/VertexDataFormats.h"
#include "Runtime/Rendering/VertexFormat.h"

namespace
{
std::vector<PredefinedVertexFormat*> StartupVertexFormats()
{
    return {&kNormalOnlyVertexFormat,    &kPositionColorUVVertexFormat,
            &kShaderSetupVertexFormat,   &kSparseTextureVertexFormat,
            &kPositionColorUVTangentVertexFormat, &kPositionNormalColorUVTangentVertexFormat,
            &kLegacyParticleVertexFormat};
}

TEST(StartupProcessObjectsTest, TheUnitsVertexFormatMasksAreRegisteredBeforeTheEntryWithoutFormats)
{
    std::vector<uint32_t> masks;
    for (int i = 0; i < GetPredefinedVertexFormatCount(); ++i)
    {
        const PredefinedVertexFormat* record = GetPredefinedVertexFormat(i);
        for (PredefinedVertexFormat* ours : StartupVertexFormats())
            if (record == ours)
                masks.push_back(record->channelMask);
    }
    std::sort(masks.begin(), masks.end());
    EXPECT_EQ(masks, (std::vector<uint32_t>{2, 13, 15, 15, 141, 143, 159}));
    EXPECT_EQ(GetPredefinedVertexFormat(GetPredefinedVertexFormatCount()), nullptr);
    EXPECT_EQ(GetPredefinedVertexFormat(-1), nullptr);
}

TEST(StartupProcessObjectsTest, GraphicsStartBuildsEachMasksFormatAndGraphicsStopDropsThem)
{
    CreatePredefinedVertexFormats();
    for (PredefinedVertexFormat* record : StartupVertexFormats())
    {
        SCOPED_TRACE(record->channelMask);
        ASSERT_NE(record->format, nullptr);
        EXPECT_EQ(record->format->GetAvailableChannels(), record->channelMask);
    }
    // Position (12 bytes), colour (4) and one texture coordinate (8).
    EXPECT_EQ(kPositionColorUVVertexFormat.format->GetStreamStride(0), 24u);
    const VertexFormat* before = kShaderSetupVertexFormat.format;
    CreatePredefinedVertexFormats();
    EXPECT_EQ(kShaderSetupVertexFormat.format, before) << "a second start keeps the formats";
    ClearPredefinedVertexFormats();
    for (PredefinedVertexFormat* record : StartupVertexFormats())
        EXPECT_EQ(record->format, nullptr);
    ClearPredefinedVertexFormats();
}

TEST(StartupProcessObjectsTest, ThePlayerLoopSlotsAreEmptyAtStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int filled = 0;
            for (int slot = 0; slot < kPlayerLoopSlotCount; ++slot)
                filled += GetPlayerLoopSlotTable()[slot] != nullptr ? 1 : 0;
            std::_Exit(filled);
        },
        testing::ExitedWithCode(0), "");
}

TEST(StartupProcessObjectsTest, TheProcessorRecordIsFilledBeforeTheEntry)
{
    const ProcessorFeatures& features = GetProcessorFeatures();
    EXPECT_TRUE(features.detected);
    EXPECT_EQ(features.notDetected, 0);
    // Every x86-64 processor has SSE2.
    EXPECT_TRUE(features.sse2);
    if (!features.avx)
    {
        EXPECT_FALSE(features.avx2);
        EXPECT_FALSE(features.avx512f);
    }
}
} // namespace
