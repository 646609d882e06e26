#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureHandleTable.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/2D/GPUFencePool.h"
#include "Runtime/Rendering/RenderTextureLookup.h"
#include "Runtime/Rendering/TransientGeometryFrame.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"

namespace
{
// What the shut-down had done when the device's destructor ran.
struct DestructionSnapshot
{
    bool ran = false;
    bool mainStillSet = true;
    int maxTextureSize = 0;
    bool tableAlive = false;
    bool lookupAlive = false;
    bool fencePoolAlive = false;
};

class RecordingDevice : public StubGfxDevice
{
public:
    explicit RecordingDevice(DestructionSnapshot* snapshot = nullptr, bool endOfFrameUpdate = true)
        : m_Snapshot(snapshot), m_EndOfFrameUpdate(endOfFrameUpdate)
    {
    }
    ~RecordingDevice() override
    {
        if (m_Snapshot == nullptr)
            return;
        m_Snapshot->ran = true;
        m_Snapshot->mainStillSet = IsGfxDeviceCreated();
        m_Snapshot->maxTextureSize = GetGraphicsCaps()->maxTextureSize;
        m_Snapshot->tableAlive = GetTextureHandleTable() != nullptr;
        m_Snapshot->lookupAlive = IsRenderTextureLookupCreated();
        m_Snapshot->fencePoolAlive = IsGPUFencePoolCreated();
    }

    void SyncAsyncJobs() override { calls.push_back("SyncAsyncJobs"); }
    void AdvanceTransientGeometryFrame(uint32_t frame) override
    {
        calls.push_back("AdvanceTransientGeometryFrame");
        advancedFrame = frame;
    }
    bool DoesEndOfFrameUpdate() override
    {
        calls.push_back("DoesEndOfFrameUpdate");
        return m_EndOfFrameUpdate;
    }
    void SetRenderThread(ThreadId thread) override
    {
        calls.push_back("SetRenderThread");
        renderThread = thread;
    }

    std::vector<std::string> calls;
    uint32_t advancedFrame = 0;
    ThreadId renderThread{};

private:
    DestructionSnapshot* m_Snapshot;
    bool m_EndOfFrameUpdate;
};

RecordingDevice* NewDevice(DestructionSnapshot* snapshot = nullptr, bool endOfFrameUpdate = true)
{
    return new (kMemGfxDevice, 16, "", __LINE__) RecordingDevice(snapshot, endOfFrameUpdate);
}

class GfxDeviceGlobalsTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(IsGfxDeviceCreated()); }
    void TearDown() override
    {
        DestroyMainGfxDevice();
        SetGfxDeviceForThread(nullptr);
        SetRealGfxDevice(nullptr);
        SetRealGfxDeviceThread(CurrentThreadId());
        ResetGraphicsCaps();
    }
};
} // namespace

TEST_F(GfxDeviceGlobalsTest, BeforeCreationThereIsNoDeviceAndTheMainThreadOwnsTheRealOne)
{
    EXPECT_FALSE(IsGfxDeviceCreated());
    EXPECT_EQ(nullptr, GetGfxDeviceForThread());
    EXPECT_EQ(nullptr, GetRealGfxDevice());
    EXPECT_TRUE(IsRealGfxDeviceThread());
    bool otherThreadOwns = true;
    std::thread([&] { otherThreadOwns = IsRealGfxDeviceThread(); }).join();
    EXPECT_FALSE(otherThreadOwns);
}

TEST_F(GfxDeviceGlobalsTest, AThreadWithoutItsOwnDeviceGetsTheMainDevice)
{
    RecordingDevice* main = NewDevice();
    SetGfxDevice(main);
    RecordingDevice own;
    GfxDevice* seenWithout = nullptr;
    GfxDevice* seenWith = nullptr;
    std::thread([&] {
        seenWithout = GetGfxDeviceForThread();
        SetGfxDeviceForThread(&own);
        seenWith = GetGfxDeviceForThread();
    }).join();
    EXPECT_EQ(main, seenWithout);
    EXPECT_EQ(&own, seenWith);
    EXPECT_EQ(main, &GetGfxDevice());
    EXPECT_TRUE(IsGfxDeviceCreated());
}

TEST_F(GfxDeviceGlobalsTest, TheRealDeviceHearsOfItsNewThreadOnlyWhenItExists)
{
    ThreadId other{};
    std::thread([&] { other = CurrentThreadId(); }).join();
    SetRealGfxDeviceThread(other);
    EXPECT_FALSE(IsRealGfxDeviceThread());

    RecordingDevice real;
    SetRealGfxDevice(&real);
    SetRealGfxDeviceThread(CurrentThreadId());
    ASSERT_EQ(std::vector<std::string>{"SetRenderThread"}, real.calls);
    EXPECT_TRUE(pthread_equal(CurrentThreadId(), real.renderThread));
    EXPECT_TRUE(IsRealGfxDeviceThread());
}

TEST_F(GfxDeviceGlobalsTest, ShutDownDestroysTheDeviceBeforeResettingCapsAndFreeingTables)
{
    DestructionSnapshot snapshot;
    CreateTextureHandleTable();
    CreateRenderTextureLookup();
    CreateGPUFencePool();
    GetGraphicsCaps()->maxTextureSize = 4096;
    RecordingDevice* device = NewDevice(&snapshot);
    SetGfxDevice(device);
    SetRealGfxDevice(device);

    DestroyMainGfxDevice();

    ASSERT_TRUE(snapshot.ran);
    EXPECT_TRUE(snapshot.mainStillSet);
    EXPECT_EQ(4096, snapshot.maxTextureSize);
    EXPECT_TRUE(snapshot.tableAlive);
    EXPECT_TRUE(snapshot.lookupAlive);
    EXPECT_TRUE(snapshot.fencePoolAlive);

    EXPECT_FALSE(IsGfxDeviceCreated());
    EXPECT_EQ(256, GetGraphicsCaps()->maxTextureSize);
    EXPECT_EQ(nullptr, GetTextureHandleTable());
    EXPECT_FALSE(IsRenderTextureLookupCreated());
    EXPECT_FALSE(IsGPUFencePoolCreated());
    // Nothing points at the freed device any more.
    EXPECT_EQ(nullptr, GetGfxDeviceForThread());
    EXPECT_EQ(nullptr, GetRealGfxDevice());
}

TEST_F(GfxDeviceGlobalsTest, ShutDownKeepsARealDeviceThatIsNotTheMainOne)
{
    RecordingDevice real;
    SetRealGfxDevice(&real);
    SetGfxDevice(NewDevice());
    DestroyMainGfxDevice();
    EXPECT_EQ(&real, GetRealGfxDevice());
}

TEST_F(GfxDeviceGlobalsTest, ShutDownWithoutAMainDeviceLeavesCapsAndTables)
{
    CreateTextureHandleTable();
    CreateRenderTextureLookup();
    GetGraphicsCaps()->maxTextureSize = 4096;
    DestroyMainGfxDevice();
    EXPECT_EQ(4096, GetGraphicsCaps()->maxTextureSize);
    EXPECT_NE(nullptr, GetTextureHandleTable());
    EXPECT_TRUE(IsRenderTextureLookupCreated());
    DestroyTextureHandleTable();
    DestroyRenderTextureLookup();
}

TEST_F(GfxDeviceGlobalsTest, PerFrameUpdateRunsOnlyForDevicesWithoutEndOfFrameUpdate)
{
    RecordingDevice endOfFrame(nullptr, true);
    SetGfxDeviceForThread(&endOfFrame);
    GfxDeviceUpdate();
    EXPECT_EQ(std::vector<std::string>{"DoesEndOfFrameUpdate"}, endOfFrame.calls);

    RecordingDevice early(nullptr, false);
    SetGfxDeviceForThread(&early);
    const uint32_t expectedFrame = NextTransientGeometryFrame() + 1;
    GfxDeviceUpdate();
    EXPECT_EQ((std::vector<std::string>{"DoesEndOfFrameUpdate", "SyncAsyncJobs", "AdvanceTransientGeometryFrame"}),
              early.calls);
    EXPECT_EQ(expectedFrame, early.advancedFrame);
    EXPECT_EQ(expectedFrame + 1, NextTransientGeometryFrame());
}

#include <cstdlib>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

namespace
{
TEST(GfxDeviceThreadSlotTest, TheSlotKeyWorksBeforeTheFirstPassAndIsEmptyButValidAfterCleanUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Stand-ins: the slot only stores the pointers.
            alignas(16) static char first[16];
            alignas(16) static char second[16];
            GfxDevice* const a = reinterpret_cast<GfxDevice*>(first);
            GfxDevice* const b = reinterpret_cast<GfxDevice*>(second);
            SetGfxDeviceForThread(a);
            const bool before = GetGfxDeviceForThread() == a;
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
            const bool emptied = GetGfxDeviceForThread() == nullptr;
            SetGfxDeviceForThread(b);
            const bool after = GetGfxDeviceForThread() == b;
            SetGfxDeviceForThread(nullptr);
            std::_Exit(before && emptied && after ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
