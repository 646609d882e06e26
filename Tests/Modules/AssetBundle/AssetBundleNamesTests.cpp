#include "Modules/AssetBundle/AssetBundleNames.h"

#include <gtest/gtest.h>

namespace
{
TEST(AssetBundleNamesTest, MountFolderAndPathFromTheFirstFileName)
{
    struct Case
    {
        const char* fileName;
        const char* folder;
        const char* path;
        bool isBundleFile;
    } cases[] = {
        {"CAB-5d41a9/CAB-5d41a9.resS", "CAB-5d41a9/", "archive:/CAB-5d41a9/", true},
        {"CAB-00", "CAB-00/", "archive:/CAB-00/", true},
        {"CAB-1f2e.a.b", "CAB-1f2e.a/", "archive:/CAB-1f2e.a/", true},
        {"BuildPlayer-Forest", "BuildPlayer-Forest/", "archive:/BuildPlayer-Forest/", true},
        {"CustomAssetBundle-9/CustomAssetBundle-9", "CustomAssetBundle-9/", "archive:/CustomAssetBundle-9/", true},
        {"CAB-x/dir.v2/file", "file/", "archive:/file/", true},
        {"level0", "", "archive:/", false},
        {"sub/CAB-7.resource", "", "archive:/", false},
        {"cab-5d41a9", "", "archive:/", false},
        {"", "", "archive:/", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(GetArchiveMountFolder(c.fileName).c_str(), c.folder) << c.fileName;
        EXPECT_STREQ(GetArchiveMountPath(c.fileName).c_str(), c.path) << c.fileName;
        EXPECT_EQ(IsAssetBundleFileName(c.fileName), c.isBundleFile) << c.fileName;
    }
}
} // namespace
