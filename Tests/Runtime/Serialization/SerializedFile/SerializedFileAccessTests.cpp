#include "Runtime/Serialization/SerializedFile/SerializedFileAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/ResourceImage.h"
#include "Tests/Runtime/Serialization/SerializedFile/SerializedFileTestHelpers.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace orvix::test
{
namespace
{
class ResourceImageLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        if (!FileSystemExists())
            CreateFileSystem();
        ASSERT_NE(GetFileSystem()->AcquireMemoryFileSystem(), nullptr);
    }
    void TearDown() override { GetFileSystem()->ReleaseMemoryFileSystem(); }

    TemporaryFolder folder;
};

bool WriteThroughFileSystem(const std::string& path, const std::string& bytes)
{
    OpenFileAccess file;
    if (!file.OpenPath(path.c_str(), kFileWrite, 0))
        return false;
    uint64_t written = 0;
    const bool ok = file.Write(bytes.size(), bytes.data(), &written) && written == bytes.size();
    file.Close();
    return ok;
}

TEST_F(ResourceImageLoadingTest, ImagesAreReadWholeFromAnyHandler)
{
    const std::string payload(20000, 'g');
    const struct
    {
        const char* name;
        std::string path;
    } cases[] = {
        {"local disk", folder.PathOf("level0.resG")},
        {"memory file", "mem:/images/level0.resG"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteThroughFileSystem(c.path, payload));
        EngineMessageCapture capture;
        ResourceImage* image = LoadResourceImage(EngineString(c.path.c_str()));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->size, payload.size());
        ASSERT_NE(image->data, nullptr);
        EXPECT_EQ(std::memcmp(image->data, payload.data(), payload.size()), 0);
        EXPECT_TRUE(capture.Messages().empty());
        DeleteLabelled(image, kMemFile);
    }
}

TEST_F(ResourceImageLoadingTest, AFileThatCannotBeReadIsReported)
{
    EngineMessageCapture capture;
    ResourceImage* image = LoadResourceImage(EngineString(folder.PathOf("missing.resG").c_str()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->data, nullptr);
    EXPECT_EQ(capture.CountStartingWith("Resource image couldn't be loaded completely"), 1);
    DeleteLabelled(image, kMemFile);
}
// A companion that turns into a FIFO between the loader's check and the
// open: the open itself refuses the FIFO rather than block on it.
TEST_F(ResourceImageLoadingTest, AFifoSwappedInBeforeTheOpenDoesNotBlock)
{
    const std::string regular = folder.PathOf("level0.resG");
    ASSERT_TRUE(WriteThroughFileSystem(regular, std::string(56, 'g')));
    const std::string fifo = folder.PathOf("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EngineMessageCapture capture;
    std::atomic<int> loaded{0};
    const bool finished = OpensWithoutBlockingWhileAFifoIsSwappedIn(
        regular, fifo, folder.PathOf("swapped.resG"),
        [&](const std::string& link) {
            ResourceImage* image = LoadResourceImage(EngineString(link.c_str()));
            EXPECT_TRUE(image->data == nullptr || image->size == 56u) << image->size;
            DeleteLabelled(image, kMemFile);
            loaded.fetch_add(1, std::memory_order_relaxed);
        },
        3000);
    EXPECT_TRUE(finished) << "the open blocked on the FIFO after " << loaded.load() << " loads";
}
} // namespace
} // namespace orvix::test
