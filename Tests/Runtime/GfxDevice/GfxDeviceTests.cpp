#include "Runtime/GfxDevice/GfxDevice.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ScalableBufferManager.h"
#include "Runtime/GfxDevice/ThreadCapableGfxDevice.h"
#include "Runtime/Threading/JobScheduler.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"

// The virtual tables the compiler emits with each class's first out-of-line
// virtual function (Itanium C++ ABI, the only one this player is built for).
extern "C" void* _ZTV9GfxDevice[];
extern "C" void* _ZTV22ThreadCapableGfxDevice[];

namespace
{
// Names every operation of the list; the destructor has no member pointer.
struct OperationProbe : ThreadCapableGfxDevice
{
    static constexpr int Destructor = 0;
};

std::optional<size_t> SlotOf(const int*)
{
    return std::nullopt;
}

// A pointer to a virtual member holds 1 + the byte offset of its slot.
template<typename MemberPointer> std::optional<size_t> SlotOf(MemberPointer member)
{
    static_assert(sizeof(MemberPointer) == 2 * sizeof(uintptr_t));
    uintptr_t word;
    std::memcpy(&word, &member, sizeof(word));
    if ((word & 1) == 0)
        return std::nullopt;
    return (word - 1) / sizeof(void*);
}

struct OperationSlot
{
    const char* name;
    std::optional<size_t> slot;
};

std::vector<OperationSlot> SlotsInListOrder()
{
    return {
#define ORVIX_OPERATION_SLOT(identifier, text, family, pure) {text, SlotOf(&OperationProbe::identifier)},
        ORVIX_GFX_DEVICE_OPERATIONS(ORVIX_OPERATION_SLOT)
#undef ORVIX_OPERATION_SLOT
    };
}

// The two address points hold offset-to-top and the type first.
constexpr size_t kVirtualTableHeader = 2;
// The destructor takes two slots: the complete-object and the deleting form.
constexpr size_t kDestructorSlots = 2;

bool IsPureIn(void** table, size_t slot)
{
    return table[kVirtualTableHeader + slot] == reinterpret_cast<void*>(&abi::__cxa_pure_virtual);
}

class CountingDevice : public StubGfxDevice
{
public:
    void InvalidateState() override
    {
        ++invalidations;
        StubGfxDevice::InvalidateState();
    }
    void SetWorldMirrored(bool mirrored) override { mirroredCalls.push_back(mirrored); }
    void PresentFrame() override { ++presents; }
    void SetShaderPropertiesCopied(const ShaderValueBlock&) override { ++copiedProperties; }
    void UpdateConstantBuffer(uint64_t key, const void*, uint32_t size) override { updates.push_back({key, size}); }
    bool CreateColorRenderSurfacePlatform(SurfaceRecord*, RenderTextureFormat) override { return platformResult; }
    bool CreateDepthRenderSurfacePlatform(SurfaceRecord*, DepthBufferFormat) override { return platformResult; }
    void DestroyRenderSurfacePlatform(SurfaceRecord*) override { ++platformDestroys; }
    void AliasRenderSurfacePlatform(SurfaceRecord*, TextureID source) override { aliasedFrom = source; }
    void DrawBuffers(DeviceBuffer*, uint32_t indexStride, const VertexStreamSource*, int32_t, const DrawBuffersRange*,
                     int32_t rangeCount, VertexDeclaration*, uint32_t) override
    {
        drawn.push_back({indexStride, rangeCount});
    }
    RectInt GetViewport() const override { return viewport; }
    SurfaceRecord* GetActiveRenderColorSurface(int32_t index) const override { return colors[index]; }
    SurfaceRecord* GetActiveRenderDepthSurface() const override { return depth; }
    int32_t GetActiveRenderTargetCount() const override { return activeCount; }

    int invalidations = 0;
    std::vector<bool> mirroredCalls;
    int presents = 0;
    int copiedProperties = 0;
    std::vector<std::pair<uint64_t, uint32_t>> updates;
    bool platformResult = true;
    int platformDestroys = 0;
    TextureID aliasedFrom = 0;
    std::vector<std::pair<uint32_t, int32_t>> drawn;
    RectInt viewport{0, 0, 0, 0};
    void SetMip(int32_t mip) { m_Context.activeMipLevel = mip; }
    SurfaceRecord* colors[2] = {};
    SurfaceRecord* depth = nullptr;
    int32_t activeCount = 0;
};

class BufferDevice : public StubGfxDevice
{
public:
    struct Buffer : DeviceBuffer
    {
        std::vector<uint8_t> bytes;
    };
    ~BufferDevice() override { DestroyHelpers(); }
    DeviceBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* data, uint32_t) override
    {
        Buffer* buffer = new Buffer;
        buffer->desc = desc;
        const uint8_t* begin = static_cast<const uint8_t*>(data);
        buffer->bytes.assign(begin, begin + desc.size);
        LinkBuffer(buffer);
        ++created;
        return buffer;
    }
    void DeleteBuffer(DeviceBuffer* buffer) override
    {
        UnlinkBuffer(buffer);
        delete buffer;
        ++deleted;
    }
    std::vector<DeviceBuffer*> Linked()
    {
        std::vector<DeviceBuffer*> list;
        for (DeviceBuffer* node = m_Buffers.next; node != &m_Buffers; node = node->next)
            list.push_back(node);
        return list;
    }
    int created = 0;
    int deleted = 0;
};

Matrix4x4f Numbered(float start)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = start + static_cast<float>(i);
    return m;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    m.Get(2, 3) = z;
    return m;
}

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
    {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

class GfxDeviceTest : public testing::Test
{
protected:
    void SetUp() override { ResetGraphicsCaps(); }
    void TearDown() override
    {
        DestroyScalableBufferManager();
        SetGfxDeviceForThread(nullptr);
        ResetGraphicsCaps();
    }
};
} // namespace

TEST(GfxDeviceInterfaceTest, DeclaresEveryOperationAtItsPlaceInTheOneOrder)
{
    const std::vector<OperationSlot> slots = SlotsInListOrder();
    ASSERT_EQ(kGfxOperationCount, slots.size());
    EXPECT_FALSE(slots[0].slot.has_value());
    for (size_t i = 1; i < slots.size(); ++i)
    {
        SCOPED_TRACE(slots[i].name);
        ASSERT_TRUE(slots[i].slot.has_value());
        EXPECT_EQ(i - 1 + kDestructorSlots, *slots[i].slot);
    }
}

TEST(GfxDeviceInterfaceTest, LeavesPureExactlyTheOperationsTheListMarks)
{
    const std::vector<OperationSlot> slots = SlotsInListOrder();
    const size_t firstThreadCapable = static_cast<size_t>(kFirstThreadCapableOperation);
    for (size_t i = 1; i < firstThreadCapable; ++i)
    {
        SCOPED_TRACE(slots[i].name);
        EXPECT_EQ(kGfxOperations[i].pure, IsPureIn(_ZTV9GfxDevice, *slots[i].slot));
    }
    for (size_t i = firstThreadCapable; i < kGfxOperationCount; ++i)
    {
        SCOPED_TRACE(slots[i].name);
        EXPECT_FALSE(IsPureIn(_ZTV22ThreadCapableGfxDevice, *slots[i].slot));
    }
    // The thread-capable devices answer the main-thread binding themselves.
    const size_t mainThreadShaders = static_cast<size_t>(GfxOperation::SetShadersMainThread);
    EXPECT_TRUE(IsPureIn(_ZTV9GfxDevice, *slots[mainThreadShaders].slot));
    EXPECT_FALSE(IsPureIn(_ZTV22ThreadCapableGfxDevice, *slots[mainThreadShaders].slot));
}

TEST_F(GfxDeviceTest, AFreshDeviceGivesTheBaseAnswers)
{
    CountingDevice device;
    EXPECT_EQ(0, device.GetDeviceLevel());
    EXPECT_EQ(128, device.GetGraphicsJobsMinBatchSize());
    EXPECT_EQ(1, device.GetGraphicsJobsThreadCount());
    EXPECT_TRUE(device.IsValidState());
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_TRUE(device.DoesEndOfFrameUpdate());
    EXPECT_TRUE(device.ReservedQueryA());
    EXPECT_EQ(0, device.ReservedQueryB());
    EXPECT_EQ(0u, device.InsertCPUFence());
    EXPECT_EQ(0u, device.GetNextCPUFence());
    EXPECT_FALSE(device.BeginRecording());
    EXPECT_FALSE(device.EndRecording(nullptr, nullptr));
    EXPECT_FALSE(device.EnableDisplay(1));
    EXPECT_FALSE(device.ActivateDisplay(0));
    EXPECT_EQ(0, device.GetDefaultRTFormat());
    EXPECT_EQ(2, device.GetDefaultHDRRTFormat());
    EXPECT_EQ(nullptr, device.GetVertexDeclaration(VertexChannelsInfo{}));
    EXPECT_EQ(nullptr, device.CreateGPUSkinningInfo());
    EXPECT_EQ(nullptr, device.CreateComputeProgram(nullptr, 0));
    EXPECT_FALSE(device.HasActiveRandomWriteTarget());
    EXPECT_TRUE(device.HasGPUFencePassed(nullptr));
    EXPECT_EQ(nullptr, device.CreateAsyncHandle());
    EXPECT_EQ(nullptr, device.GetNativeGfxDevice());
    EXPECT_EQ(nullptr, device.GetNativeTexturePointer(11));
    EXPECT_EQ(nullptr, device.GetNativeBufferPointer(nullptr));
    EXPECT_EQ(nullptr, device.SendVRDeviceEvent(1, 2));
    const SparseTextureTileSize tile = device.CreateSparseTexture(11, 256, 256, 4, 1);
    EXPECT_EQ(1, tile.width);
    EXPECT_EQ(1, tile.height);
    SurfaceRecord surface{};
    EXPECT_EQ(&surface, device.GetNativeRenderBufferPointer(&surface));
    EXPECT_EQ(3, device.GetStereoTargetEyeMask());
    EXPECT_EQ(-1, device.GetForceCullMode());
    EXPECT_EQ(-1, device.GetMaxQueuedFrames());
    EXPECT_TRUE(device.IsStateChanged());
}

TEST_F(GfxDeviceTest, GraphicsJobsSplitOverTheWorkersOnlyInTheJobModes)
{
    CountingDevice device;
    const int saved = GetGfxThreadingMode();
    for (int mode : {0, 1, 2, 3, 4})
    {
        SCOPED_TRACE(mode);
        SetGfxThreadingMode(mode);
        const int expected = (mode == 3 || mode == 4) ? GetJobWorkerCount() : 1;
        EXPECT_EQ(expected, device.GetGraphicsJobsThreadCount());
    }
    SetGfxThreadingMode(saved);
}

TEST_F(GfxDeviceTest, InvalidateStateForgetsCullingButKeepsBias)
{
    CountingDevice device;
    device.SetUserDepthBias(1.5f, -2.0f);
    device.SetPassStencilRef(7);
    device.InvalidateState();
    EXPECT_EQ(-1, device.GetForceCullMode());
    EXPECT_FALSE(device.GetInvertCulling());
    EXPECT_TRUE(device.IsStateChanged());
    float bias = 0.0f, slope = 0.0f;
    device.GetUserDepthBias(bias, slope);
    EXPECT_EQ(1.5f, bias);
    EXPECT_EQ(-2.0f, slope);
    EXPECT_EQ(7, device.GetPassStencilRef());
}

TEST_F(GfxDeviceTest, PluginRenderingAndCustomMarkersInvalidateAroundTheCall)
{
    static CountingDevice* current;
    static std::vector<int> seen;
    CountingDevice device;
    current = &device;
    seen.clear();
    device.BeginPluginRendering();
    device.EndPluginRendering();
    EXPECT_EQ(2, device.invalidations);
    device.InsertCustomMarker([](int32_t eventId) { seen.push_back(eventId * 100 + current->invalidations); }, 9);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(903, seen[0]);
    EXPECT_EQ(4, device.invalidations);

    static std::vector<std::pair<int, void*>> calls;
    calls.clear();
    int payload = 0;
    auto record = [](int32_t eventId, void* data) { calls.push_back({eventId, data}); };
    device.InsertCustomMarkerCallbackAndData(record, 12, &payload, 0);
    device.InsertCustomMarkerCallback(record, &payload);
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(12, calls[0].first);
    EXPECT_EQ(6, calls[1].first);
    EXPECT_EQ(&payload, calls[1].second);
    EXPECT_EQ(4, device.invalidations);
}

TEST_F(GfxDeviceTest, ViewMatrixResetsTheWorldAndFeedsTheBuiltins)
{
    CountingDevice device;
    device.SetWorldMatrix(Translation(5, 0, 0));
    const Matrix4x4f view = Translation(0, 2, 3);
    device.SetViewMatrix(view);
    EXPECT_TRUE(SameMatrix(Matrix4x4f::identity, device.GetWorldMatrix()));
    EXPECT_TRUE(SameMatrix(view, device.GetViewMatrix()));
    EXPECT_TRUE(SameMatrix(Translation(0, -2, -3), device.GetBuiltinValues().matrices[2]));
    EXPECT_EQ(1u, device.GetMatrixChangedFlags());
    EXPECT_EQ(1, device.GetBuiltinValues().changed);

    device.SetWorldMatrix(Translation(1, 0, 0));
    EXPECT_TRUE(SameMatrix(Translation(1, 2, 3), device.GetWorldViewMatrix()));
}

TEST_F(GfxDeviceTest, ProjectionIsKeptAsGivenAndInDeviceForm)
{
    CountingDevice device;
    Matrix4x4f projection = Numbered(1.0f);
    device.SetProjectionMatrix(projection);
    EXPECT_TRUE(SameMatrix(projection, device.GetProjectionMatrix()));
    Matrix4x4f expected = projection;
    device.CalculateDeviceProjectionMatrix(expected, false, false);
    EXPECT_TRUE(SameMatrix(expected, device.GetDeviceProjectionMatrix()));
    EXPECT_EQ(2u, device.GetMatrixChangedFlags());

    device.SetViewMatrix(Translation(0, 1, 0));
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(&expected, &device.GetViewMatrix(), &viewProjection);
    EXPECT_TRUE(SameMatrix(viewProjection, device.GetBuiltinValues().matrices[3]));
}

TEST_F(GfxDeviceTest, InvertingTheProjectionFlipsOnceAndMarksProjectionParams)
{
    CountingDevice device;
    device.SetProjectionMatrix(Numbered(1.0f));
    const Matrix4x4f before = device.GetDeviceProjectionMatrix();
    device.SetInvertProjectionMatrix(true);
    device.SetInvertProjectionMatrix(true);
    const Matrix4x4f& after = device.GetDeviceProjectionMatrix();
    for (int column = 0; column < 4; ++column)
    {
        EXPECT_EQ(-before.Get(1, column), after.Get(1, column)) << column;
        EXPECT_EQ(before.Get(0, column), after.Get(0, column)) << column;
    }
    EXPECT_EQ(-1.0f, device.GetBuiltinValues().vectors[kBuiltinVectorProjectionParams].x);
    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(1.0f, device.GetBuiltinValues().vectors[kBuiltinVectorProjectionParams].x);
    EXPECT_EQ(before.Get(1, 1), device.GetDeviceProjectionMatrix().Get(1, 1));
}

// An off-centre projection has a y row with more than the two elements of a
// centred one: inverting before or after setting it must give one result.
TEST_F(GfxDeviceTest, AnOffCentreProjectionDoesNotDependOnWhenTheFlipCame)
{
    Matrix4x4f offCentre = Matrix4x4f::identity;
    offCentre.Get(1, 1) = 1.5f;
    offCentre.Get(1, 2) = 0.25f;
    offCentre.Get(1, 3) = 0.5f;
    offCentre.Get(3, 2) = -1.0f;
    offCentre.Get(3, 3) = 0.0f;

    CountingDevice flippedFirst;
    flippedFirst.SetInvertProjectionMatrix(true);
    flippedFirst.SetProjectionMatrix(offCentre);

    CountingDevice flippedAfter;
    flippedAfter.SetProjectionMatrix(offCentre);
    flippedAfter.SetInvertProjectionMatrix(true);

    EXPECT_TRUE(SameMatrix(flippedFirst.GetDeviceProjectionMatrix(), flippedAfter.GetDeviceProjectionMatrix()));
}

TEST_F(GfxDeviceTest, WorldMatrixAndTypeMirrorsOnBitTwo)
{
    CountingDevice device;
    device.SetWorldMatrixAndType(Translation(1, 2, 3), 4);
    device.SetWorldMatrixAndType(Translation(1, 2, 3), 3);
    EXPECT_EQ((std::vector<bool>{true, false}), device.mirroredCalls);
    EXPECT_TRUE(SameMatrix(Translation(1, 2, 3), device.GetWorldMatrix()));
}

TEST_F(GfxDeviceTest, ContextDataMovesBetweenDevices)
{
    CountingDevice source;
    source.SetViewMatrix(Translation(4, 5, 6));
    source.SetUserDepthBias(3.0f, 1.0f);
    source.SetStereoActiveEye(1);
    CountingDevice target;
    target.CopyContextDataFrom(source);
    EXPECT_TRUE(SameMatrix(Translation(4, 5, 6), target.GetViewMatrix()));
    float bias = 0.0f, slope = 0.0f;
    target.GetUserDepthBias(bias, slope);
    EXPECT_EQ(3.0f, bias);
    EXPECT_EQ(1.0f, target.GetBuiltinValues().vectors[kBuiltinVectorStereoEyeIndex].x);
}

TEST_F(GfxDeviceTest, ForwardersReachTheOperationTheyNameOnce)
{
    CountingDevice device;
    device.PresentFrameWithInterval(2);
    EXPECT_EQ(1, device.presents);
    alignas(16) unsigned char block[16] = {};
    device.SetShaderPropertiesShared(*reinterpret_cast<const ShaderValueBlock*>(block));
    EXPECT_EQ(1, device.copiedProperties);

    void* pointers[2] = {block, block};
    const uint64_t keys[2] = {0x1000000007ull, 0x2000000008ull};
    const uint32_t sizes[2] = {16, 32};
    device.BeginConstantBufferWrites(pointers, keys, sizes, 2);
    device.EndConstantBufferWrites(nullptr, pointers, keys, sizes, 2);
    EXPECT_EQ((std::vector<std::pair<uint64_t, uint32_t>>{{keys[0], 16}, {keys[1], 32}}), device.updates);

    AsyncHandle handle = nullptr;
    int value = 0;
    device.SetAsyncHandle(handle, &value, 0);
    EXPECT_EQ(&value, handle);
    device.ReleaseAsyncHandle(handle);
    EXPECT_EQ(nullptr, handle);
}

TEST_F(GfxDeviceTest, ExecuteAsyncRunsEveryCommandInOrderOnThisDevice)
{
    struct Command : AsyncRenderCommand
    {
        void OnComplete() override { completed = true; }
        bool completed = false;
        int order = -1;
    };
    CountingDevice device;
    Command commands[3];
    AsyncRenderCommand* list[3] = {&commands[0], &commands[1], &commands[2]};
    int counter = 0;
    device.ExecuteAsync(
        3,
        [](AsyncRenderCommand* command, void* userData) {
            int& next = *static_cast<int*>(userData);
            static_cast<Command*>(command)->order = next++;
        },
        list, &counter, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(i, commands[i].order);
        EXPECT_TRUE(commands[i].completed);
        EXPECT_EQ(&device, commands[i].device);
    }
}

TEST_F(GfxDeviceTest, IdentifiersRiseByOneAndNeverRepeatAcrossThreads)
{
    CountingDevice device;
    const TextureID firstTexture = device.CreateTextureID();
    EXPECT_GT(firstTexture, 10);
    EXPECT_EQ(firstTexture + 1, device.CreateTextureID());
    const uint32_t firstBuffer = device.CreateBufferID();
    EXPECT_GE(firstBuffer, 1u);
    EXPECT_EQ(firstBuffer + 1, device.CreateBufferID());

    std::vector<std::vector<TextureID>> perThread(8);
    std::vector<std::thread> threads;
    for (auto& ids : perThread)
        threads.emplace_back([&device, &ids] {
            for (int i = 0; i < 500; ++i)
                ids.push_back(device.CreateTextureID());
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<TextureID> all;
    for (const auto& ids : perThread)
        all.insert(ids.begin(), ids.end());
    EXPECT_EQ(4000u, all.size());
}

TEST_F(GfxDeviceTest, RenderTargetSizeFollowsTheCapabilities)
{
    CountingDevice device;
    GetGraphicsCaps()->maxRenderTextureSize = 1024;
    EXPECT_TRUE(device.IsRenderTargetSizeSupported(1024, 1024, 0, 0));
    EXPECT_FALSE(device.IsRenderTargetSizeSupported(1025, 16, 0, 0));
    EXPECT_FALSE(device.IsRenderTargetSizeSupported(16, 1025, 0, 0));
}

TEST_F(GfxDeviceTest, SurfacesAreRegisteredForScalingOnlyWithStorage)
{
    struct Case
    {
        bool color;
        uint32_t flags;
        bool platform;
        bool registered;
        uint32_t resultFlags;
    };
    const Case cases[] = {
        {true, 0x100, true, true, 0x100},  {true, 0x100, false, false, 0x140},   {true, 0x0, true, false, 0x0},
        {false, 0x100, true, true, 0x100}, {false, 0x1100, true, false, 0x1100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.color << " " << c.flags << " " << c.platform);
        CountingDevice device;
        SetGfxDeviceForThread(&device);
        device.platformResult = c.platform;
        SurfaceRecord* surface = c.color ? device.CreateRenderColorSurface(11, 64, 32, 2, 1, 2, 0, c.flags)
                                         : device.CreateRenderDepthSurface(11, 64, 32, 2, 1, 2, 0, c.flags);
        ASSERT_NE(nullptr, surface);
        EXPECT_EQ(c.color, surface->colorSurface);
        EXPECT_EQ(64, surface->width);
        EXPECT_EQ(32, surface->height);
        EXPECT_EQ(2, surface->samples);
        EXPECT_EQ(c.resultFlags, surface->flags);
        EXPECT_EQ(c.registered, GetScalableBufferManager()->IsSurfaceRegistered(surface));
        device.DestroyRenderSurface(surface);
        EXPECT_EQ(nullptr, surface);
        EXPECT_EQ(1, device.platformDestroys);
        SetGfxDeviceForThread(nullptr);
        DestroyScalableBufferManager();
    }
}

TEST_F(GfxDeviceTest, MemorylessSurfacesNeedTheCapability)
{
    CountingDevice device;
    SurfaceRecord* without = device.CreateRenderColorSurface(11, 8, 8, 1, 1, 2, 0, 0x2000);
    EXPECT_EQ(0, without->loadAction);
    GetGraphicsCaps()->hasMemorylessRenderTextures = 1;
    SurfaceRecord* with = device.CreateRenderColorSurface(11, 8, 8, 1, 1, 2, 0, 0x2000);
    EXPECT_EQ(2, with->loadAction);
    EXPECT_EQ(3, with->storeAction);
    device.DestroyRenderSurface(without);
    device.DestroyRenderSurface(with);
}

TEST_F(GfxDeviceTest, BackBufferRecordsAreCopiesThatDestructionKeeps)
{
    CountingDevice device;
    SurfaceRecord color{};
    color.width = 640;
    color.colorSurface = true;
    SurfaceRecord depth{};
    depth.width = 640;
    device.SetBackBufferColorDepthSurface(&color, &depth);
    SurfaceRecord* stored = device.GetBackBufferColorSurface();
    ASSERT_NE(nullptr, stored);
    EXPECT_NE(&color, stored);
    EXPECT_TRUE(stored->backBuffer);
    EXPECT_EQ(640, stored->width);
    EXPECT_FALSE(device.GetBackBufferDepthSurface()->colorSurface);
    device.DestroyRenderSurface(stored);
    EXPECT_EQ(device.GetBackBufferColorSurface(), stored);
    EXPECT_EQ(0, device.platformDestroys);

    SurfaceRecord* copy = device.DuplicateRenderSurface(*stored);
    EXPECT_EQ(640, copy->width);
    EXPECT_TRUE(copy->backBuffer);
    device.DeallocRenderSurface(copy);
}

TEST_F(GfxDeviceTest, ActiveTargetQueriesReadTheFirstColorSurface)
{
    CountingDevice device;
    EXPECT_EQ(0, device.GetActiveRenderTargetWidth());
    EXPECT_FALSE(device.IsActiveRenderTargetBackBuffer());
    SurfaceRecord first{};
    first.width = 320;
    first.height = 200;
    first.backBuffer = true;
    SurfaceRecord second{};
    SurfaceRecord depth{};
    device.colors[0] = &first;
    device.colors[1] = &second;
    device.depth = &depth;
    device.activeCount = 2;
    SurfaceRecord* colors[2] = {};
    SurfaceRecord* outDepth = nullptr;
    EXPECT_EQ(2, device.GetActiveRenderTargets(colors, &outDepth));
    EXPECT_EQ(&second, colors[1]);
    EXPECT_EQ(&depth, outDepth);
    EXPECT_EQ(320, device.GetActiveRenderTargetWidth());
    EXPECT_EQ(200, device.GetActiveRenderTargetHeight());
    EXPECT_TRUE(device.IsActiveRenderTargetBackBuffer());
}

TEST_F(GfxDeviceTest, DefaultVertexBuffersGrowToPowersOfTwo)
{
    BufferDevice device;
    device.CreateDefaultVertexBuffers();
    ASSERT_EQ(2u, device.Linked().size());

    const DefaultVertexBufferResult five = device.GetDefaultVertexBuffer(0, 5);
    ASSERT_NE(nullptr, five.buffer);
    EXPECT_EQ(16u, five.stride);
    EXPECT_EQ(128u, five.buffer->desc.size);
    EXPECT_EQ(1u, five.buffer->desc.target);
    EXPECT_EQ(0u, five.buffer->desc.usage);
    EXPECT_EQ(1u, five.buffer->desc.flags);
    const std::vector<uint8_t>& bytes = static_cast<BufferDevice::Buffer*>(five.buffer)->bytes;
    const uint8_t element[16] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00,
                                 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(0, std::memcmp(element, bytes.data() + i * 16, 16)) << i;
    EXPECT_EQ(1, device.deleted);

    const DefaultVertexBufferResult seven = device.GetDefaultVertexBuffer(0, 7);
    EXPECT_EQ(five.buffer, seven.buffer);
    EXPECT_EQ(3, device.created);

    const DefaultVertexBufferResult floats = device.GetDefaultVertexBuffer(1, 0);
    EXPECT_EQ(28u, floats.stride);
    EXPECT_EQ(28u, floats.buffer->desc.size);
    float values[7];
    std::memcpy(values, static_cast<BufferDevice::Buffer*>(floats.buffer)->bytes.data(), sizeof(values));
    const float expected[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};
    EXPECT_EQ(0, std::memcmp(expected, values, sizeof(values)));

    EXPECT_EQ(nullptr, device.GetDefaultVertexBuffer(2, 1).buffer);
    EXPECT_EQ(nullptr, device.GetDefaultVertexBuffer(-1, 1).buffer);
}

TEST_F(GfxDeviceTest, SharedDynamicBuffersKeepTheOneElementBuffer)
{
    BufferDevice device;
    device.CreateDefaultVertexBuffers();
    GetGraphicsCaps()->hasSharedDynamicBuffers = 1;
    const DefaultVertexBufferResult result = device.GetDefaultVertexBuffer(1, 1000);
    ASSERT_NE(nullptr, result.buffer);
    EXPECT_EQ(0u, result.stride);
    EXPECT_EQ(28u, result.buffer->desc.size);
    EXPECT_EQ(0, device.deleted);
}

TEST_F(GfxDeviceTest, HelpersLeaveNoBufferLinked)
{
    BufferDevice device;
    device.CreateDefaultVertexBuffers();
    device.GetDefaultVertexBuffer(0, 100);
    device.DestroyHelpers();
    EXPECT_TRUE(device.Linked().empty());
    EXPECT_EQ(device.created, device.deleted);
}

TEST_F(GfxDeviceTest, AnAliasRefersToTheSourceTextureAndScalesLikeIt)
{
    CountingDevice device;
    SetGfxDeviceForThread(&device);
    SurfaceRecord source{};
    source.textureID = 21;
    source.width = 64;
    source.colorSurface = true;
    source.flags = 0x100;
    SurfaceRecord* alias = device.CreateRenderSurfaceAlias(33, source);
    ASSERT_NE(nullptr, alias);
    EXPECT_EQ(33, alias->textureID);
    EXPECT_EQ(64, alias->width);
    EXPECT_EQ(21, device.aliasedFrom);
    EXPECT_TRUE(GetScalableBufferManager()->IsSurfaceRegistered(alias));
    device.DestroyRenderSurface(alias);
    EXPECT_FALSE(GetScalableBufferManager()->IsSurfaceRegistered(alias));
}

TEST_F(GfxDeviceTest, MeshDrawsTakeTheIndexStrideOfTheirIndexBuffer)
{
    CountingDevice device;
    DeviceBuffer indices;
    indices.desc.stride = 4;
    DrawBuffersRange range{};
    device.DrawMeshGpuBuffers(&indices, nullptr, 0, &range, 1, nullptr, 1);
    device.DrawMeshGpuBuffers(nullptr, nullptr, 0, &range, 1, nullptr, 1);
    EXPECT_EQ((std::vector<std::pair<uint32_t, int32_t>>{{4, 1}, {2, 1}}), device.drawn);
}

TEST_F(GfxDeviceTest, FullViewportFollowsTheTargetAtItsMipLevel)
{
    struct Case
    {
        RectInt viewport;
        int32_t mip;
        bool full;
    };
    const Case cases[] = {
        {{0, 0, 256, 128}, 0, true}, {{0, 0, 255, 128}, 0, false}, {{1, 0, 256, 128}, 0, false},
        {{0, 0, 64, 32}, 2, true},   {{0, 0, 1, 1}, 8, true},      {{0, 0, 2, 1}, 8, false},
    };
    CountingDevice device;
    SurfaceRecord target{};
    target.width = 256;
    target.height = 128;
    device.colors[0] = &target;
    device.activeCount = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mip);
        device.viewport = c.viewport;
        device.SetMip(c.mip);
        EXPECT_EQ(c.full, device.IsFullRenderTargetViewport());
    }
}

TEST(FlipRectForSurfaceTest, FlipsOnlyBackBuffersAndUpsideDownSurfaces)
{
    struct Case
    {
        bool backBuffer;
        uint32_t flags;
        RectInt rect;
        RectInt expected;
    };
    const Case cases[] = {
        {false, 0, {0, 10, 50, 20}, {0, 10, 50, 20}},      {true, 0, {0, 10, 50, 20}, {0, 70, 50, 20}},
        {false, 0x8000, {0, 10, 50, 20}, {0, 70, 50, 20}}, {true, 0, {0, 90, 50, 20}, {0, 0, 50, 10}},
        {true, 0, {0, 0, 50, 100}, {0, 0, 50, 100}},
    };
    for (const Case& c : cases)
    {
        SurfaceRecord surface{};
        surface.height = 100;
        surface.backBuffer = c.backBuffer;
        surface.flags = c.flags;
        RectInt rect = c.rect;
        FlipRectForSurface(&surface, rect);
        EXPECT_EQ(c.expected.x, rect.x);
        EXPECT_EQ(c.expected.y, rect.y);
        EXPECT_EQ(c.expected.width, rect.width);
        EXPECT_EQ(c.expected.height, rect.height);
    }
}
