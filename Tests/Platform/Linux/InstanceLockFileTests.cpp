#include "Platform/Linux/InstanceLockFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// What a second player process answers: exit code 1 when it sees another
// instance, 0 when it does not.
int AskFromAnotherProcess(const EngineString& folder)
{
    const pid_t child = fork();
    if (child == 0)
    {
        InstanceLockFile lock(folder);
        _exit(lock.IsAnotherInstanceRunning() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstanceLockFileTest, ASecondProcessSeesTheFirstUntilItGoes)
{
    const orvix::test::TemporaryFolder folder;
    const EngineString path(folder.Path().c_str());
    {
        InstanceLockFile first(path);
        EXPECT_FALSE(first.IsAnotherInstanceRunning());
        EXPECT_FALSE(first.IsAnotherInstanceRunning()) << "its own lock does not block it";
        EXPECT_EQ(AskFromAnotherProcess(path), 1);
    }
    EXPECT_EQ(AskFromAnotherProcess(path), 0) << "free again once the holder is gone";

    struct stat status;
    ASSERT_EQ(stat(folder.PathOf("Lock").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_size, 0);
}

TEST(InstanceLockFileTest, AFileThatCannotBeCreatedNeverBlocks)
{
    const orvix::test::TemporaryFolder folder;
    orvix::test::EngineMessageCapture capture;
    InstanceLockFile lock(EngineString(folder.PathOf("missing").c_str()));
    EXPECT_EQ(lock.fd, -1);
    EXPECT_FALSE(lock.IsAnotherInstanceRunning());
    ASSERT_EQ(capture.ConsoleLines().size(), 1u);
    EXPECT_EQ(capture.ConsoleLines()[0].rfind("Error opening " + folder.PathOf("missing") + "/Lock: ", 0), 0u);
}

// A program the player starts must not keep the game locked after the player ends.
TEST(InstanceLockFileTest, TheLockIsNotInheritedByStartedPrograms)
{
    const orvix::test::TemporaryFolder folder;
    const EngineString path(folder.Path().c_str());
    InstanceLockFile lock(path);
    ASSERT_FALSE(lock.IsAnotherInstanceRunning());
    EXPECT_NE(fcntl(lock.fd, F_GETFD) & FD_CLOEXEC, 0);
}
} // namespace
