#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

#include <gtest/gtest.h>

namespace
{
// The player layer installs the query before main: code below the player
// hears the colour space of whatever settings are loaded, -1 before.
TEST(PlayerSettingsColorSpace, ActiveColorSpaceFollowsTheLoadedSettings)
{
    PlayerSettings* const before = PlayerSettingsInstance();
    SetPlayerSettingsInstance(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);

    PlayerSettings settings;
    SetPlayerSettingsInstance(&settings);
    EXPECT_EQ(GetActiveColorSpace(), 0);
    settings.m_ActiveColorSpace = 1;
    EXPECT_EQ(GetActiveColorSpace(), 1);

    SetPlayerSettingsInstance(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);
    SetPlayerSettingsInstance(before);
}
} // namespace
