#include "Runtime/GfxDevice/ThreadCapableGfxDevice.h"

#include <gtest/gtest.h>

#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"
#include "Tests/Support/LogCapture.h"

TEST(ThreadCapableGfxDeviceTest, RefusesMainThreadShaderBinding)
{
    orvix::test::LogCapture log;
    StubThreadCapableGfxDevice device;
    alignas(16) unsigned char storage[64] = {};
    device.SetShadersMainThread(*reinterpret_cast<const ShaderPassPrograms*>(storage),
                                *reinterpret_cast<const ShaderValueBlock*>(storage),
                                *reinterpret_cast<const ShaderKeywordData*>(storage));
    EXPECT_TRUE(log.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
}
