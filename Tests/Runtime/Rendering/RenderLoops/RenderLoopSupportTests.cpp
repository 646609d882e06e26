#include "Runtime/Rendering/RenderLoops/RenderLoopSupport.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
TEST(RenderLoopSupportTest, MotionVectorsNeedTheEntryItsShaderAndFormat13)
{
    GraphicsCaps caps;
    caps.supportsRenderTextureFormat[13] = 1;
    struct Case
    {
        int32_t mode;
        bool shaderSupported;
        uint8_t format13;
        bool expected;
    } cases[] = {
        {1, true, 1, true}, {0, true, 1, false}, {2, false, 1, false}, {1, true, 0, false},
    };
    for (const Case& c : cases)
    {
        caps.supportsRenderTextureFormat[13] = c.format13;
        const BuiltinShaderSetting entry{c.mode, c.shaderSupported};
        EXPECT_EQ(SupportsMotionVectors(caps, &entry), c.expected) << c.mode;
    }
    caps.supportsRenderTextureFormat[13] = 1;
    EXPECT_FALSE(SupportsMotionVectors(caps, nullptr));
}
} // namespace
