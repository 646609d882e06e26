// The start-up probe against the machine's own drivers. The OpenGL cases need
// a display: their CTest entries run them under a virtual X server, with and
// without a driver that reports OpenGL 3.1 only.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Linux/GLContext.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/vulkan/GfxDeviceVulkan.h"
#include "Tests/Support/DriverAllocations.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using orvix::test::DriverAllocations;

constexpr char kNoContext[] = "Failed to create valid graphics context: please ensure you meet the minimum "
                              "requirements\nE.g. OpenGL core profile 3.2 or later for OpenGL Core renderer\n";

bool DriverReportsOldOpenGL()
{
    const char* version = std::getenv("MESA_GL_VERSION_OVERRIDE");
    return version != nullptr && std::strcmp(version, "3.1") == 0;
}

bool VulkanDriversHidden()
{
    const char* files = std::getenv("VK_ICD_FILENAMES");
    return files != nullptr && std::strcmp(files, "/nonexistent.json") == 0;
}

class OpenGLProbeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
        DriverAllocations driver;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("probe", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        DestroyMasterGLContext();
        if (window != nullptr)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window = nullptr;
};

TEST_F(OpenGLProbeTest, OpenGLCorePassesWithACoreContextAndKeepsIt)
{
    if (DriverReportsOldOpenGL())
        GTEST_SKIP() << "the driver reports OpenGL 3.1";
    orvix::test::LogCapture log;
    DriverAllocations driver;
    SetGLContextVersion(kHighestGLVersion);
    EXPECT_TRUE(IsRendererSupported(kGfxRendererOpenGLCore, 0, window));
    EXPECT_TRUE(HasMasterGLContext());
    EXPECT_GE(GetMasterGLVersion(), 12);
    EXPECT_FALSE(log.Contains("Failed to create valid graphics context"));
}

TEST_F(OpenGLProbeTest, AnOpenGL31DriverFailsTheProbe)
{
    if (!DriverReportsOldOpenGL())
        GTEST_SKIP() << "the driver is not limited to OpenGL 3.1";
    orvix::test::LogCapture log;
    DriverAllocations driver;
    SetGLContextVersion(kHighestGLVersion);
    EXPECT_FALSE(IsRendererSupported(kGfxRendererOpenGLCore, 0, window));
    EXPECT_FALSE(HasMasterGLContext());
    EXPECT_EQ(log.Text(), std::string("Unable to find a supported OpenGL core profile\n") + kNoContext);
}

TEST(VulkanProbeTest, ASoftwareDriverIsDetected)
{
    if (VulkanDriversHidden())
        GTEST_SKIP() << "the drivers are hidden";
    orvix::test::LogCapture log;
    DriverAllocations driver;
    EXPECT_TRUE(IsRendererSupported(kGfxRendererVulkan, 0, nullptr));
    EXPECT_EQ(log.Text(), "Vulkan detection: 2\n");
}

TEST(VulkanProbeTest, NoDriverFailsTheProbe)
{
    if (!VulkanDriversHidden())
        GTEST_SKIP() << "the drivers are not hidden";
    orvix::test::LogCapture log;
    DriverAllocations driver;
    EXPECT_EQ(DetectVulkanSupport(), 0);
    EXPECT_FALSE(IsRendererSupported(kGfxRendererVulkan, 0, nullptr));
    EXPECT_TRUE(log.Contains("Vulkan detection: 0\n"));
}
} // namespace
