#include "Runtime/Serialization/SerializedFile/SerializedFileAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/ResourceImage.h"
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
} // namespace
} // namespace orvix::test
