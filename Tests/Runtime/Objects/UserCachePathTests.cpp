#include "Runtime/Objects/UserCachePath.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/Linux/UserFolders.h"
#include "Runtime/Core/EngineString.h"

namespace
{
TEST(UserCachePath, EmptyNameIsTheCacheFolderAndOthersJoinIt)
{
    const std::string folder = GetUserCacheFolder().c_str();
    ASSERT_FALSE(folder.empty());
    const struct
    {
        const char* name;
        std::string expected;
    } cases[] = {
        {"", folder},
        {"Bundles", folder + "/Bundles"},
        {"a/b", folder + "/a/b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(GetUserCachePath(EngineString(c.name)).c_str()), c.expected) << c.name;
}
} // namespace
