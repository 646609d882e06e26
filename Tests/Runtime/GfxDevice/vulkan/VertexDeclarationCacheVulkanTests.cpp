#include "Runtime/GfxDevice/vulkan/VertexDeclarationCacheVulkan.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(VertexDeclarationCacheVulkanTest, DeclarationsMaskTheChannelsWithADimension)
{
    VertexChannelsInfo layout;
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    layout.channels[2] = ChannelInfo{0, 12, 2, 4};
    layout.channels[7] = ChannelInfo{1, 0, 0, 4};
    layout.channels[5] = ChannelInfo{0, 20, 0, 0};
    VertexDeclarationCacheVulkan cache;
    const auto* declaration = static_cast<const VertexDeclarationVulkan*>(cache.Get(layout));
    ASSERT_NE(nullptr, declaration);
    EXPECT_EQ(0x85u, declaration->channelMask);
    EXPECT_EQ(0, std::memcmp(&layout, &declaration->channels, sizeof(layout)));
    cache.MergePending();
    EXPECT_EQ(declaration, cache.Get(layout));
    cache.Clear();
    EXPECT_EQ(0u, cache.GetMainCount());
}
