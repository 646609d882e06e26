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
class NullGfxDeviceFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetGfxDeviceOptions();
        SetForcedGfxRenderer(kGfxRendererNull);
        device = CreateGfxDevice();
        ASSERT_NE(device, nullptr);
    }

    void TearDown() override
    {
        DestroyMainGfxDevice();
        SetRealGfxDevice(nullptr);
        SetGfxThreadingMode(0);
        ResetGfxDeviceOptions();
    }

    GfxDevice* device = nullptr;
};
} // namespace orvix::test
