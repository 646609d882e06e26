#include "Runtime/GfxDevice/opengles/VertexDeclarationCacheGLES.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(VertexDeclarationCacheGLESTest, DeclarationsKeepTheirLayout)
{
    VertexChannelsInfo layout;
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[1] = ChannelInfo{0, 12, 0, 3};
    VertexDeclarationCacheGLES cache;
    const auto* declaration = static_cast<const VertexDeclarationGLES*>(cache.Get(layout));
    ASSERT_NE(nullptr, declaration);
    EXPECT_EQ(0, std::memcmp(&layout, &declaration->channels, sizeof(layout)));
    EXPECT_EQ(declaration, cache.Get(layout));
    cache.Clear();
    EXPECT_EQ(0u, cache.GetMainCount());
}
