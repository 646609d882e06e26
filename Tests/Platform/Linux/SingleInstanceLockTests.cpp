#include "Platform/Linux/SingleInstanceLock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
TEST(SingleInstanceLockTest, TheFirstHolderKeepsTheLockUntilItGoes)
{
    const orvix::test::TemporaryFolder folder;
    const EngineString path(folder.Path().c_str());
    {
        SingleInstanceLock first(path);
        EXPECT_FALSE(first.IsHeldByAnotherInstance());
        EXPECT_FALSE(first.IsHeldByAnotherInstance()) << "its own lock does not block it";
        SingleInstanceLock second(path);
        EXPECT_TRUE(second.IsHeldByAnotherInstance());
    }
    SingleInstanceLock later(path);
    EXPECT_FALSE(later.IsHeldByAnotherInstance()) << "free again once the holder is gone";

    struct stat status;
    ASSERT_EQ(stat(folder.PathOf("Lock").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "no execute bits on the lock file";
}

TEST(SingleInstanceLockTest, AFileThatCannotBeOpenedNeverBlocks)
{
    const orvix::test::TemporaryFolder folder;
    orvix::test::EngineMessageCapture capture;
    SingleInstanceLock lock(EngineString(folder.PathOf("missing").c_str()));
    EXPECT_FALSE(lock.IsHeldByAnotherInstance());
    ASSERT_EQ(capture.ConsoleLines().size(), 1u);
    EXPECT_EQ(capture.ConsoleLines()[0].rfind("Error opening " + folder.PathOf("missing") + "/Lock: ", 0), 0u);
}
} // namespace
