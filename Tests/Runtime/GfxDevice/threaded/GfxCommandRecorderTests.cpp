#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecorder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/VRModuleInterface.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Rendering/2D/GPUFencePool.h"
#include "Runtime/Rendering/Image/Image.h"
#include "Runtime/Rendering/ShaderValueBlock.h"
#include "Runtime/Threading/RingStreamBuffer.h"
#include "Runtime/Threading/Thread.h"
#include "Tests/Runtime/GfxDevice/threaded/SpyGfxDevice.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/NullGfxDeviceFixture.h"

namespace
{
constexpr size_t kSmallRing = 64 * 1024;

int CountThreads()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    return count;
}

// The count once no thread of an earlier case is still leaving.
int SettledThreadCount()
{
    int count = CountThreads();
    for (int steady = 0, attempt = 0; steady < 3 && attempt < 200; ++attempt)
    {
        usleep(10 * 1000);
        const int now = CountThreads();
        steady = now == count ? steady + 1 : 0;
        count = now;
    }
    return count;
}

// A joined thread leaves the process's task list a moment after the join returns:
// the kernel wakes the joiner before it reaps the thread.
int CountThreadsOnceSettledAt(int expected)
{
    int count = CountThreads();
    for (int attempt = 0; attempt < 500 && count != expected; ++attempt)
    {
        usleep(10 * 1000);
        count = CountThreads();
    }
    return count;
}

// The spy as the real device, behind a recording client in modes 1 and 2.
class ClientOverSpy
{
public:
    ClientOverSpy(int mode, size_t ringSize)
    {
        SetGfxThreadingMode(mode);
        spy = new (kMemGfxDevice, 16, __FILE__, __LINE__) SpyGfxDevice();
        if (mode == kGfxThreadingModeDirect)
        {
            SetRealGfxDevice(spy);
            device = spy;
        }
        else
        {
            recorder = CreateRecordingClient(spy, ringSize);
            device = recorder;
        }
        spy->ClearCalls();
    }
    ~ClientOverSpy()
    {
        if (recorder != nullptr)
            DeleteLabelled(recorder, kMemGfxDevice);
        else
            DestroyRealGfxDevice();
        SetRealGfxDevice(nullptr);
        SetRealGfxDeviceThread(CurrentThreadId());
        SetGfxThreadingMode(0);
    }
    // Returns once the worker has replayed everything recorded so far.
    void Sync()
    {
        if (recorder != nullptr && recorder->IsThreaded())
            recorder->WaitOnCPUFence(recorder->InsertCPUFence());
    }

    SpyGfxDevice* spy = nullptr;
    GfxCommandRecorder* recorder = nullptr;
    GfxDevice* device = nullptr;
};

Matrix4x4f MatrixWith(int index, float value)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.m_Data[index] = value;
    return matrix;
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 9));
    return bytes;
}

// One frame's worth of calls of every kind the client records.
void RunCallScript(GfxDevice& device, size_t bufferSize)
{
    GfxDepthState depthDesc;
    depthDesc.depthFunc = 3;
    device.SetDepthState(device.CreateDepthState(depthDesc));
    GfxRasterState rasterDesc;
    rasterDesc.cullMode = 1;
    device.SetRasterState(device.CreateRasterState(rasterDesc));
    device.SetWireframe(true);
    device.SetWorldMatrix(MatrixWith(12, 3.0f));
    device.SetViewMatrix(MatrixWith(13, 4.0f));
    device.SetProjectionMatrix(MatrixWith(0, 5.0f));
    device.SetViewport(RectInt(1, 2, 300, 200));
    device.SetScissorRect(RectInt(3, 4, 50, 60));
    device.DisableScissor();
    RenderTargetSetup setup;
    setup.color[0] = device.GetBackBufferColorSurface();
    setup.depth = device.GetBackBufferDepthSurface();
    setup.colorCount = 1;
    device.SetRenderTargetsImpl(setup);

    GfxBufferDesc desc;
    desc.size = bufferSize;
    desc.target = 1;
    const std::vector<uint8_t> first = Pattern(bufferSize, 1);
    const std::vector<uint8_t> second = Pattern(bufferSize, 2);
    DeviceBuffer* buffer = device.CreateBuffer(desc, first.data(), 0);
    device.UpdateBuffer(buffer, second.data(), 0);
    uint8_t* write = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 16, 4096));
    ASSERT_NE(write, nullptr);
    const std::vector<uint8_t> third = Pattern(4096, 3);
    std::memcpy(write, third.data(), third.size());
    device.EndBufferWrite(buffer, third.size());
    const std::vector<uint8_t> texture = Pattern(bufferSize / 2 + 8, 4);
    device.UploadTexture2D(7, 2, texture.data(), static_cast<int32_t>(texture.size()), 64, 32, 4, 1, 0, 9);
    const std::vector<uint8_t> faces = Pattern(6 * 2 * 256, 5);
    device.UploadTextureSubData2D(7, faces.data(), 1024, 1, 2, 3, 16, 16, 4);
    device.UploadTextureCube(8, faces.data(), 6 * 256, 256, 8, 4, 1, 0);
    device.UploadTexture3D(9, texture.data(), static_cast<int32_t>(texture.size()), 8, 8, 8, 4, 1, 0);
    device.UploadTexture2DArray(10, faces.data(), 768, 8, 8, 4, 4, 1, 0);
    device.UploadTextureCubeArray(11, faces.data(), 256, 8, 2, 4, 1, 0);

    ShaderValueBlock properties(kMemTempAlloc);
    const float vector[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    const Matrix4x4f matrix = MatrixWith(3, 7.0f);
    properties.SetMatrix(31, matrix.m_Data);
    properties.SetFloat(11, 0.5f);
    properties.SetVector(21, vector);
    properties.SetTextureWithDimension(41, 5, 2, 0);
    properties.SetBuffer(51, 6);
    properties.SetFloat(12, 1.5f);
    device.SetShaderPropertiesCopied(properties);

    device.GrabIntoRenderTexture(device.GetBackBufferColorSurface(), nullptr, 1, 2, 30, 40);
    uint8_t pixels[2 * 3 * 4] = {};
    EXPECT_TRUE(device.CaptureScreenshot(1, 2, 2, 3, pixels));
    EXPECT_EQ(pixels[23], 26);
    uint8_t imageBytes[16] = {};
    ImageReference image(2, 2, 8, 4, imageBytes);
    EXPECT_TRUE(device.ReadbackImage(image, 4, 5, 2, 2, 0, 1));
    EXPECT_EQ(imageBytes[0], 5);
    EXPECT_FALSE(device.ReadbackImage(image, 4, 5, 2, 0, 0, 1));
    const uint8_t constants[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    device.UpdateConstantBuffer((uint64_t(12) << 32) | 77, constants, sizeof(constants));
    const uint64_t replaced[2] = {3, 4};
    const uint64_t replacements[2] = {5, 6};
    device.ReplaceConstantBuffers(replaced, replacements, 2, 3);
    device.DrawNullGeometry(kPrimitiveTriangles, 3, 2);
    device.DrawNullGeometryIndirect(kPrimitiveTriangles, 4, 8);
    device.DrawIndexedNullGeometry(kPrimitiveTriangles, buffer, 6, 1, 0);
    device.DrawIndexedNullGeometryIndirect(kPrimitiveTriangles, buffer, 5, 16);
    device.InsertPluginEvent(42);
    device.CopyTexture(7, 8);
    device.CopyTextureElement(7, 1, 2, 3, 8, 4, 5, 6);
    device.CopyTextureRegion(7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);

    SurfaceRecord* surface = device.AllocRenderSurface(true);
    surface->width = 128;
    surface->height = 64;
    device.CreateColorRenderSurfacePlatform(surface, 1);
    device.SetColorSurfaceOption(surface, true);
    device.SetDepthSurfaceOption(surface, false);
    device.SetColorSurfaceRect(surface, 1, 2, true, 0.5f);
    device.SetDepthSurfaceRect(surface, true, 3, 4, false, 0.25f);
    device.SetSurfaceScale(surface, 0.5f, 0.75f);
    device.AliasRenderSurfacePlatform(surface, 12);
    device.ResolveDepthIntoTexture(surface, device.GetBackBufferDepthSurface());
    device.SetCameraSurfaceOption(surface, 6);
    device.GenerateMips(surface);
    device.ResolveColorSurface(surface, device.GetBackBufferColorSurface());
    // Into a record of its own: the worker still reads the first one's fields when it replays.
    SurfaceRecord* copy = device.AllocRenderSurface(true);
    device.CopySurfaceRecord(copy, surface);
    device.DeallocRenderSurface(copy);
    device.SetRenderSurfaceName(surface, "target");
    SurfaceRecord* discarded = surface;
    device.DiscardContents(discarded);
    device.DeallocRenderSurface(surface);

    // Native passes for this stretch, so the client carries them to the real device.
    GraphicsCaps& caps = *GetGraphicsCaps();
    const bool hadNativePasses = caps.hasNativeRenderPass;
    caps.hasNativeRenderPass = true;
    SurfaceRecord* passSurfaces[2] = {device.AllocRenderSurface(true), device.AllocRenderSurface(false)};
    RenderPassSetup pass(kMemTempAlloc);
    for (int i = 0; i < 2; ++i)
    {
        passSurfaces[i]->width = 32;
        passSurfaces[i]->height = 16;
        if (i == 0)
            device.CreateColorRenderSurfacePlatform(passSurfaces[i], 1);
        else
            device.CreateDepthRenderSurfacePlatform(passSurfaces[i], 2);
        RenderPassAttachment attachment;
        attachment.surface = passSurfaces[i];
        attachment.loadAction = i;
        attachment.storeAction = 1 - i;
        pass.attachments.push_back(attachment);
    }
    pass.depthAttachment = 1;
    pass.subPasses.emplace_back()->colors.push_back(0);
    RenderSubPass* reading = pass.subPasses.emplace_back();
    reading->inputs.push_back(0);
    reading->colors.push_back(0);
    reading->flags = 1;
    device.BeginRenderPass(pass);
    device.NextSubPass();
    device.EndRenderPass();
    caps.hasNativeRenderPass = hadNativePasses;
    device.DeallocRenderSurface(passSurfaces[0]);
    device.DeallocRenderSurface(passSurfaces[1]);

    device.SetTextureName(7, "albedo");
    device.SetBufferName(buffer, "vertices");
    device.SetGpuProgramName(nullptr, "program");
    device.DestroyShaderVariantProgram(nullptr);
    device.SetComputeBufferData(buffer, constants, sizeof(constants), 8);
    uint8_t fetched[6] = {};
    device.GetComputeBufferData(buffer, fetched, sizeof(fetched), 20);
    EXPECT_EQ(fetched[5], 25);
    device.SetComputeBufferCounterValue(buffer, 9);
    device.CopyComputeBufferCount(buffer, buffer, 4);
    device.SetRandomWriteTargetTexture(1, 7);
    device.SetRandomWriteTargetBuffer(2, 3);
    device.ClearRandomWriteTargets();
    device.ReservedCommandOperation(5);
    device.SetStereoTarget(1);
    device.BindDefaultBackBuffer(0);
    device.ScheduleAsyncUpload(1, 2, 3);
    device.SendVRDeviceEvent(3, 4);
    device.WaitForAsyncUpload(2, reinterpret_cast<void*>(uintptr_t(0x40)), 5, 6);
    device.OnContextChanged(reinterpret_cast<void*>(uintptr_t(0x80)));
    const SparseTextureTileSize tile = device.CreateSparseTexture(12, 256, 128, 4, 1);
    EXPECT_EQ(tile.width, 64);
    EXPECT_EQ(tile.height, 64);

    VertexStreamSource stream{buffer, 16};
    DrawBuffersRange range = {};
    range.indexCount = 36;
    range.firstIndex = 6;
    device.DrawBuffers(nullptr, 0, &stream, 1, &range, 1, nullptr, 3);
    const VertexStreamSource twoStreams[2] = {{buffer, 16}, {nullptr, 8}};
    device.DrawBuffersIndirect(buffer, twoStreams, 2, nullptr, 5, kPrimitiveTriangleStrip, 3, 12);
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
    device.PresentFrame();
    device.DeleteBuffer(buffer);
}

std::vector<std::string> DirectScriptLog(size_t bufferSize)
{
    ClientOverSpy direct(kGfxThreadingModeDirect, 0);
    RunCallScript(*direct.device, bufferSize);
    return direct.spy->CallTexts();
}

struct ScriptCase
{
    int mode;
    size_t ringSize;
    size_t bufferSize;
};

class RecorderScriptTest : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(RecorderScriptTest, TheSameCallsReachTheRealDeviceAsWithoutAClient)
{
    const ScriptCase test = GetParam();
    const std::vector<std::string> expected = DirectScriptLog(test.bufferSize);
    // The calls whose arguments the client rebuilds on the worker's side all reached the device.
    for (const char* call : {"BeginRenderPass 32x16/0/1 32x16/1/0 [c0 f0] [i0c0 f1] depth 1", "NextSubPass",
                             "EndRenderPass", "SetTextureName 7 albedo", "CopyTextureRegion 7 1 2 3 4 5 6 7 8 9 10 11 12 13",
                             "SetColorSurfaceRect 128x64 1 2 1 0.5", "ResolveColorSurface 128x64 backColor",
                             "CopySurfaceRecord 0x0 128x64", "DrawBuffersIndirect index 1 streams 1/16 0/8 mask 5 "
                             "topology 1 args 3@12"})
        EXPECT_NE(std::find(expected.begin(), expected.end(), call), expected.end()) << call;

    ClientOverSpy client(test.mode, test.ringSize);
    orvix::test::EngineMessageCapture messages;
    RunCallScript(*client.device, test.bufferSize);
    client.Sync();
    EXPECT_EQ(messages.CountStartingWith("Gfx command not replayed"), 0);
    EXPECT_EQ(client.spy->CallTexts(), expected);
    const char* expectedThread = test.mode == kGfxThreadingModeThreaded ? "worker" : "main";
    for (const SpyCall& call : client.spy->Calls())
        EXPECT_EQ(call.thread, expectedThread) << call.call;
}

// Small buffers travel inline; those above half the 64 KiB ring are streamed
// and pass a ring smaller than themselves.
INSTANTIATE_TEST_SUITE_P(Modes, RecorderScriptTest,
                         testing::Values(ScriptCase{kGfxThreadingModeNonThreaded, 0, 8192},
                                         ScriptCase{kGfxThreadingModeThreaded, kGfxMainCommandRingSize, 8192},
                                         ScriptCase{kGfxThreadingModeThreaded, kSmallRing, 8192},
                                         ScriptCase{kGfxThreadingModeThreaded, kSmallRing, 100000},
                                         ScriptCase{kGfxThreadingModeThreaded, kGfxMainCommandRingSize, 100000}));

TEST(RecorderCreationTest, EachModeMakesTheClientItAsksFor)
{
    struct Case
    {
        int mode;
        const char* line;
        bool client;
        bool worker;
    } cases[] = {
        {kGfxThreadingModeDirect, "", false, false},
        {kGfxThreadingModeNonThreaded, "GfxDevice: creating device client; threaded=0\n", true, false},
        {kGfxThreadingModeThreaded, "GfxDevice: creating device client; threaded=1\n", true, true},
        {kGfxThreadingModeLegacyJobs, "GfxDevice: creating device client; threaded=1\n", true, true},
        {kGfxThreadingModeNativeJobs, "", false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mode);
        SetGfxThreadingMode(test.mode);
        orvix::test::LogCapture log;
        GfxDevice* device = CreateClientDevice(kGfxRendererNull, 0);
        ASSERT_NE(device, nullptr);
        // The null device describes itself after the client's line.
        const std::string text = log.Text();
        EXPECT_EQ(text.compare(0, std::strlen(test.line), test.line), 0) << text;
        EXPECT_EQ(text.find("creating device client") != std::string::npos, test.client) << text;
        auto* recorder = dynamic_cast<GfxCommandRecorder*>(device);
        EXPECT_EQ(recorder != nullptr, test.client);
        if (recorder != nullptr)
        {
            EXPECT_EQ(recorder->GetWorker()->HasThread(), test.worker);
            // With a worker the real device belongs to it when creation returns.
            EXPECT_EQ(IsRealGfxDeviceThread(), !test.worker);
            EXPECT_EQ(recorder->IsSerializing(), test.worker);
            if (test.worker)
            {
                EXPECT_STREQ(recorder->GetWorker()->GetThread()->GetName(), "OrvixGfxDeviceWorker");
                EXPECT_EQ(recorder->GetWorker()->GetThread()->GetTempAllocatorSize(), 262144u);
            }
            DeleteLabelled(recorder, kMemGfxDevice);
        }
        else
        {
            EXPECT_EQ(GetRealGfxDevice(), device);
            DestroyRealGfxDevice();
        }
        SetRealGfxDevice(nullptr);
        SetRealGfxDeviceThread(CurrentThreadId());
        ResetGraphicsCaps();
    }
    SetGfxThreadingMode(0);
}

TEST(RecorderCreationTest, AFailingRealDeviceGivesNullAndLeavesNoThread)
{
    const int threadsBefore = SettledThreadCount();
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    orvix::test::LogCapture log;
    EXPECT_EQ(CreateClientDevice(999, 0), nullptr);
    EXPECT_EQ(CountThreadsOnceSettledAt(threadsBefore), threadsBefore);
    SetGfxThreadingMode(0);
}

TEST(RecorderLifetimeTest, DestroyingAThreadedClientReplaysEverythingFirstAndJoinsTheWorker)
{
    const int threadsBefore = SettledThreadCount();
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    SpyGfxDevice* spy = new (kMemGfxDevice, 16, __FILE__, __LINE__) SpyGfxDevice();
    GfxCommandRecorder* recorder = CreateRecordingClient(spy, kSmallRing);
    ASSERT_NE(recorder, nullptr);
    // The thread sanitizer starts a thread of its own with the first thread a
    // process makes: the worker is the one thread that leaves again.
    const int threadsWithWorker = CountThreads();
    EXPECT_GT(threadsWithWorker, threadsBefore);
    size_t wireframeCalls = 0;
    spy->onWireframe = [&] { ++wireframeCalls; };
    for (int i = 0; i < 3000; ++i)
        recorder->SetWireframe((i & 1) != 0);
    DeleteLabelled(recorder, kMemGfxDevice);
    // The spy is gone with the worker; what it counted was counted on the worker before the join.
    EXPECT_EQ(wireframeCalls, 3000u);
    EXPECT_EQ(CountThreadsOnceSettledAt(threadsWithWorker - 1), threadsWithWorker - 1);
    EXPECT_EQ(GetRealGfxDevice(), nullptr);
    SetRealGfxDeviceThread(CurrentThreadId());
    SetGfxThreadingMode(0);
}

class RecorderModeTest : public testing::TestWithParam<int>
{
};

TEST_P(RecorderModeTest, LocalAnswersNeedNoRealDevice)
{
    ClientOverSpy client(GetParam(), kSmallRing);
    GfxDevice& device = *client.device;
    EXPECT_FALSE(device.IsScissorEnabled());
    device.SetScissorRect(RectInt(0, 0, 8, 8));
    EXPECT_TRUE(device.IsScissorEnabled());
    device.DisableScissor();
    EXPECT_FALSE(device.IsScissorEnabled());

    device.SetInvertProjectionMatrix(false);
    device.SetInvertProjectionMatrix(true);
    device.SetInvertProjectionMatrix(true);
    EXPECT_EQ(device.GetNativeBufferPointer(nullptr), nullptr);
    EXPECT_TRUE(device.ActivateDisplay(0));
    client.Sync();
    EXPECT_EQ(client.spy->Count("SetInvertProjectionMatrix"), 1u);
    EXPECT_EQ(client.spy->Count("SetInvertProjectionMatrix 1"), 1u);
    // The null buffer never took the device from the worker.
    EXPECT_EQ(client.spy->Count("AcquireThreadOwnership"), 0u);
    EXPECT_EQ(client.spy->Count("ReleaseThreadOwnership"), 0u);
}

TEST_P(RecorderModeTest, EqualStateDescriptionsShareOneRecordAndOneCreation)
{
    ClientOverSpy client(GetParam(), kSmallRing);
    GfxDepthState desc;
    desc.depthWrite = false;
    DeviceDepthState* first = client.device->CreateDepthState(desc);
    DeviceDepthState* second = client.device->CreateDepthState(desc);
    desc.depthFunc = 2;
    DeviceDepthState* third = client.device->CreateDepthState(desc);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, third);
    client.Sync();
    EXPECT_EQ(client.spy->Count("CreateDepthState"), 2u);
}

TEST_P(RecorderModeTest, MismatchedColourAndDepthSizesAreReportedAndBoundAnyway)
{
    ClientOverSpy client(GetParam(), kSmallRing);
    GfxDevice& device = *client.device;
    SurfaceRecord* color = device.AllocRenderSurface(true);
    SurfaceRecord* depth = device.AllocRenderSurface(false);
    color->width = color->height = 256;
    depth->width = depth->height = 512;
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    {
        orvix::test::EngineMessageCapture messages;
        device.SetRenderTargetsImpl(setup);
        EXPECT_EQ(messages.CountStartingWith("Dimensions of color surface does not match dimensions of depth surface"), 1);
    }
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), depth);
    EXPECT_EQ(device.GetActiveRenderTargetWidth(), 256);
    {
        orvix::test::EngineMessageCapture messages;
        setup.color[0] = device.GetBackBufferColorSurface();
        device.SetRenderTargetsImpl(setup);
        EXPECT_EQ(messages.CountStartingWith("Dimensions of color surface does not match dimensions of depth surface"), 0);
        EXPECT_TRUE(device.IsActiveRenderTargetBackBuffer());
    }
    device.DeallocRenderSurface(color);
    device.DeallocRenderSurface(depth);
    client.Sync();
    EXPECT_EQ(client.spy->Count("SetRenderTargets"), 2u);
}

TEST_P(RecorderModeTest, ContentsStatesChangeOnlyWhileStatisticsAreGathered)
{
    ClientOverSpy client(GetParam(), kSmallRing);
    GfxDevice& device = *client.device;
    auto* a = AsClientSurface(device.AllocRenderSurface(true));
    auto* b = AsClientSurface(device.AllocRenderSurface(true));
    RenderTargetSetup two;
    two.color[0] = a;
    two.color[1] = b;
    two.colorCount = 2;
    RenderTargetSetup one;
    one.color[0] = a;
    one.colorCount = 1;

    device.SetRenderTargetsImpl(two);
    device.Clear(kGfxClearColor, ColorRGBA(), 1.0f, 0);
    device.SetRenderTargetsImpl(one);
    EXPECT_EQ(a->contentsState, 0);
    EXPECT_EQ(b->contentsState, 0);

    device.BeginFrameStats();
    device.SetRenderTargetsImpl(two);
    device.Clear(kGfxClearColor, ColorRGBA(), 1.0f, 0);
    EXPECT_EQ(a->contentsState, 1);
    EXPECT_EQ(b->contentsState, 1);
    device.SetRenderTargetsImpl(one);
    EXPECT_EQ(a->contentsState, 1);
    EXPECT_EQ(b->contentsState, 3);
    device.BeforeDrawCall();
    EXPECT_EQ(a->contentsState, 2);
    device.EndFrameStats();
    device.DeallocRenderSurface(a);
    device.DeallocRenderSurface(b);
}

TEST_P(RecorderModeTest, AnEmptyBufferWriteRecordsNothing)
{
    ClientOverSpy client(GetParam(), kSmallRing);
    GfxBufferDesc desc;
    desc.size = 256;
    DeviceBuffer* buffer = client.device->CreateBuffer(desc, nullptr, 0);
    ASSERT_NE(client.device->BeginBufferWrite(buffer, 0, 0), nullptr);
    client.device->EndBufferWrite(buffer, 0);
    client.device->DeleteBuffer(buffer);
    client.Sync();
    if (GetParam() == kGfxThreadingModeThreaded)
    {
        EXPECT_EQ(client.spy->Count("BeginBufferWrite"), 0u);
        EXPECT_EQ(client.spy->Count("EndBufferWrite"), 0u);
    }
    EXPECT_EQ(client.spy->Count("DeleteBuffer 1"), 1u);
}

TEST_P(RecorderModeTest, AnEmptyPropertySheetIsNotPassedOn)
{
    ClientOverSpy client(GetParam(), kSmallRing);
    ShaderValueBlock empty(kMemTempAlloc);
    client.device->SetShaderPropertiesCopied(empty);
    client.Sync();
    EXPECT_EQ(client.spy->Count("SetShaderPropertiesCopied"), 0u);
    EXPECT_EQ(client.spy->Count("AcquireThreadOwnership"), 0u);
}

TEST_P(RecorderModeTest, CallsWithASizeButNoDataCarryNone)
{
    ClientOverSpy client(GetParam(), kSmallRing);
    client.device->UploadSparseTextureTile(3, 1, 2, 0, nullptr, 4096, 64);
    client.device->UploadTextureCube(8, nullptr, 4096, 256, 8, 4, 1, 0);
    client.device->UploadTexture2DArray(10, nullptr, 768, 8, 8, 4, 4, 1, 0);
    client.device->UpdateConstantBuffer((uint64_t(16) << 32) | 78, nullptr, 16);
    client.Sync();
    const std::vector<std::string> calls = client.spy->CallTexts();
    ASSERT_EQ(calls.size(), 4u);
    if (GetParam() == kGfxThreadingModeThreaded)
    {
        EXPECT_EQ(calls[0], "UploadSparseTextureTile 3 1 2 0 null 0 64");
        EXPECT_EQ(calls[1], "UploadTextureCube 8 none 0 256 8 4 1 0");
        EXPECT_EQ(calls[2], "UploadTexture2DArray 10 none 0 8 8 4 4 1 0");
        EXPECT_EQ(calls[3], "UpdateConstantBuffer 100000004e none 0");
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RecorderModeTest,
                         testing::Values(kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded));

TEST(RecorderDirectTest, ATargetWithoutItsRealSurfaceBindsTheRealBackBuffer)
{
    ClientOverSpy client(kGfxThreadingModeNonThreaded, 0);
    ClientRenderSurface* color = AllocateClientRenderSurface(true);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    client.device->SetRenderTargetsImpl(setup);
    EXPECT_EQ(client.spy->CallTexts(), std::vector<std::string>{"SetRenderTargets 1 backColor backDepth"});
    FreeClientRenderSurface(color);
}

TEST(RecorderOwnershipTest, OnlyTheOuterPairHandsTheDeviceOverAndCallsGoDirectInBetween)
{
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    GfxCommandRecorder& recorder = *client.recorder;
    recorder.AcquireThreadOwnership();
    recorder.AcquireThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThread());
    EXPECT_FALSE(recorder.IsSerializing());
    const uint32_t published = recorder.GetCommandStream()->GetPublishedWritePosition();
    recorder.SetWireframe(true);
    GpuProgramCreateParams params = {};
    uint8_t code[3] = {1, 2, 3};
    recorder.CreateGpuProgram(5, code, sizeof(code), params);
    GfxBufferDesc desc;
    desc.size = 32;
    DeviceBuffer* buffer = recorder.CreateBuffer(desc, nullptr, 0);
    VertexStreamSource stream{buffer, 4};
    DrawBuffersRange range = {};
    recorder.DrawBuffers(nullptr, 0, &stream, 1, &range, 1, nullptr, 1);
    EXPECT_EQ(recorder.GetCommandStream()->GetPublishedWritePosition(), published);
    recorder.ReleaseThreadOwnership();
    EXPECT_FALSE(recorder.IsSerializing());
    recorder.ReleaseThreadOwnership();
    EXPECT_TRUE(recorder.IsSerializing());
    EXPECT_FALSE(IsRealGfxDeviceThread());
    recorder.DeleteBuffer(buffer);
    client.Sync();

    const std::vector<SpyCall> calls = client.spy->Calls();
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0].call, "ReleaseThreadOwnership");
    EXPECT_EQ(calls[0].thread, "worker");
    EXPECT_EQ(calls[1].call, "AcquireThreadOwnership");
    EXPECT_EQ(calls[1].thread, "main");
    EXPECT_EQ(calls[2].call, "SetWireframe 1");
    EXPECT_EQ(calls[3].call, "CreateGpuProgram 5 3");
    EXPECT_EQ(calls[4].call, "CreateBuffer 1 size 32 data none flags 0");
    EXPECT_EQ(calls[5].call.rfind("DrawBuffers", 0), 0u);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(calls[static_cast<size_t>(i)].thread, "main") << calls[static_cast<size_t>(i)].call;
    EXPECT_EQ(calls[6].call, "ReleaseThreadOwnership");
    EXPECT_EQ(calls[6].thread, "main");
    EXPECT_EQ(calls[7].call, "AcquireThreadOwnership");
    EXPECT_EQ(calls[7].thread, "worker");
    EXPECT_EQ(calls[8].call, "DeleteBuffer 1");
    EXPECT_EQ(calls[8].thread, "worker");
}

TEST(RecorderOwnershipTest, ReferenceDropsStayRecordedInsideABracket)
{
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    GfxCommandRecorder& recorder = *client.recorder;
    // Made-up records: the spy only logs them.
    auto* mesh = reinterpret_cast<SharedMeshData*>(uintptr_t(0x1000));
    auto* upload = reinterpret_cast<AsyncTextureUploadData*>(uintptr_t(0x2000));
    auto* job = reinterpret_cast<GraphicsJobData*>(uintptr_t(0x3000));
    recorder.AcquireThreadOwnership();
    recorder.ReleaseSharedMeshData(mesh);
    recorder.SetWireframe(true);
    recorder.ReleaseAsyncTextureData(upload);
    recorder.ReleaseGraphicsJobData(job);
    recorder.ReleaseThreadOwnership();
    client.Sync();

    std::vector<std::string> calls;
    for (const SpyCall& call : client.spy->Calls())
        calls.push_back(call.thread + ": " + call.call);
    const std::vector<std::string> expected = {
        "worker: ReleaseThreadOwnership", "main: AcquireThreadOwnership", "main: SetWireframe 1",
        "main: ReleaseThreadOwnership",
        // In their place in the stream, after the device went back.
        "worker: ReleaseSharedMeshData 0x1000", "worker: ReleaseAsyncTextureData 0x2000",
        "worker: ReleaseGraphicsJobData 0x3000", "worker: AcquireThreadOwnership"};
    EXPECT_EQ(calls, expected);
}

TEST(RecorderProgramTest, AProgramIsMadeByTheWorkerWhileTheCallerWaits)
{
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    GpuProgramCreateParams params = {};
    const std::vector<uint8_t> code = Pattern(70000, 9);
    EXPECT_EQ(client.device->CreateGpuProgram(11, code.data(), code.size(), params), nullptr);
    const std::vector<SpyCall> calls = client.spy->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].call, "CreateGpuProgram 11 70000");
    EXPECT_EQ(calls[0].thread, "worker");
}

TEST(RecorderFenceTest, WithoutAWorkerFencesAreZeroAndRecordNothing)
{
    ClientOverSpy client(kGfxThreadingModeNonThreaded, 0);
    EXPECT_EQ(client.device->InsertCPUFence(), 0u);
    EXPECT_EQ(client.device->GetNextCPUFence(), 0u);
    client.device->WaitOnCPUFence(5);
    EXPECT_TRUE(client.spy->Calls().empty());
}

TEST(RecorderFenceTest, FencesWrapPastZeroOnBothSides)
{
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    client.recorder->StartFencesAt(UINT32_MAX - 1);
    client.recorder->GetWorker()->StartExecutedFenceAt(UINT32_MAX - 1);
    EXPECT_EQ(client.device->GetNextCPUFence(), UINT32_MAX);
    EXPECT_EQ(client.device->InsertCPUFence(), UINT32_MAX);
    EXPECT_EQ(client.device->GetNextCPUFence(), 1u);
    const uint32_t wrapped = client.device->InsertCPUFence();
    EXPECT_EQ(wrapped, 1u);
    client.device->WaitOnCPUFence(wrapped);
    EXPECT_EQ(client.recorder->GetWorker()->GetExecutedCPUFence(), 1u);
    // Passed already, with posts of earlier fences still pending or not.
    client.device->WaitOnCPUFence(UINT32_MAX);
    client.device->WaitOnCPUFence(wrapped);
}

TEST(RecorderFenceTest, AFenceNotYetInsertedIsReportedWithoutWaiting)
{
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    {
        orvix::test::EngineMessageCapture messages;
        client.device->WaitOnCPUFence(0);
        EXPECT_EQ(messages.CountStartingWith("CPU fence is invalid or very old!"), 0);
    }
    orvix::test::EngineMessageCapture messages;
    client.device->WaitOnCPUFence(client.device->GetNextCPUFence());
    EXPECT_EQ(messages.CountStartingWith("CPU fence is invalid or very old!"), 1);
}

class PacingVR : public VRModuleInterface
{
public:
    bool PacesFrames() override { return true; }
};

TEST(RecorderPacingTest, TheMainThreadStaysAtMostOneFrameAhead)
{
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    GfxCommandRecorder& recorder = *client.recorder;
    recorder.BeginFrame();
    EXPECT_FALSE(recorder.IsFramePending());
    recorder.EndFrame();
    recorder.EndFrame();
    recorder.PresentFrame();
    EXPECT_TRUE(recorder.IsFramePending());
    recorder.PresentFrameWithInterval(2);
    recorder.BeginFrame();
    // The wait returned only after the worker presented the first frame.
    EXPECT_FALSE(recorder.IsFramePending());
    EXPECT_GE(client.spy->Count("PresentFrame"), 1u);
    recorder.EndFrame();
    client.Sync();
    EXPECT_EQ(client.spy->Count("EndFrame"), 2u);
    EXPECT_EQ(client.spy->Count("PresentFrameWithInterval 2"), 1u);

    // The post of the second present was never made, so a wait now would
    // hang unless a third present posts again.
    recorder.PresentFrame();
    recorder.BeginFrame();
    EXPECT_FALSE(recorder.IsFramePending());
}

TEST(RecorderPacingTest, AVRDeviceThatPacesFramesMeansNoWaits)
{
    PacingVR vr;
    SetVRInterface(&vr);
    {
        ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
        for (int frame = 0; frame < 3; ++frame)
        {
            client.recorder->BeginFrame();
            client.recorder->EndFrame();
            client.recorder->PresentFrame();
        }
        client.recorder->BeginFrame();
        EXPECT_TRUE(client.recorder->IsFramePending());
        client.Sync();
        EXPECT_EQ(client.spy->Count("PresentFrame"), 3u);
    }
    SetVRInterface(nullptr);
}

TEST(RecorderRingTest, MoreThanARingOfUnpublishedCommandsDoesNotHang)
{
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    // 68 bytes a command, none of them published until the clear.
    for (int i = 0; i < 5000; ++i)
        client.device->SetWorldMatrix(MatrixWith(12, static_cast<float>(i)));
    client.device->Clear(kGfxClearColor, ColorRGBA(), 1.0f, 0);
    client.Sync();
    EXPECT_EQ(client.spy->Count("SetWorldMatrix"), 5000u);
    EXPECT_EQ(client.spy->Count("Clear"), 1u);
}

// The ring's own wait hook, which also tells the test when the writer sleeps for room.
struct WriterSleepWatch
{
    std::mutex mutex;
    std::condition_variable changed;
    bool sleeping = false;

    static void Hook(void* userData, int begin)
    {
        RecordRingWaitTime(nullptr, begin);
        auto* watch = static_cast<WriterSleepWatch*>(userData);
        std::lock_guard<std::mutex> lock(watch->mutex);
        watch->sleeping = begin != 0;
        watch->changed.notify_all();
    }
};

TEST(RecorderStatisticsTest, TimeSpentWaitingForRoomIsLeftOutOfTheFrameTime)
{
    // Outlives the client, whose teardown may still wait for room.
    WriterSleepWatch watch;
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    client.recorder->GetCommandStream()->SetWriterWaitHook(&WriterSleepWatch::Hook, &watch);
    bool first = true;
    bool sawSleep = false;
    // The worker stalls on the first call until the writer sleeps for room,
    // then keeps it asleep for a known stretch: at least that much of the
    // frame was spent waiting.
    constexpr double kHeldAsleep = 0.1;
    client.spy->onWireframe = [&] {
        if (!first)
            return;
        first = false;
        std::unique_lock<std::mutex> lock(watch.mutex);
        sawSleep = watch.changed.wait_for(lock, std::chrono::seconds(120), [&] { return watch.sleeping; });
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::duration<double>(kHeldAsleep));
    };
    const auto start = std::chrono::steady_clock::now();
    client.device->BeginFrameStats();
    client.device->SetWireframe(true);
    client.device->Flush();
    // About three rings of commands: the writer must wait for room.
    for (int i = 0; i < 3000; ++i)
        client.device->SetWorldMatrix(MatrixWith(12, static_cast<float>(i)));
    client.device->EndFrameStats();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    client.Sync();
    ASSERT_TRUE(sawSleep);
    const double frameTime = client.device->GetFrameStats().timing.accumulated;
    EXPECT_LE(frameTime, elapsed - kHeldAsleep + 0.001);
    EXPECT_GE(frameTime, -0.001);
}

// ---- the worker on its own, over a ring filled by hand ----

class WorkerOverRing : public testing::Test
{
protected:
    WorkerOverRing() : ring(RingStreamBuffer::kModeThreaded, kSmallRing, kMemGfxThread), worker(&ring)
    {
        spy = new (kMemGfxDevice, 16, __FILE__, __LINE__) SpyGfxDevice();
        worker.SetRealDevice(spy);
    }
    ~WorkerOverRing() override
    {
        worker.SetRealDevice(nullptr);
        DeleteLabelled(spy, kMemGfxDevice);
    }
    void Write(uint32_t id, const GfxCommandArgs& args = GfxCommandArgs())
    {
        ASSERT_TRUE(WriteGfxCommand(ring, id, args));
    }
    void WriteRawId(uint32_t id)
    {
        void* field = ring.ReserveField(4, 4);
        std::memcpy(field, &id, 4);
    }
    void WriteWireframe(bool on)
    {
        GfxCommandArgs args;
        args.AddValue(on ? 1 : 0);
        Write(kGfxCommandSetWireframe, args);
    }
    void Run()
    {
        ring.PublishWritten();
        worker.RunCommandLoop(ring);
    }

    RingStreamBuffer ring;
    GfxDeviceWorker worker;
    SpyGfxDevice* spy;
};

TEST_F(WorkerOverRing, AnUnassignedIdIsReportedWithTheOneBeforeAndTheNextWordIsAnId)
{
    WriteWireframe(true);
    WriteRawId(10021);
    WriteWireframe(false);
    Write(kGfxCommandQuit);
    orvix::test::EngineMessageCapture messages;
    Run();
    EXPECT_EQ(messages.CountStartingWith("Gfx command not handled: 10021 (Last command: 10116)"), 1);
    EXPECT_EQ(spy->CallTexts(), (std::vector<std::string>{"SetWireframe 1", "SetWireframe 0"}));
    EXPECT_EQ(worker.GetLastCommand(), uint32_t(kGfxCommandQuit));
}

TEST_F(WorkerOverRing, QuitEndsTheLoopAndWhatFollowsIsNeverRun)
{
    WriteWireframe(true);
    Write(kGfxCommandQuit);
    WriteWireframe(false);
    Run();
    EXPECT_EQ(spy->CallTexts(), std::vector<std::string>{"SetWireframe 1"});
}

TEST_F(WorkerOverRing, BufferWritesOutsideTheBufferAreRefusedWithTheStreamInStep)
{
    ClientDeviceBuffer client;
    client.desc.size = 64;
    SpyBuffer* real = static_cast<SpyBuffer*>(spy->CreateBuffer(client.desc, nullptr, 0));
    client.SetReal(real);
    spy->ClearCalls();
    // Enough bytes for every case, the refused ones included.
    const std::vector<uint8_t> data = Pattern(128, 5);
    struct Case
    {
        uint64_t offset;
        uint64_t size;
        bool accepted;
    } cases[] = {{0, 64, true}, {1, 64, false}, {65, 0, false}, {0, 65, false}, {32, 32, true}};
    for (const Case& test : cases)
    {
        uint8_t head[24];
        const uint64_t record = client.StreamRecord();
        std::memcpy(head, &record, 8);
        std::memcpy(head + 8, &test.offset, 8);
        std::memcpy(head + 16, &test.size, 8);
        GfxCommandArgs args;
        args.AddSpan(head, sizeof(head));
        args.AddSpan(data.data(), test.size);
        Write(kGfxCommandEndBufferWrite, args);
    }
    WriteWireframe(true);
    Write(kGfxCommandQuit);
    orvix::test::EngineMessageCapture messages;
    Run();
    EXPECT_EQ(messages.CountStartingWith("Illegal offset/size in BeginBufferWrite()"), 3);
    EXPECT_EQ(spy->Count("EndBufferWrite"), 2u);
    EXPECT_EQ(spy->Count("SetWireframe 1"), 1u);
    client.SetReal(nullptr);
}

TEST_F(WorkerOverRing, TheSixtyFourthCommandIsFollowedByARelease)
{
    std::vector<uint32_t> releasedAtWireframe;
    spy->onWireframe = [&] { releasedAtWireframe.push_back(ring.GetPublishedReadPosition()); };
    for (int i = 0; i < 63; ++i)
        Write(kGfxCommandInvalidateState);
    WriteWireframe(true);  // the 64th
    WriteWireframe(false); // the 65th
    Write(kGfxCommandQuit);
    Run();
    ASSERT_EQ(releasedAtWireframe.size(), 2u);
    EXPECT_EQ(releasedAtWireframe[0], 0u);
    EXPECT_EQ(releasedAtWireframe[1], 63u * 4 + 8);
}

TEST(CommandStreamLimitTest, ACommandLargerThanTheRingIsRefusedBeforeAnyOfItIsWritten)
{
    RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, kSmallRing, kMemGfxThread);
    const int32_t head[2] = {1, 4096};
    std::vector<uint8_t> bindings(16 * 4096);
    GfxCommandArgs args;
    args.AddSpan(head, sizeof(head));
    args.AddSpan(bindings.data(), bindings.size());
    orvix::test::EngineMessageCapture messages;
    EXPECT_FALSE(WriteGfxCommand(ring, kGfxCommandSetTextures, args));
    EXPECT_EQ(messages.CountStartingWith("Gfx command 10032: its in-place payload is larger than the command ring"), 1);
    ring.PublishWritten();
    EXPECT_EQ(ring.GetPublishedWritePosition(), 0u);
}

// ---- draws and matrices, the client's most frequent commands ----

// Draws of every size, at both 8-byte phases of the cursor, laps around a
// small ring: what reaches the device is what the calls said.
void RunDrawLaps(GfxDevice& device)
{
    GfxBufferDesc desc;
    desc.size = 64;
    std::vector<DeviceBuffer*> buffers;
    for (int i = 0; i < 10; ++i)
        buffers.push_back(device.CreateBuffer(desc, nullptr, 0));
    VertexStreamSource streams[10];
    for (int i = 0; i < 10; ++i)
        streams[i] = VertexStreamSource{buffers[static_cast<size_t>(i)], static_cast<uint32_t>(4 * (i + 1))};
    DrawBuffersRange ranges[10] = {};
    for (int i = 0; i < 10; ++i)
    {
        ranges[i].indexCount = static_cast<uint32_t>(3 * (i + 1));
        ranges[i].firstIndex = static_cast<uint32_t>(i);
    }
    const int streamCounts[] = {0, 1, 3, 8, 10};
    const int rangeCounts[] = {0, 1, 2, 10};
    for (int lap = 0; lap < 1500; ++lap)
    {
        // A 4-byte command first on odd laps moves the cursor to the other phase.
        if ((lap & 1) != 0)
            device.SetInvertCulling((lap & 2) != 0);
        device.SetWorldMatrix(MatrixWith(12, static_cast<float>(lap)));
        const int streamCount = streamCounts[lap % 5];
        const int rangeCount = rangeCounts[(lap / 5) % 4];
        device.DrawBuffers(lap % 3 == 0 ? buffers[9] : nullptr, static_cast<uint32_t>(lap % 2), streams, streamCount,
                           ranges, rangeCount, nullptr, static_cast<uint32_t>(lap));
    }
    for (DeviceBuffer* buffer : buffers)
        device.DeleteBuffer(buffer);
}

TEST(RecorderDrawTest, DrawsAndMatricesLapTheRingAsTheyWereCalled)
{
    std::vector<std::string> expected;
    {
        ClientOverSpy direct(kGfxThreadingModeDirect, 0);
        RunDrawLaps(*direct.device);
        expected = direct.spy->CallTexts();
    }
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    orvix::test::EngineMessageCapture messages;
    RunDrawLaps(*client.device);
    client.Sync();
    EXPECT_EQ(messages.CountStartingWith("Gfx command"), 0);
    EXPECT_EQ(client.spy->CallTexts(), expected);
}

// ---- synchronous calls while a display list records ----

struct SynchronousCallCase
{
    const char* name;
    // Makes the call and checks the answer the caller got.
    std::function<void(GfxDevice&)> call;
    const char* expectedCall;
};

std::vector<SynchronousCallCase> SynchronousCallCases()
{
    return {
        {"FinishRendering", [](GfxDevice& device) { device.FinishRendering(); }, "FinishRendering"},
        {"CaptureScreenshot",
         [](GfxDevice& device) {
             uint8_t pixels[2 * 1 * 4] = {};
             EXPECT_TRUE(device.CaptureScreenshot(3, 4, 2, 1, pixels));
             EXPECT_EQ(pixels[0], 7);
             EXPECT_EQ(pixels[7], 14);
         },
         "CaptureScreenshot 3 4 2 1"},
        {"ReadbackImage",
         [](GfxDevice& device) {
             uint8_t pixels[16] = {};
             ImageReference image(2, 2, 8, kTexFormatRGBA32, pixels);
             EXPECT_TRUE(device.ReadbackImage(image, 5, 0, 2, 2, 0, 0));
             EXPECT_EQ(pixels[0], 6);
         },
         "ReadbackImage 2x2 5 0 2 2 0 0"},
        {"CreateSparseTexture",
         [](GfxDevice& device) {
             const SparseTextureTileSize tile = device.CreateSparseTexture(9, 64, 32, 4, 1);
             EXPECT_EQ(tile.width, 16);
             EXPECT_EQ(tile.height, 16);
         },
         "CreateSparseTexture 9 64 32 4 1"},
        {"GetComputeBufferData",
         [](GfxDevice& device) {
             uint8_t bytes[4] = {};
             device.GetComputeBufferData(nullptr, bytes, sizeof(bytes), 10);
             EXPECT_EQ(bytes[0], 10);
             EXPECT_EQ(bytes[3], 13);
         },
         "GetComputeBufferData 0 4 10"},
        {"OnContextChanged", [](GfxDevice& device) { device.OnContextChanged(nullptr); }, "OnContextChanged (nil)"},
    };
}

class RecorderSynchronousCallTest : public testing::TestWithParam<int>
{
};

// The recording's stream reaches no worker until the list is called: a
// call that waits for the worker, or writes its answer into the caller's
// frame, is made the live way, and the list that lacks it is not kept.
TEST_P(RecorderSynchronousCallTest, ASynchronousCallInsideARecordingAnswersAtOnce)
{
    for (const SynchronousCallCase& test : SynchronousCallCases())
    {
        SCOPED_TRACE(test.name);
        ClientOverSpy client(GetParam(), kSmallRing);
        GfxCommandRecorder& recorder = *client.recorder;
        ASSERT_TRUE(recorder.BeginRecording());
        recorder.SetWireframe(true);
        test.call(recorder);
        EXPECT_EQ(recorder.GetRecordingLevel(), 1);
        recorder.SetWireframe(false);
        DisplayList* list = reinterpret_cast<DisplayList*>(uintptr_t(1));
        EXPECT_FALSE(recorder.EndRecording(&list, nullptr));
        EXPECT_EQ(list, nullptr);
        client.Sync();

        // The captured calls take effect when the recording ends, after the synchronous one.
        const std::vector<std::string> expected = {test.expectedCall, "SetWireframe 1", "SetWireframe 0"};
        EXPECT_EQ(client.spy->CallTexts(), expected);
        const char* expectedThread = GetParam() == kGfxThreadingModeThreaded ? "worker" : "main";
        for (const SpyCall& call : client.spy->Calls())
            EXPECT_EQ(call.thread, expectedThread) << call.call;
        // The recording goes on where it was: a later list is kept.
        ASSERT_TRUE(recorder.BeginRecording());
        recorder.SetWireframe(true);
        EXPECT_TRUE(recorder.EndRecording(&list, nullptr));
        ASSERT_NE(list, nullptr);
        list->Release();
    }
}

// A fence inside a recording is the live stream's: the worker passes it
// once, and a wait for it returns instead of waiting for the list's call.
TEST(RecorderSynchronousCallTest, AFenceInsertedWhileRecordingIsPassedBeforeTheRecordingEnds)
{
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    GfxCommandRecorder& recorder = *client.recorder;
    ASSERT_TRUE(recorder.BeginRecording());
    recorder.SetWireframe(true);
    const uint32_t fence = recorder.InsertCPUFence();
    EXPECT_EQ(fence, 1u);
    recorder.WaitOnCPUFence(fence);
    EXPECT_EQ(recorder.GetWorker()->GetExecutedCPUFence(), 1u);
    DisplayList* list = nullptr;
    recorder.EndRecording(&list, nullptr);
    EXPECT_EQ(list, nullptr);
    client.Sync();
    EXPECT_EQ(recorder.GetWorker()->GetExecutedCPUFence(), 2u);
    EXPECT_EQ(client.spy->CallTexts(), std::vector<std::string>{"SetWireframe 1"});
}

// Taking the device inside a recording hands it over at once, and the
// recording's end returns to the direct routing of the bracket.
TEST(RecorderSynchronousCallTest, AnOwnershipBracketOpenedWhileRecordingOutlivesTheRecording)
{
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    GfxCommandRecorder& recorder = *client.recorder;
    ASSERT_TRUE(recorder.BeginRecording());
    recorder.AcquireThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThread());
    EXPECT_TRUE(recorder.IsSerializing());
    recorder.SetWireframe(true);
    DisplayList* list = nullptr;
    recorder.EndRecording(&list, nullptr);
    EXPECT_FALSE(recorder.IsSerializing());
    recorder.SetWireframe(false);
    recorder.ReleaseThreadOwnership();
    EXPECT_TRUE(recorder.IsSerializing());
    client.Sync();
    std::vector<std::string> calls;
    for (const SpyCall& call : client.spy->Calls())
        calls.push_back(call.thread + ": " + call.call);
    const std::vector<std::string> expected = {"worker: ReleaseThreadOwnership", "main: AcquireThreadOwnership",
                                               "main: SetWireframe 1",          "main: SetWireframe 0",
                                               "main: ReleaseThreadOwnership",  "worker: AcquireThreadOwnership"};
    EXPECT_EQ(calls, expected);
    if (list != nullptr)
        list->Release();
}

INSTANTIATE_TEST_SUITE_P(Modes, RecorderSynchronousCallTest,
                         testing::Values(kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded));

// ---- surface records the main thread changes before the worker gets there ----

// The worker creates and aliases the real surface with the fields of the
// call, though the main thread has copied another record over the client's
// since.
TEST(RecorderSurfaceTest, ACreationUsesTheFieldsOfItsCallNotTheRecordsLater)
{
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    GfxCommandRecorder& recorder = *client.recorder;
    std::mutex mutex;
    std::condition_variable changed;
    bool mayGoOn = false;
    client.spy->onWireframe = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return mayGoOn; });
    };
    SurfaceRecord* large = recorder.AllocRenderSurface(true);
    large->width = 512;
    large->height = 512;
    SurfaceRecord* color = recorder.AllocRenderSurface(true);
    SurfaceRecord* depth = recorder.AllocRenderSurface(false);
    recorder.SetWireframe(true);
    recorder.Flush();
    // The worker is held in SetWireframe while the records change.
    color->width = 256;
    color->height = 128;
    recorder.CreateColorRenderSurfacePlatform(color, 1);
    recorder.AliasRenderSurfacePlatform(color, 12);
    recorder.CopySurfaceRecord(color, large);
    depth->width = 64;
    depth->height = 32;
    recorder.CreateDepthRenderSurfacePlatform(depth, 2);
    depth->width = 1;
    recorder.Flush();
    {
        std::lock_guard<std::mutex> lock(mutex);
        mayGoOn = true;
    }
    changed.notify_all();
    client.Sync();
    EXPECT_EQ(client.spy->Count("CreateColorRenderSurfacePlatform 256x128 1"), 1u);
    EXPECT_EQ(client.spy->Count("AliasRenderSurfacePlatform 256x128 12"), 1u);
    EXPECT_EQ(client.spy->Count("CreateDepthRenderSurfacePlatform 64x32 2"), 1u);
    // The copy itself reaches the real records in its place in the stream.
    EXPECT_EQ(client.spy->Count("CopySurfaceRecord"), 1u);
    for (SurfaceRecord* surface : {large, color, depth})
        recorder.DeallocRenderSurface(surface);
}

// Creations and copies made while the worker replays the ones before: the
// worker never reads a client record's fields that the main thread writes.
TEST(RecorderSurfaceTest, CreationsRaceNoCopyOfTheClientRecord)
{
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    GfxCommandRecorder& recorder = *client.recorder;
    SurfaceRecord* large = recorder.AllocRenderSurface(true);
    large->width = 512;
    large->height = 512;
    std::vector<SurfaceRecord*> surfaces;
    for (int i = 0; i < 200; ++i)
    {
        SurfaceRecord* surface = recorder.AllocRenderSurface((i & 1) == 0);
        surface->width = 16 + i;
        surface->height = 8;
        if ((i & 1) == 0)
            recorder.CreateColorRenderSurfacePlatform(surface, 1);
        else
            recorder.CreateDepthRenderSurfacePlatform(surface, 2);
        recorder.AliasRenderSurfacePlatform(surface, i);
        recorder.Flush();
        recorder.CopySurfaceRecord(surface, large);
        surfaces.push_back(surface);
    }
    client.Sync();
    for (int i = 0; i < 200; ++i)
    {
        const std::string created = std::string((i & 1) == 0 ? "CreateColorRenderSurfacePlatform " : "CreateDepthRenderSurfacePlatform ") +
                                    std::to_string(16 + i) + "x8 " + ((i & 1) == 0 ? "1" : "2");
        EXPECT_EQ(client.spy->Count(created), 1u) << created;
        const std::string aliased = "AliasRenderSurfacePlatform " + std::to_string(16 + i) + "x8 " + std::to_string(i);
        EXPECT_EQ(client.spy->Count(aliased), 1u) << aliased;
    }
    for (SurfaceRecord* surface : surfaces)
        recorder.DeallocRenderSurface(surface);
    recorder.DeallocRenderSurface(large);
}

// ---- GPU fences and compute ----

class RecorderGpuWorkTest : public testing::TestWithParam<int>
{
};

TEST_P(RecorderGpuWorkTest, FenceCommandsReachTheDeviceAndGiveTheirReferenceBack)
{
    ClientOverSpy client(GetParam(), kSmallRing);
    GPUFence fence;
    fence.deviceFence = reinterpret_cast<NativeGPUFence*>(uintptr_t(0x50));
    fence.references.store(1);
    client.device->InsertGPUFence(&fence, 4);
    client.device->WaitOnGPUFence(&fence, 2);
    client.device->InsertGPUFence(nullptr, 1);
    client.Sync();
    char expectedInsert[64];
    std::snprintf(expectedInsert, sizeof(expectedInsert), "InsertGPUFence %p 4", static_cast<void*>(&fence));
    char expectedWait[64];
    std::snprintf(expectedWait, sizeof(expectedWait), "WaitOnGPUFence %p 2", static_cast<void*>(&fence));
    const std::vector<std::string> expected = {expectedInsert, expectedWait, "InsertGPUFence (nil) 1"};
    EXPECT_EQ(client.spy->CallTexts(), expected);
    const char* expectedThread = GetParam() == kGfxThreadingModeThreaded ? "worker" : "main";
    for (const SpyCall& call : client.spy->Calls())
        EXPECT_EQ(call.thread, expectedThread) << call.call;
    // The caller's reference is the only one left; the device fence is still there.
    EXPECT_EQ(fence.references.load(), 1);
    EXPECT_EQ(fence.deviceFence, reinterpret_cast<NativeGPUFence*>(uintptr_t(0x50)));
}

TEST_P(RecorderGpuWorkTest, ComputeCallsReachTheDeviceWithItsOwnHandles)
{
    ClientOverSpy client(GetParam(), kSmallRing);
    GfxDevice& device = *client.device;
    // Larger than half the small ring: the code is streamed past the ring.
    std::vector<uint8_t> code = Pattern(40000, 3);
    ComputeProgramHandle program = device.CreateComputeProgram(code.data(), code.size());
    ASSERT_NE(program, nullptr);
    // The caller may reuse its bytes at once.
    code.assign(code.size(), 0);
    device.SetComputeProgramName(program, "blur");
    device.DispatchComputeProgram(program, 8, 4, 1);
    device.DispatchComputeProgramIndirect(program, 5, 16);
    device.ReservedComputeOperation(program);
    alignas(8) int resourceStorage[8] = {};
    auto& resources = *reinterpret_cast<ComputeProgramResources*>(resourceStorage);
    device.ResolveComputeProgramResources(program, resources, nullptr, nullptr, true);
    // Synchronous: the tables are filled when the call returns.
    EXPECT_EQ(resourceStorage[0], 77);
    const uint32_t sizes[2] = {64, 128};
    ConstantBufferHandle buffers[2] = {};
    device.CreateComputeConstantBuffers(2, sizes, buffers);
    EXPECT_NE(buffers[0], nullptr);
    EXPECT_NE(buffers[1], nullptr);
    // Each buffer's range of the caller's block travels; the caller may reuse it at once.
    std::vector<uint8_t> constants = Pattern(192, 5);
    const std::string firstRange = SpyGfxDevice::DataText(constants.data(), 64);
    const std::string secondRange = SpyGfxDevice::DataText(constants.data() + 64, 128);
    const uint32_t offsets[2] = {0, 64};
    const int32_t bindPoints[2] = {1, 2};
    device.UpdateComputeConstantBuffers(2, buffers, 3, constants.data(), sizes, offsets, bindPoints);
    constants.assign(constants.size(), 0);
    ConstantBufferHandle destroyed[3] = {buffers[1], nullptr, buffers[0]};
    device.DestroyComputeConstantBuffers(3, destroyed);
    EXPECT_EQ(destroyed[0], nullptr);
    EXPECT_EQ(destroyed[2], nullptr);
    device.DestroyComputeProgram(program);
    EXPECT_EQ(program, nullptr);
    // Nothing for no program.
    device.DestroyComputeProgram(program);
    device.DispatchComputeProgram(nullptr, 1, 1, 1);
    device.DispatchComputeProgramIndirect(nullptr, 1, 1);
    client.Sync();

    const std::vector<std::string> expected = {
        "CreateComputeProgram 40000 first 3",
        "SetComputeProgramName 1 blur",
        "DispatchComputeProgram 1 8 4 1",
        "DispatchComputeProgramIndirect 1 5 16",
        "ReservedComputeOperation 1",
        "ResolveComputeProgramResources 1 (nil) (nil) 1",
        "CreateComputeConstantBuffers 64=2 128=3",
        "UpdateComputeConstantBuffers mask 3 [2 64@0 bind 1 " + firstRange + "] [3 128@64 bind 2 " + secondRange + "]",
        "DestroyComputeConstantBuffers 3 0 2",
        "DestroyComputeProgram 1"};
    EXPECT_EQ(client.spy->CallTexts(), expected);
    const char* expectedThread = GetParam() == kGfxThreadingModeThreaded ? "worker" : "main";
    for (const SpyCall& call : client.spy->Calls())
        EXPECT_EQ(call.thread, expectedThread) << call.call;
}

// The tables of one compute resource update, one past each limit so a call
// beyond it can be made. Every value is distinct and bind points and
// counters are negative in places, so a field read from the wrong place or
// a sign lost on the way shows in the device's text.
struct ComputeResourceTables
{
    TextureID textureIDs[17] = {};
    TextureDimension textureDimensions[17] = {};
    int32_t textureBindPoints[17] = {};
    uint32_t samplers[17] = {};
    uint32_t bufferIDs[9] = {};
    int32_t bufferBindPoints[9] = {};
    ComputeBufferCounter bufferCounters[9] = {};
    uint32_t targetBufferIDs[9] = {};
    TextureID targetTextureIDs[9] = {};
    TextureDimension targetDimensions[9] = {};
    int32_t targetBindPoints[9] = {};
    ComputeBufferCounter targetCounters[9] = {};
    ComputeResourceBindings bindings;

    ComputeResourceTables(uint32_t textures, uint32_t samplerCount, uint32_t buffers, uint32_t targets, int seed)
    {
        Fill(seed);
        bindings.textureCount = textures;
        bindings.textureIDs = textureIDs;
        bindings.textureDimensions = textureDimensions;
        bindings.textureBindPoints = textureBindPoints;
        bindings.samplerCount = samplerCount;
        bindings.samplers = samplers;
        bindings.bufferCount = buffers;
        bindings.bufferIDs = bufferIDs;
        bindings.bufferBindPoints = bufferBindPoints;
        bindings.bufferCounters = bufferCounters;
        bindings.randomWriteTargetCount = targets;
        bindings.randomWriteBufferIDs = targetBufferIDs;
        bindings.randomWriteTextureIDs = targetTextureIDs;
        bindings.randomWriteTextureDimensions = targetDimensions;
        bindings.randomWriteBindPoints = targetBindPoints;
        bindings.randomWriteCounters = targetCounters;
    }
    ComputeResourceTables(const ComputeResourceTables&) = delete;
    ComputeResourceTables& operator=(const ComputeResourceTables&) = delete;

    void Fill(int seed)
    {
        for (int i = 0; i < 17; ++i)
        {
            textureIDs[i] = seed * 1000 + 100 + i;
            textureDimensions[i] = 2 + (i + seed) % 5;
            textureBindPoints[i] = (i & 1) != 0 ? -i : i + seed;
            samplers[i] = (uint32_t(i + seed) << 16) | uint32_t(i);
        }
        for (int i = 0; i < 9; ++i)
        {
            bufferIDs[i] = uint32_t(seed * 1000 + 200 + i);
            bufferBindPoints[i] = i + 3;
            bufferCounters[i] = {(i & 1) != 0 ? -1 : i, 4 * (i + seed)};
            targetBufferIDs[i] = uint32_t(seed * 1000 + 300 + i);
            targetTextureIDs[i] = seed * 1000 + 400 + i;
            targetDimensions[i] = 3 + i % 3;
            targetBindPoints[i] = (i & 1) != 0 ? int32_t(0x80000000u | uint32_t(i)) : i;
            targetCounters[i] = {i + 7, (i & 1) != 0 ? -8 : 8 * i};
        }
    }

    // What the spy logs for these tables.
    std::string Expected() const
    {
        std::string text = "UpdateComputeResources textures";
        for (uint32_t i = 0; i < bindings.textureCount; ++i)
            text += " [" + std::to_string(textureIDs[i]) + " dim " + std::to_string(textureDimensions[i]) + " bind " +
                    std::to_string(textureBindPoints[i]) + "]";
        text += " samplers";
        for (uint32_t i = 0; i < bindings.samplerCount; ++i)
            text += " " + std::to_string(samplers[i]);
        text += " buffers";
        for (uint32_t i = 0; i < bindings.bufferCount; ++i)
            text += " [" + std::to_string(bufferIDs[i]) + " bind " + std::to_string(bufferBindPoints[i]) + " counter " +
                    std::to_string(bufferCounters[i].bindPoint) + "@" + std::to_string(bufferCounters[i].offset) + "]";
        text += " targets";
        for (uint32_t i = 0; i < bindings.randomWriteTargetCount; ++i)
            text += " [" + std::to_string(targetBufferIDs[i]) + " tex " + std::to_string(targetTextureIDs[i]) +
                    " dim " + std::to_string(targetDimensions[i]) + " bind " + std::to_string(targetBindPoints[i]) +
                    " counter " + std::to_string(targetCounters[i].bindPoint) + "@" +
                    std::to_string(targetCounters[i].offset) + "]";
        return text;
    }
};

TEST_P(RecorderGpuWorkTest, ComputeResourcesReachTheDeviceEntryByEntry)
{
    ClientOverSpy client(GetParam(), kSmallRing);
    {
        ComputeResourceTables small(2, 1, 1, 2, 0);
        client.device->UpdateComputeResources(small.bindings);
        // The caller's tables may change at once.
        small.Fill(5);
    }
    ComputeResourceTables full(16, 16, 8, 8, 1);
    client.device->UpdateComputeResources(full.bindings);
    // Nothing to bind at all: no array is read.
    client.device->UpdateComputeResources(ComputeResourceBindings());
    client.Sync();

    const std::vector<std::string> expected = {
        "UpdateComputeResources textures [100 dim 2 bind 0] [101 dim 3 bind -1] samplers 0 buffers [200 bind 3 "
        "counter 0@0] targets [300 tex 400 dim 3 bind 0 counter 7@0] [301 tex 401 dim 4 bind -2147483647 counter "
        "8@-8]",
        full.Expected(),
        "UpdateComputeResources textures samplers buffers targets"};
    EXPECT_EQ(client.spy->CallTexts(), expected);
    const char* expectedThread = GetParam() == kGfxThreadingModeThreaded ? "worker" : "main";
    for (const SpyCall& call : client.spy->Calls())
        EXPECT_EQ(call.thread, expectedThread) << call.call;
}

struct ComputeResourceLimitCase
{
    const char* name;
    uint32_t textures, samplers, buffers, targets;
};

TEST_P(RecorderGpuWorkTest, ComputeResourcesBeyondTheLimitsAreRefusedAndTheStreamGoesOn)
{
    const ComputeResourceLimitCase cases[] = {
        {"textures", 17, 0, 0, 0},
        {"samplers", 0, 17, 0, 0},
        {"buffers", 0, 0, 9, 0},
        {"random-write targets", 0, 0, 0, 9},
        {"all", 17, 17, 9, 9},
    };
    for (const ComputeResourceLimitCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        ClientOverSpy client(GetParam(), kSmallRing);
        orvix::test::EngineMessageCapture messages;
        ComputeResourceTables over(test.textures, test.samplers, test.buffers, test.targets, 2);
        client.device->UpdateComputeResources(over.bindings);
        ComputeResourceTables atLimits(16, 16, 8, 8, 3);
        client.device->UpdateComputeResources(atLimits.bindings);
        client.Sync();
        EXPECT_EQ(messages.CountStartingWith("UpdateComputeResources: more than 16 textures, 16 samplers, 8 buffers "
                                             "or 8 random-write targets in one call"),
                  1);
        EXPECT_EQ(messages.CountStartingWith("Gfx command not"), 0);
        EXPECT_EQ(client.spy->CallTexts(), std::vector<std::string>{atLimits.Expected()});
    }
}

// Captured in a pass's display list, the update is replayed from the list
// when the recording ends and each time the list is called.
TEST_P(RecorderGpuWorkTest, ComputeResourcesReplayFromADisplayList)
{
    ClientOverSpy client(GetParam(), kSmallRing);
    GfxCommandRecorder& recorder = *client.recorder;
    ComputeResourceTables tables(3, 2, 2, 1, 4);
    const std::string expected = tables.Expected();
    ASSERT_TRUE(recorder.BeginRecording());
    recorder.UpdateComputeResources(tables.bindings);
    tables.Fill(6);
    DisplayList* list = nullptr;
    ASSERT_TRUE(recorder.EndRecording(&list, nullptr));
    ASSERT_NE(list, nullptr);
    // The list replays through the calling thread's device, as the player's passes do.
    SetGfxDeviceForThread(&recorder);
    ShaderValueBlock empty(kMemTempAlloc);
    list->Call(empty);
    client.Sync();
    SetGfxDeviceForThread(nullptr);
    list->Release();
    EXPECT_EQ(client.spy->CallTexts(), (std::vector<std::string>{expected, expected}));
}

INSTANTIATE_TEST_SUITE_P(Modes, RecorderGpuWorkTest,
                         testing::Values(kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded));

// Updates of every size go round the small ring many times, so their fields
// and the 8-byte counters at 4-byte boundaries land at every position near
// its end; each reaches the worker whole.
TEST(RecorderComputeResourcesTest, UpdatesKeepTheirFieldsAcrossManyLapsOfTheRing)
{
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    std::vector<std::string> expected;
    for (int i = 0; i < 900; ++i)
    {
        ComputeResourceTables tables(uint32_t(i % 17), uint32_t((i / 3) % 17), uint32_t(i % 9), uint32_t((i / 2) % 9),
                                     i);
        client.device->UpdateComputeResources(tables.bindings);
        expected.push_back(tables.Expected());
        // These commands do not publish: a fence every few keeps the run well inside the ring.
        if (i % 16 == 15)
            client.Sync();
    }
    client.Sync();
    EXPECT_EQ(client.spy->CallTexts(), expected);
}

// A stream whose update claims more entries than the worker's arrays hold is
// refused at that count, before any entry is read into them.
TEST(RecorderComputeResourcesTest, TheWorkerRefusesAStreamCountPastItsArrays)
{
    // Counts of the four sections, in stream order, the last one past its limit.
    const std::vector<std::vector<uint32_t>> cases = {{17}, {0, 17}, {0, 0, 9}, {0, 0, 0, 9}, {0, 0, 0, 0xFFFFFFFFu}};
    for (const std::vector<uint32_t>& counts : cases)
    {
        SCOPED_TRACE(counts.size());
        RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, kSmallRing, kMemGfxThread);
        GfxDeviceWorker worker(&ring);
        // The worker deletes its device.
        SpyGfxDevice* spy = new (kMemGfxDevice, 16, __FILE__, __LINE__) SpyGfxDevice();
        worker.SetRealDevice(spy);
        orvix::test::EngineMessageCapture messages;
        std::vector<uint32_t> words = {uint32_t(kGfxCommandUpdateComputeResources)};
        words.insert(words.end(), counts.begin(), counts.end());
        // Enough entries behind it that a reader which took the count would not wait for more.
        words.resize(words.size() + 17 * 6, 1);
        for (uint32_t word : words)
            std::memcpy(ring.ReserveField(4, 4), &word, 4);
        ring.PublishWritten();
        EXPECT_EQ(worker.DispatchCommand(ring), 1);
        EXPECT_TRUE(spy->CallTexts().empty());
        EXPECT_EQ(messages.CountStartingWith("Gfx command 10171: the stream does not hold its payload"), 1);
    }
}

// The caller lets its fence go while the worker has yet to replay the
// commands: the record lives until the last of them, whose drop lets the
// device release its side.
TEST(RecorderGpuFenceTest, TheLastCommandToReplayReleasesAFenceItsCallerLetGo)
{
    ClientOverSpy client(kGfxThreadingModeThreaded, kSmallRing);
    std::mutex mutex;
    std::condition_variable changed;
    bool mayGoOn = false;
    client.spy->onWireframe = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return mayGoOn; });
    };
    GPUFence fence;
    fence.deviceFence = reinterpret_cast<NativeGPUFence*>(uintptr_t(0x60));
    fence.references.store(1);
    client.device->SetWireframe(true);
    client.device->InsertGPUFence(&fence, 0);
    client.device->WaitOnGPUFence(&fence, 0);
    EXPECT_EQ(fence.references.load(), 3);
    // The caller's own drop: not the last.
    EXPECT_NE(fence.references.fetch_sub(1), 1);
    {
        std::lock_guard<std::mutex> lock(mutex);
        mayGoOn = true;
    }
    changed.notify_all();
    client.Sync();
    EXPECT_EQ(fence.references.load(), 0);
    EXPECT_EQ(fence.deviceFence, nullptr);
    const std::vector<SpyCall> calls = client.spy->Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].call.rfind("WaitOnGPUFence", 0), 0u);
    EXPECT_EQ(calls[3].call, "ReleaseGPUFence 0x60");
    EXPECT_EQ(calls[3].thread, "worker");
}

// ---- the player's own start-up path in the recording modes ----

using NullDeviceInModeTest = orvix::test::NullGfxDeviceInModeFixture;

TEST_P(NullDeviceInModeTest, TheStartUpMakesTheClientOfTheModeOverTheNullDevice)
{
    auto* recorder = dynamic_cast<GfxCommandRecorder*>(device);
    ASSERT_EQ(recorder != nullptr, GetParam() != 0);
    EXPECT_EQ(GetGfxThreadingMode(), GetParam());
    GfxBufferDesc desc;
    desc.size = 128;
    const std::vector<uint8_t> data = Pattern(128, 1);
    DeviceBuffer* buffer = device->CreateBuffer(desc, data.data(), 0);
    device->BeginFrame();
    device->Clear(kGfxClearColor, ColorRGBA(), 1.0f, 0);
    device->EndFrame();
    device->PresentFrame();
    device->FinishRendering();
    device->DeleteBuffer(buffer);
    EXPECT_EQ(GetRealGfxDevice()->GetRenderer(), kGfxRendererNull);
}

INSTANTIATE_TEST_SUITE_P(Modes, NullDeviceInModeTest,
                         testing::Values(kGfxThreadingModeDirect, kGfxThreadingModeNonThreaded,
                                         kGfxThreadingModeThreaded));
} // namespace
