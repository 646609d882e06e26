#include "Runtime/Rendering/Texture/TextureSettings.h"

#include <gtest/gtest.h>

namespace
{
TEST(TextureSettingsTest, TheAnisotropicModeStaysWithinItsThreeModes)
{
    const struct
    {
        int32_t given;
        int32_t kept;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {-4, 0}, {9, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        SetGlobalAnisotropicMode(c.given);
        EXPECT_EQ(GetGlobalAnisotropicMode(), c.kept);
    }
    SetGlobalAnisotropicMode(kAnisotropicEnable);
}

TEST(TextureSettingsTest, OnlyANewMasterTextureLimitIsStoredAndReloadsWhenAsked)
{
    SetMasterTextureLimit(0, false);
    const struct
    {
        int32_t limit;
        bool reload;
        int32_t reloads;
    } steps[] = {{0, true, 0}, {2, true, 1}, {2, true, 0}, {3, false, 0}, {0, true, 1}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.limit);
        const int32_t before = GetMasterTextureLimitReloadCount();
        SetMasterTextureLimit(step.limit, step.reload);
        EXPECT_EQ(GetMasterTextureLimit(), step.limit);
        EXPECT_EQ(GetMasterTextureLimitReloadCount() - before, step.reloads);
    }
}
} // namespace
