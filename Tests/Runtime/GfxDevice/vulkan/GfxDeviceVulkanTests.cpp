#include "Runtime/GfxDevice/vulkan/GfxDeviceVulkan.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "Runtime/Files/EngineVersion.h"

// The record holds the build's version before anything runs: read here
// independently of the version parser.
TEST(GfxDeviceVulkanTest, TheEngineVersionRecordHoldsTheBuildsVersion)
{
    int major = -1, minor = -1, patch = -1, number = -1;
    char kind = 0;
    ASSERT_EQ(std::sscanf(kPlayerEngineVersion, "%d.%d.%d%c%d", &major, &minor, &patch, &kind, &number), 5);
    const EngineVersion& version = GetVulkanEngineVersion();
    EXPECT_EQ(version.major, major);
    EXPECT_EQ(version.minor, minor);
    EXPECT_EQ(version.patch, patch);
    const char kinds[] = {'a', 'b', 'f', 'p'};
    ASSERT_GE(version.releaseType, 0);
    ASSERT_LT(version.releaseType, 4);
    EXPECT_EQ(kinds[version.releaseType], kind);
    EXPECT_EQ(version.revision, number);
}
