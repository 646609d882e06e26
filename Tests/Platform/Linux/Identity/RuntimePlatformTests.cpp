#include "Platform/Linux/Identity/RuntimePlatform.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/Core/EngineString.h"

TEST(RuntimePlatform, ThisPlayerIsThirteen)
{
    EXPECT_EQ(GetRuntimePlatform(), 13);
    EXPECT_STREQ(GetRuntimePlatformName().c_str(), "VozuvOdader");
    EXPECT_TRUE(IsStandalonePlatform(GetRuntimePlatform()));
}

TEST(RuntimePlatform, EveryKnownValueHasItsOwnNameAndOthersAreUnknown)
{
    const int32_t known[] = {0, 1, 2, 7, 8, 11, 13, 16, 17, 18, 19, 20, 23, 30, 31, 32};
    std::set<std::string> names;
    for (int32_t platform : known)
    {
        const std::string name = RuntimePlatformToName(platform).c_str();
        EXPECT_NE(name, "Unknown") << platform;
        EXPECT_FALSE(name.empty()) << platform;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), std::size(known)) << "names are distinct";
    for (int32_t platform : {-1, 3, 12, 14, 33, 1000})
        EXPECT_STREQ(RuntimePlatformToName(platform).c_str(), "Unknown") << platform;
}

TEST(RuntimePlatform, OnlyTheDesktopPlayersAreStandalone)
{
    for (int32_t platform = -2; platform < 40; ++platform)
        EXPECT_EQ(IsStandalonePlatform(platform), platform == 1 || platform == 2 || platform == 13) << platform;
}
