#include "Runtime/GfxDevice/NullGfxDevice.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/DeviceStateObjects.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/NullGfxDeviceFixture.h"

namespace
{
using NullGfxDeviceTest = orvix::test::NullGfxDeviceFixture;

TEST_F(NullGfxDeviceTest, TheCreationPathMakesTheNullDeviceTheMainAndRealOne)
{
    EXPECT_NE(dynamic_cast<NullGfxDevice*>(device), nullptr);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererNull);
    EXPECT_EQ(&GetGfxDevice(), device);
    EXPECT_EQ(GetRealGfxDevice(), device);
    EXPECT_TRUE(IsRealGfxDeviceThread());
    EXPECT_EQ(device->GetMaxQueuedFrames(), -1);
    EXPECT_TRUE(device->IsStateChanged());
}

TEST_F(NullGfxDeviceTest, ReportsItsFixedCapabilities)
{
    const GraphicsCaps& caps = *GetGraphicsCaps();
    EXPECT_STREQ(caps.rendererString.c_str(), "Null Device");
    EXPECT_STREQ(caps.vendorString.c_str(), "Brenvale");
    EXPECT_STREQ(caps.driverVersionString.c_str(), "1.0");
    EXPECT_STREQ(caps.fixedVersionString.c_str(), "NULL 1.0 [1.0]");
    EXPECT_STREQ(caps.driverInfoString.c_str(), "(null)");
    EXPECT_EQ(caps.videoMemoryMB, 128.0f);
    EXPECT_EQ(ShaderLevelFromCaps(caps.shaderCaps), 30);
    EXPECT_EQ(caps.shaderCaps, 0xE3);
    EXPECT_EQ(caps.maxTexUnits, 16);
    EXPECT_EQ(caps.maxTextureSize, 4096);
    EXPECT_EQ(caps.maxCubeMapSize, 512);
    EXPECT_EQ(caps.maxRenderTextureSize, 4096);
    EXPECT_EQ(caps.hasSeparateMRTBlend, 1);
    EXPECT_EQ(caps.npotSupport, 2);
    EXPECT_EQ(caps.renderTextureSupport, 2);
    for (int format = 0; format < kCapsTextureFormatCount; ++format)
        EXPECT_EQ(caps.supportsTextureFormat[format], 1) << format;
    for (int format = 0; format < kCapsRenderTextureFormatCount; ++format)
        EXPECT_EQ(caps.supportsRenderTextureFormat[format], format == 0 ? 1 : 0) << format;
    for (int format = 0; format < kCapsVertexFormatCount; ++format)
        EXPECT_EQ(caps.vertexFormatDimensionMasks[format], 15u) << format;
}

TEST(NullGfxDeviceCapsTest, PrintsItsSummaryInFourLines)
{
    GraphicsCaps caps;
    orvix::test::LogCapture log;
    InitNullGraphicsCaps(caps);
    EXPECT_EQ(log.Text(), "NullGfxDevice:\n    Version:  NULL 1.0 [1.0]\n    Renderer: Null Device\n"
                          "    Vendor:   Brenvale\n");
}

TEST_F(NullGfxDeviceTest, EmptyColourSlotsAnswerTheBackBuffer)
{
    SurfaceRecord* back = device->GetBackBufferColorSurface();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->backBuffer);
    EXPECT_TRUE(back->colorSurface);
    EXPECT_EQ(back->samples, 1);
    EXPECT_EQ(back->dimension, 2);
    EXPECT_FALSE(device->GetBackBufferDepthSurface()->colorSurface);
    EXPECT_EQ(device->GetActiveRenderTargetCount(), 1);

    SurfaceRecord* colors[3] = {device->AllocRenderSurface(true), device->AllocRenderSurface(true),
                                device->AllocRenderSurface(true)};
    SurfaceRecord* depth = device->AllocRenderSurface(false);
    RenderTargetSetup setup;
    for (int i = 0; i < 3; ++i)
        setup.color[i] = colors[i];
    setup.color[3] = colors[0];
    setup.colorCount = 3;
    setup.depth = depth;
    device->SetRenderTargetsImpl(setup);
    EXPECT_EQ(device->GetActiveRenderTargetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(device->GetActiveRenderColorSurface(i), colors[i]) << i;
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(device->GetActiveRenderColorSurface(i), back) << i;
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), depth);

    // Flag 1 of a resource reload brings the back buffer back.
    device->ReloadResources(1);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), back);
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), device->GetBackBufferDepthSurface());
    for (SurfaceRecord* surface : colors)
        device->DeallocRenderSurface(surface);
    device->DeallocRenderSurface(depth);
}

TEST_F(NullGfxDeviceTest, EveryStateDescriptionGivesTheOneObjectOfItsKind)
{
    GfxBlendState additive;
    additive.targets[0].dstBlend = 1;
    DeviceBlendState* blend = device->CreateBlendState(GfxBlendState());
    EXPECT_EQ(device->CreateBlendState(additive), blend);
    for (const GfxBlendTargetState& target : blend->source.targets)
    {
        EXPECT_EQ(target.writeMask, 15);
        EXPECT_EQ(target.srcBlend, 1);
        EXPECT_EQ(target.dstBlend, 0);
    }
    GfxDepthState noWrite;
    noWrite.depthWrite = false;
    DeviceDepthState* depth = device->CreateDepthState(noWrite);
    EXPECT_EQ(depth, device->CreateDepthState(GfxDepthState()));
    EXPECT_TRUE(depth->source.depthWrite);
    EXPECT_EQ(depth->source.depthFunc, 2);
    DeviceStencilState* stencil = device->CreateStencilState(GfxStencilState());
    EXPECT_FALSE(stencil->source.enabled);
    EXPECT_EQ(stencil->source.front.func, 8);
    DeviceRasterState* raster = device->CreateRasterState(GfxRasterState());
    EXPECT_EQ(raster->source.cullMode, 2);
    EXPECT_TRUE(raster->source.depthClip);
}

TEST_F(NullGfxDeviceTest, AnswersItsConstantQueries)
{
    const RectInt unit{0, 0, 1, 1};
    device->SetViewport(RectInt{5, 5, 100, 100});
    EXPECT_EQ(device->GetViewport().width, unit.width);
    EXPECT_EQ(device->GetViewport().x, unit.x);
    EXPECT_EQ(device->GetScissorRect().height, unit.height);
    EXPECT_FALSE(device->GetSRGBWrite());
    EXPECT_FALSE(device->GetWireframe());
    EXPECT_FALSE(device->IsScissorEnabled());
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    EXPECT_EQ(device->GetFramePresentMode(), 0);
    EXPECT_EQ(device->GetSurfaceRecordSize(true), 32u);
    EXPECT_EQ(device->GetVertexDeclaration(VertexChannelsInfo()), nullptr);
    uint8_t pixels[4] = {1, 2, 3, 4};
    EXPECT_TRUE(device->CaptureScreenshot(0, 0, 1, 1, pixels));
    EXPECT_EQ(pixels[0], 1);
    device->SetInvertCulling(true);
    EXPECT_TRUE(device->GetInvertCulling());
    BuiltinContextState state;
    device->BeginFrame();
    device->SaveBuiltinParams(state);
    EXPECT_TRUE(state.insideFrame);
    device->EndFrame();
    device->SaveBuiltinParams(state);
    EXPECT_FALSE(state.insideFrame);
}

TEST_F(NullGfxDeviceTest, BuffersAreLinkedUntilDeletedAndCannotBeWritten)
{
    GfxBufferDesc desc;
    desc.size = 256;
    desc.target = 2;
    DeviceBuffer* buffer = device->CreateBuffer(desc, nullptr, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->desc.size, 256u);
    EXPECT_EQ(buffer->desc.target, 2u);
    EXPECT_NE(buffer->next, nullptr);
    EXPECT_EQ(device->BeginBufferWrite(buffer, 0, 0), nullptr);
    device->DeleteBuffer(buffer);
}

TEST_F(NullGfxDeviceTest, ProgramsOfAnyTypeAreEmptyAndUsable)
{
    GpuProgramCreateParams params;
    InitGpuProgramCreateParams(params);
    for (ShaderGpuProgramType type : {0, 5, 25, 99})
    {
        orvix::test::LogCapture log;
        GpuProgram* program = device->CreateGpuProgram(type, nullptr, 0, params);
        ASSERT_NE(program, nullptr) << type;
        EXPECT_TRUE(program->IsSupported());
        EXPECT_TRUE(log.Writes().empty());
        device->DestroyGpuProgram(program);
    }
    DestroyGpuProgramCreateParams(params);
}

TEST_F(NullGfxDeviceTest, MainThreadShaderBindingIsSilent)
{
    // The records are opaque to the device; it must not look into them.
    alignas(16) unsigned char opaque[64] = {};
    orvix::test::LogCapture log;
    device->SetShadersMainThread(*reinterpret_cast<const ShaderPassPrograms*>(opaque),
                                 *reinterpret_cast<const ShaderValueBlock*>(opaque),
                                 *reinterpret_cast<const ShaderKeywordData*>(opaque));
    EXPECT_TRUE(log.Writes().empty());
}

TEST_F(NullGfxDeviceTest, ItsTransientGeometryBufferIsMadeOnceForTheDevice)
{
    TransientGeometryBuffer* buffer = device->GetTransientGeometryBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(device->GetTransientGeometryBuffer(), buffer);
    EXPECT_EQ(&buffer->GetDevice(), device);
    EXPECT_EQ(buffer->GetKind(), 1);
}
} // namespace
