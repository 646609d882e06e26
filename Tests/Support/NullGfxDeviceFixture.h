#pragma once
// A test fixture that starts the null graphics device the way the player
// does with "-nographics" (renderer 4 forced, then the real creation path)
// and shuts it down again, so subsystems above the device run headless.
// Header-only: binaries that use it link the device library themselves.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"

namespace orvix::test
{
// Also in the recording modes: 1 (calls forwarded at once) and 2 (a worker
// thread replays them), as "force-gfx-st" and "force-gfx-mt" ask.
template<class Base> class NullGfxDeviceFixtureBase : public Base
{
protected:
    void StartInMode(int threadingMode)
    {
        ResetGfxDeviceOptions();
        SetForcedGfxRenderer(kGfxRendererNull);
        SetGfxThreadingRequest(threadingMode);
        device = CreateGfxDevice();
        ASSERT_NE(device, nullptr);
    }
    void SetUp() override { StartInMode(0); }

    void TearDown() override
    {
        DestroyMainGfxDevice();
        SetRealGfxDevice(nullptr);
        SetGfxThreadingMode(0);
        ResetGfxDeviceOptions();
    }

    GfxDevice* device = nullptr;
};

using NullGfxDeviceFixture = NullGfxDeviceFixtureBase<testing::Test>;

// Runs each case in the threading mode of its parameter (0, 1 or 2).
class NullGfxDeviceInModeFixture : public NullGfxDeviceFixtureBase<testing::TestWithParam<int>>
{
protected:
    void SetUp() override { StartInMode(GetParam()); }
};
} // namespace orvix::test
