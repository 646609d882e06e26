#include "Tests/Support/TemporaryFolder.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace orvix::test
{
TEST(TemporaryFolder, HoldsWrittenFilesAndIsRemovedAfterwards)
{
    std::string kept;
    {
        TemporaryFolder folder;
        kept = folder.Path();
        ASSERT_TRUE(std::filesystem::is_directory(kept));
        std::string path = folder.WriteFile("nested/data.bin", std::string("a\0b", 3));
        EXPECT_EQ(TemporaryFolder::ReadFile(path), std::string("a\0b", 3));
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TemporaryFolder, TwoFoldersNeverShareAPath)
{
    TemporaryFolder first;
    TemporaryFolder second;
    EXPECT_NE(first.Path(), second.Path());
}
} // namespace orvix::test
