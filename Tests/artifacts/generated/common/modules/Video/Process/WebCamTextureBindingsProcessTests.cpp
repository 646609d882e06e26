// The webcam calls as a game makes them, over the real runtime (the
// platform's Mono behind the shim) started once for this process: the video
// module's registration adds its binding registrar, which the scripting
// domain's start-up runs; a probe assembly's scripts list the cameras, make
// textures, play and read their pixels from a fake capture driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Modules/Video/BaseVideoTexture.h"
#include "Modules/Video/VideoModule.h"
#include "Platform/Linux/WebCamTextureLinux.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Rendering/Texture/Texture.h"
#include "Tests/Platform/Linux/WebCamFakeV4L2.h"
#include "Tests/Runtime/Mono/MonoManager/MonoManagerTestWorld.h"
#include "Tests/Runtime/Mono/RealRuntimeStart.h"
#include "Tests/Support/LogCapture.h"

namespace
{
const std::string kData = ORVIX_WEBCAM_DATA_FOLDER;
constexpr size_t kProbeSlot = 48;
using orvix::test::TextsOfMode;

void RegisterWebCamClasses()
{
    RegisterTextureClass();
    RegisterWebCamTextureClass();
}

// Two cameras of one name; the first has no YUYV, so its frames are copied
// as they come, and is 4 x 2 pixels.
void AddCameras(orvix::test::FakeV4L2& fake)
{
    for (int i = 0; i < 2; ++i)
    {
        fake.cameras.emplace_back();
        fake.cameras.back().card = "Cam";
        fake.cameras.back().width = 4;
        fake.cameras.back().height = 2;
    }
    fake.cameras[0].hasYUYV = false;
    fake.cameras[0].pixelFormat = V4L2_PIX_FMT_RGB32;
}

struct Started
{
    orvix::test::RealRuntimeStart runtime;
    MonoManager* manager = nullptr;
    orvix::test::FakeV4L2* fake = nullptr;
};

const Started& StartedWorld()
{
    static const Started started = [] {
        Started result;
        static orvix::test::FakeV4L2 fake;
        AddCameras(fake);
        result.fake = &fake;
        // Non-power-of-two video sizes without the warning, as the null device reports.
        GetGraphicsCaps()->npotSupport = 2;
        // The player's module list adds the module's binding registrar.
        RegisterVideoModule();
        result.runtime = orvix::test::StartRealRuntimeInDataFolder(kData);
        if (!result.runtime.started)
            return result;
        static orvix::test::MonoManagerWorld world(&RegisterWebCamClasses);
        FillManagerContextTypes();
        result.manager = &world.NewManager();
        for (size_t i = 0; i <= kProbeSlot; ++i)
        {
            const char* name = i == 0            ? "OrvixEngine.dll"
                               : i == 1          ? "OrvixEngine.CoreModule.dll"
                               : i == kProbeSlot ? "OrvixWebCamProbe.dll"
                                                 : "";
            result.manager->m_AssemblyNames.push_back(EngineString(name));
            result.manager->m_AssemblyTypes.push_back(i == kProbeSlot ? 1 : 0);
        }
        SetGameManagerByIndex(kMonoManager, result.manager);
        result.manager->AwakeAfterLoad(0);
        return result;
    }();
    return started;
}

// Runs a static method of the probe with the given arguments; its text,
// "raised" for an exception.
std::string Probe(const char* name, std::vector<void*> arguments = {})
{
    MonoApiTable& mono = GetMonoApi();
    MonoImage* image = StartedWorld().manager->GetLoadedImage(kProbeSlot);
    MonoClass* probe = image != nullptr ? mono.mono_class_from_name(image, "OrvixTests", "WebCamProbe") : nullptr;
    MonoMethod* method = probe != nullptr
                             ? mono.mono_class_get_method_from_name(probe, name, static_cast<int>(arguments.size()))
                             : nullptr;
    if (method == nullptr)
        return "no method " + std::string(name);
    MonoObject* exception = nullptr;
    MonoObject* result =
        mono.mono_runtime_invoke(method, nullptr, arguments.empty() ? nullptr : arguments.data(), &exception);
    if (exception != nullptr)
        return "raised";
    return result != nullptr ? EngineStringFromManagedObject(result).c_str() : "<null>";
}

void* Text(const char* text)
{
    return NewManagedString(text);
}

class WebCamTextureBindingsProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_TRUE(StartedWorld().runtime.started) << StartedWorld().runtime.log;
        ASSERT_NE(StartedWorld().manager->GetLoadedImage(kProbeSlot), nullptr);
    }
    orvix::test::FakeV4L2& Fake() { return *StartedWorld().fake; }
};

TEST_F(WebCamTextureBindingsProcessTest, TheDeviceListNamesEachCameraOnceAndFrontFacing)
{
    orvix::test::LogMessageRecorder log;
    EXPECT_EQ(Probe("Devices"), "2|Cam front|Cam 1 front");
    EXPECT_EQ(log.CountContaining("Camera 0: Cam (/dev/video0)"), 1u);
    EXPECT_EQ(log.CountContaining("Camera 1: Cam (/dev/video1)"), 1u);
}

TEST_F(WebCamTextureBindingsProcessTest, CreationStoresTheRequestAndAnEmptyNameTakesTheFirstCamera)
{
    Probe("Devices");
    struct Case
    {
        const char* name;
        int width, height, fps;
        const char* expected;
    };
    const Case cases[] = {
        {"Cam 1", 640, 480, 30, "Cam 1 640x480@30 stopped"},
        {"", 0, 0, 0, "Cam 0x0@0 stopped"},
        {"Nowhere", 1, 2, 3, "Nowhere 1x2@3 stopped"},
    };
    for (const Case& row : cases)
    {
        int width = row.width, height = row.height, fps = row.fps;
        EXPECT_EQ(Probe("Created", {Text(row.name), &width, &height, &fps}), row.expected) << row.name;
    }
    EXPECT_EQ(Probe("CreatedWithDefaults"), "Cam 0x0@0 stopped");
    EXPECT_EQ(Probe("SettersStoreTheRequest"), "Other 64x48@15 stopped");
}

TEST_F(WebCamTextureBindingsProcessTest, PixelsOfAStoppedTextureAreRefusedWithTheMessage)
{
    orvix::test::LogMessageRecorder log;
    // The video texture's initial 16 x 16, zero, and one message per getter.
    EXPECT_EQ(Probe("PixelsOfAStoppedTexture"), "0,0,0,0 256 0,0,0,0");
    EXPECT_EQ(TextsOfMode(log, kLogModeError),
              std::vector<std::string>(3, "Cannot get pixels when webcam is not running"));
}

TEST_F(WebCamTextureBindingsProcessTest, APlayingTextureReadsEachCapturedFrame)
{
    Probe("Devices");
    orvix::test::LogMessageRecorder log;
    EXPECT_EQ(Probe("Start", {Text("Cam")}), "Cam 4x2@0 playing not updated");
    EXPECT_EQ(TextsOfMode(log, kLogModeScriptWarning),
              std::vector<std::string>{"YUYV unavailable - falling back to RGB32"});

    // The 32-bit frame comes through unchanged, pixel by pixel.
    std::vector<uint8_t> bytes(4 * 2 * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    Fake().Camera(0).pending.push_back({0, 1, bytes});
    UpdateVideoTextures();
    std::string expected = "updated 8";
    for (size_t i = 0; i < bytes.size(); i += 4)
        expected += "|" + std::to_string(bytes[i]) + "," + std::to_string(bytes[i + 1]) + "," +
                    std::to_string(bytes[i + 2]) + "," + std::to_string(bytes[i + 3]);
    EXPECT_EQ(Probe("Frame"), expected);

    struct PixelCase
    {
        int x, y;
        size_t pixel;
    };
    // Positions outside the picture take its edge.
    const PixelCase pixels[] = {{0, 0, 0}, {1, 1, 5}, {3, 0, 3}, {9, 9, 7}, {-2, -1, 0}};
    for (const PixelCase& row : pixels)
    {
        int x = row.x, y = row.y;
        const size_t at = row.pixel * 4;
        EXPECT_EQ(Probe("Pixel", {&x, &y}), std::to_string(bytes[at]) + "," + std::to_string(bytes[at + 1]) + "," +
                                                std::to_string(bytes[at + 2]) + "," + std::to_string(bytes[at + 3]))
            << row.x << "," << row.y;
    }

    // Blocks inside the picture, row by row; outside ones give zero colours
    // and the message, an overflowing size no array.
    struct BlockCase
    {
        int x, y, width, height;
        std::vector<size_t> pixels;
        size_t zeros;
        const char* message;
    };
    const BlockCase blocks[] = {
        {1, 0, 2, 2, {1, 2, 5, 6}, 0, nullptr},
        {0, 0, 4, 2, {0, 1, 2, 3, 4, 5, 6, 7}, 0, nullptr},
        {0, 0, 0, 3, {}, 0, nullptr},
        {-1, 0, 1, 1, {}, 1, "Texture rectangle is out of bounds (-1 < 0)"},
        {0, -2, 1, 1, {}, 1, "Texture rectangle is out of bounds (-2 < 0)"},
        {3, 0, 2, 1, {}, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {0, 1, 1, 2, {}, 2, "Texture rectangle is out of bounds (1 + 2 > 2)"},
    };
    for (const BlockCase& row : blocks)
    {
        int x = row.x, y = row.y, width = row.width, height = row.height;
        std::string expectedBlock = std::to_string(row.pixels.size() + row.zeros);
        for (size_t pixel : row.pixels)
            expectedBlock += "|" + std::to_string(bytes[pixel * 4]) + "," + std::to_string(bytes[pixel * 4 + 1]) + "," +
                             std::to_string(bytes[pixel * 4 + 2]) + "," + std::to_string(bytes[pixel * 4 + 3]);
        for (size_t i = 0; i < row.zeros; ++i)
            expectedBlock += "|0,0,0,0";
        orvix::test::LogMessageRecorder blockLog;
        EXPECT_EQ(Probe("Block", {&x, &y, &width, &height}), expectedBlock) << row.x << "," << row.y;
        EXPECT_EQ(TextsOfMode(blockLog, kLogModeError),
                  row.message != nullptr ? std::vector<std::string>{row.message} : std::vector<std::string>{});
    }
    int huge = 65536, zero = 0;
    EXPECT_EQ(Probe("Block", {&zero, &zero, &huge, &huge}), "null");

    // No new frame: the flag is cleared by the next frame step.
    UpdateVideoTextures();
    EXPECT_EQ(Probe("Frame").rfind("not updated 8|", 0), 0u);
    EXPECT_EQ(Probe("Orientation"), "0 upright");

    int wrongLength = 7;
    orvix::test::LogMessageRecorder lengthLog;
    EXPECT_EQ(Probe("IntoArrayOfLength", {&wrongLength}), "null");
    EXPECT_EQ(TextsOfMode(lengthLog, kLogModeError),
              std::vector<std::string>{"Input color array length needs to match width * height, but 7 != 4 * 2"});

    orvix::test::LogMessageRecorder stopLog;
    EXPECT_EQ(Probe("Stop"), "Cam 4x2@0 stopped 0,0,0,0");
    EXPECT_EQ(TextsOfMode(stopLog, kLogModeError),
              std::vector<std::string>{"Cannot get pixels when webcam is not running"});
    EXPECT_EQ(Fake().openFds, 0);
}

TEST_F(WebCamTextureBindingsProcessTest, EveryInstanceCallOnAWrapperWithoutATextureRaisesNullReference)
{
    EXPECT_EQ(Probe("CallsOnAWrapperWithoutATexture"), "NNNNNNNNNNNNNN");
}

namespace
{
bool WithoutCamerasTheDefaultNameIsTheMessageCase(orvix::test::FakeV4L2& fake)
{
    fake.cameras.clear();
    orvix::test::LogMessageRecorder log;
    const std::string described = Probe("CreatedWithDefaults");
    const std::string devices = Probe("Devices");
    const bool ok = described == "no camera available. 0x0@0 stopped" && devices == "0" &&
                    log.CountContaining("no camera available.") >= 1;
    if (!ok)
        std::fprintf(stderr, "%s / %s\n", described.c_str(), devices.c_str());
    return ok;
}
} // namespace

// The camera list lives for the process and never shrinks: the case runs
// in a freshly started copy of the binary.
TEST_F(WebCamTextureBindingsProcessTest, WithoutCamerasTheDefaultNameIsTheMessage)
{
    EXPECT_EXIT(std::exit(WithoutCamerasTheDefaultNameIsTheMessageCase(Fake()) ? 0 : 1), testing::ExitedWithCode(0),
                "");
}
} // namespace
