#include "Runtime/GfxDevice/ClientDeviceRegistry.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecorder.h"
#include "Runtime/GfxDevice/threaded/GfxJobClientDevices.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/MainThreadID.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class SecondaryDevices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxThreadingMode(kGfxThreadingModeLegacyJobs);
        // The releases below run on a thread that is not the main one.
        SetMainThreadID(0);
    }
    void TearDown() override
    {
        ClientDeviceRegistry::ReleaseAll(nullptr);
        SetMainThreadID(m_SavedMainThread);
        SetGfxThreadingMode(0);
    }
    pthread_t m_SavedMainThread = GetMainThreadID();
};
} // namespace

TEST_F(SecondaryDevices, ReleasingADeviceTheRegistryDoesNotListIsReportedAndChangesNothing)
{
    GfxCommandRecorder* listed = ClientDeviceRegistry::AcquireClientDevice(nullptr);
    auto* stranger = new (kMemGfxDevice, 32, __FILE__, __LINE__) GfxCommandRecorder(kMemGfxDevice, 1, 0);
    Matrix4x4f world;
    world.SetIdentity();
    stranger->SetWorldMatrix(world);
    const size_t blocks = stranger->GetSecondaryStream() != nullptr ? 1 : 0;
    {
        orvix::test::LogCapture log;
        ClientDeviceRegistry::ReleaseClientDevice(stranger);
        ClientDeviceRegistry::ReleaseClientDevice(nullptr);
        EXPECT_EQ(log.Writes().size(), 2u);
        EXPECT_TRUE(log.Contains("Didn't find device in ReleaseClientDevice()"));
    }
    EXPECT_EQ(ClientDeviceRegistry::GetInUseCount(), 1u);
    EXPECT_EQ(ClientDeviceRegistry::GetFreeCount(), 0u);
    // Its stream kept what it recorded.
    ASSERT_NE(stranger->GetSecondaryStream(), nullptr);
    EXPECT_EQ(stranger->GetSecondaryStream()->GetBlockCount(), blocks);
    DeleteLabelled(stranger, kMemGfxDevice);

    ClientDeviceRegistry::ReleaseClientDevice(listed);
    EXPECT_EQ(ClientDeviceRegistry::GetInUseCount(), 0u);
    EXPECT_EQ(ClientDeviceRegistry::GetFreeCount(), 1u);
    EXPECT_EQ(ClientDeviceRegistry::AcquireClientDevice(nullptr), listed);
}

TEST_F(SecondaryDevices, AReleaseOnTheMainThreadIsIgnored)
{
    GfxCommandRecorder* device = ClientDeviceRegistry::AcquireClientDevice(nullptr);
    SetMainThreadID(pthread_self());
    orvix::test::LogCapture log;
    ClientDeviceRegistry::ReleaseClientDevice(device);
    ClientDeviceRegistry::ReleaseClientDevice(nullptr);
    EXPECT_TRUE(log.Writes().empty());
    EXPECT_EQ(ClientDeviceRegistry::GetInUseCount(), 1u);
    EXPECT_EQ(ClientDeviceRegistry::GetFreeCount(), 0u);
}

// Without a real device a job's client stands detached: the null renderer, one queued frame.
TEST_F(SecondaryDevices, ADeviceMadeWithoutARealDeviceStaysDetached)
{
    GfxCommandRecorder* device = ClientDeviceRegistry::AcquireClientDevice(nullptr);
    EXPECT_TRUE(device->IsSecondaryClient());
    EXPECT_EQ(device->GetRealDevice(), nullptr);
    EXPECT_EQ(device->GetRenderer(), 4);
    EXPECT_EQ(device->GetMaxQueuedFrames(), 1);
    EXPECT_NE(device->GetSecondaryStream(), nullptr);
    EXPECT_EQ(static_cast<RingStreamBuffer*>(device->GetSecondaryStream()), device->GetCommandStream());
}
