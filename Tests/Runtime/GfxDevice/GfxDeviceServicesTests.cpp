#include "Runtime/GfxDevice/GfxDeviceServices.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/GfxDevice/DrawStatistics.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Rendering/2D/GPUFencePool.h"
#include "Runtime/Threading/LockFreeQueue.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"
#include "Tests/Support/DriverAllocations.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Records the clears and immediate-mode calls that reach it.
class ClearTargetDevice : public StubGfxDevice
{
public:
    ClearTargetDevice()
    {
        m_Target.width = 100;
        m_Target.height = 100;
        m_Target.colorSurface = true;
    }
    void Clear(uint32_t flags, const ColorRGBA&, float, uint32_t) override
    {
        calls.push_back("Clear " + std::to_string(flags));
    }
    RectInt GetViewport() const override { return viewport; }
    SurfaceRecord* GetActiveRenderColorSurface(int32_t) const override { return const_cast<SurfaceRecord*>(&m_Target); }
    void SetWireframe(bool on) override
    {
        wireframe = on;
        calls.push_back(on ? "Wireframe on" : "Wireframe off");
    }
    bool GetWireframe() const override { return wireframe; }
    void ImmediateBegin(GfxPrimitiveType type, uint32_t channels) override
    {
        calls.push_back("Begin " + std::to_string(type) + " " + std::to_string(channels));
    }
    void ImmediateColor(float r, float, float, float a) override
    {
        calls.push_back("Color " + std::to_string(int(r * 10)) + " " + std::to_string(int(a * 10)));
    }
    void ImmediateVertex(float x, float y, float z) override
    {
        calls.push_back("Vertex " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
                        std::to_string(int(z)));
    }
    void ImmediateEnd() override { calls.push_back("End"); }

    RectInt viewport{0, 0, 100, 100};
    bool wireframe = true;
    std::vector<std::string> calls;

private:
    SurfaceRecord m_Target{};
};

class EightPassClearShader : public ClearShaderPasses
{
public:
    int32_t GetPassCount() const override { return passCount; }
    int32_t ApplyPass(int32_t pass, void* context) override
    {
        applied.push_back(pass);
        flagDuringPass = *static_cast<uint8_t*>(context);
        return 0x7;
    }
    uint8_t& ContextFlag(void* context) override { return *static_cast<uint8_t*>(context); }

    int32_t passCount = 8;
    std::vector<int32_t> applied;
    uint8_t flagDuringPass = 0;
};

class GraphicsHelperClearTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDeviceForThread(&device);
        SetClearShaderPasses(&shader);
    }
    void TearDown() override
    {
        SetClearShaderPasses(nullptr);
        SetGfxDeviceForThread(nullptr);
        ResetGraphicsCaps();
    }

    void Clear(uint32_t flags)
    {
        GraphicsHelper::Clear(flags, ColorRGBA(0.5f, 0.0f, 0.0f, 1.0f), 1.0f, 0, &contextFlag);
    }

    ClearTargetDevice device;
    EightPassClearShader shader;
    uint8_t contextFlag = 9;
    GraphicsCaps& caps = *GetGraphicsCaps();
};

TEST_F(GraphicsHelperClearTest, AHalfViewportWithoutDeviceClearsDrawsTheQuad)
{
    caps.hasClearThroughDevice = 0;
    device.viewport = RectInt{0, 0, 50, 100};
    const Matrix4x4f projectionBefore = device.GetProjectionMatrix();
    Clear(kGfxClearColor | kGfxClearDepth | 8);
    EXPECT_EQ(shader.applied, (std::vector<int32_t>{3}));
    EXPECT_EQ(shader.flagDuringPass, 1);
    EXPECT_EQ(contextFlag, 9);
    const std::vector<std::string> expected = {
        "Wireframe off",   "Begin 2 7",       "Color 5 10", "Vertex 0 0 -100", "Vertex 0 1 -100",
        "Vertex 1 1 -100", "Vertex 1 0 -100", "End",        "Wireframe on",
    };
    EXPECT_EQ(device.calls, expected);
    EXPECT_EQ(device.GetProjectionMatrix().Get(0, 0), projectionBefore.Get(0, 0));
}

TEST_F(GraphicsHelperClearTest, TheDeviceClearsAFullViewportOrWhenItClearsAnyViewport)
{
    struct Case
    {
        uint8_t throughDevice;
        uint8_t skip;
        RectInt viewport;
        bool deviceClear;
    };
    const Case cases[] = {
        {0, 0, RectInt{0, 0, 100, 100}, true},  {1, 0, RectInt{0, 0, 50, 100}, true},
        {1, 1, RectInt{0, 0, 100, 100}, false}, {0, 1, RectInt{0, 0, 100, 100}, false},
        {0, 0, RectInt{1, 0, 100, 100}, false},
    };
    for (const Case& test : cases)
    {
        device.calls.clear();
        shader.applied.clear();
        caps.hasClearThroughDevice = test.throughDevice;
        caps.skipDeviceClear = test.skip;
        device.viewport = test.viewport;
        Clear(kGfxClearColor);
        SCOPED_TRACE(testing::Message() << int(test.throughDevice) << int(test.skip) << test.viewport.x);
        if (test.deviceClear)
        {
            EXPECT_EQ(device.calls, (std::vector<std::string>{"Clear 1"}));
            EXPECT_TRUE(shader.applied.empty());
        }
        else
        {
            EXPECT_EQ(shader.applied, (std::vector<int32_t>{1}));
        }
    }
}

TEST_F(GraphicsHelperClearTest, AClearShaderWithoutEightPassesDrawsNothing)
{
    caps.hasClearThroughDevice = 0;
    device.viewport = RectInt{0, 0, 10, 10};
    shader.passCount = 7;
    Clear(kGfxClearColor);
    EXPECT_TRUE(device.calls.empty());
    SetClearShaderPasses(nullptr);
    Clear(kGfxClearColor);
    EXPECT_TRUE(device.calls.empty());
}

TEST(DrawStatisticsTest, ScreenStatisticsKeepNegativeCountsAndMultiply)
{
    DrawStatistics stats;
    ResetDrawStatistics(stats);
    SetDefaultScreenStatistics(stats);
    EXPECT_EQ(stats.screen.screenBytes, 49152);
    SetScreenStatistics(stats, 800, 600, -1, -1, -1);
    EXPECT_EQ(stats.screen.screenBytes, 5760000);
    EXPECT_EQ(stats.screen.bytesPerPixel[0], 4);
    SetScreenStatistics(stats, 10, 10, 1, 2, 3);
    EXPECT_EQ(stats.screen.bytesPerPixel[0], 2);
    EXPECT_EQ(stats.screen.bytesPerPixel[1], 1);
    EXPECT_EQ(stats.screen.bytesPerPixel[2], 3);
    EXPECT_EQ(stats.screen.screenBytes, 600);
}

TEST(DrawStatisticsTest, TimingAccumulatesAndCopiesMoveTheirOwnFields)
{
    DrawStatistics stats;
    ResetDrawStatistics(stats);
    BeginStatisticsTiming(stats);
    EXPECT_EQ(stats.timing.running, 1);
    EndStatisticsTiming(stats);
    EXPECT_EQ(stats.timing.running, 0);
    EXPECT_GE(stats.timing.accumulated, 0.0);
    stats.drawCalls = 5;
    stats.screen.screenBytes = 77;
    stats.timing.accumulated = 2.5;

    DrawStatistics copy;
    ResetDrawStatistics(copy);
    CopyDrawStatistics(copy, stats);
    EXPECT_EQ(copy.drawCalls, 5);
    EXPECT_EQ(copy.screen.screenBytes, 0);
    CopyScreenStatistics(copy, stats);
    EXPECT_EQ(copy.screen.screenBytes, 77);
    ClearFrameCounters(copy);
    EXPECT_EQ(copy.screen.screenBytes, 0);
    EXPECT_EQ(copy.timing.accumulated, 0.0);
    EXPECT_EQ(copy.drawCalls, 5);
}

class FenceDevice : public StubGfxDevice
{
public:
    bool HasGPUFencePassed(NativeGPUFence* fence) override
    {
        asked.push_back(fence);
        return answer;
    }
    bool answer = false;
    std::vector<NativeGPUFence*> asked;
};

TEST(GPUFenceBindingsTest, WithoutAsyncComputeEveryFenceHasPassed)
{
    FenceDevice device;
    SetGfxDeviceForThread(&device);
    GPUFence fence;
    fence.deviceFence = reinterpret_cast<NativeGPUFence*>(&fence);
    EXPECT_TRUE(GPUFence_HasFencePassed_Internal(nullptr));
    EXPECT_TRUE(GPUFence_HasFencePassed_Internal(&fence));
    EXPECT_TRUE(device.asked.empty());
    GetGraphicsCaps()->supportsAsyncCompute = 1;
    EXPECT_FALSE(GPUFence_HasFencePassed_Internal(nullptr));
    EXPECT_FALSE(GPUFence_HasFencePassed_Internal(&fence));
    device.answer = true;
    EXPECT_TRUE(GPUFence_HasFencePassed_Internal(&fence));
    EXPECT_EQ(device.asked.size(), 2u);
    EXPECT_EQ(device.asked[0], fence.deviceFence);
    ResetGraphicsCaps();
    SetGfxDeviceForThread(nullptr);
}

TEST(GPUFenceBindingsTest, ANullFenceHasNoVersion)
{
    GPUFence fence;
    fence.version = 12;
    EXPECT_EQ(GPUFence_GetVersionNumber(&fence), 12);
    // Without a scripting runtime the raised exception's text is logged.
    orvix::test::LogCapture log;
    EXPECT_EQ(GPUFence_GetVersionNumber(nullptr), 0);
    EXPECT_TRUE(log.Contains("GPUFence internals are null, fence has not been initialised correctly see "
                             "CommandBuffer.CreateGPUFence() or Graphics.CreateGPUFence()"))
        << log.Text();
}

TEST(UniformArrayNameTest, ArraysEndInIndexZeroOrHaveMoreThanOneElement)
{
    struct Case
    {
        const char* name;
        int32_t count;
        bool result;
        bool endsWithIndex;
    };
    const Case cases[] = {
        {"_Colors[0]", 1, true, true}, {"_Colors", 3, true, false}, {"[0]", 1, false, false},
        {"_Color", 1, false, false},   {"_A[1]", 1, false, false},  {"_Ab[0]", 0, true, true},
    };
    for (const Case& test : cases)
    {
        bool endsWithIndex = !test.endsWithIndex;
        const int32_t length = static_cast<int32_t>(std::strlen(test.name));
        EXPECT_EQ(IsUniformArrayName(test.name, length, test.count, &endsWithIndex), test.result) << test.name;
        EXPECT_EQ(endsWithIndex, test.endsWithIndex) << test.name;
        EXPECT_EQ(IsUniformArrayName(test.name, length, test.count, nullptr), test.result) << test.name;
    }
    // The "[0]" must end the text: a longer buffer with more after it is no array.
    EXPECT_FALSE(IsUniformArrayName("_Ab[0]x", 6, 1, nullptr));
}

TEST(WorkerQueueTest, IsAnEmptyQueueUnderTheThreadLabel)
{
    LockFreeQueue* queue = nullptr;
    CreateWorkerQueue(&queue);
    ASSERT_NE(queue, nullptr);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->GetLabel(), kMemThread);
    DestroyLockFreeQueue(queue, kMemThread);
}

// Needs a display: the CTest entry runs it under a virtual X server.
TEST(SystemClipboardTest, TextRoundTripsThroughTheWindowLibrary)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    orvix::test::DriverAllocations driver;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_TRUE(SetSystemClipboardText(EngineString("copied by the engine")));
    EXPECT_STREQ(GetSystemClipboardText().c_str(), "copied by the engine");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
} // namespace
