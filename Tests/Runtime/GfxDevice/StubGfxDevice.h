#pragma once
// Devices that answer every operation a concrete device must supply with
// nothing, for tests that exercise the base behaviour or override a few
// operations of their own.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ThreadCapableGfxDevice.h"

template<typename Base> class StubOperations : public Base
{
public:
    void Clear(uint32_t, const ColorRGBA&, float, uint32_t) override {}
    DeviceBlendState* CreateBlendState(const GfxBlendState&) override { return nullptr; }
    DeviceDepthState* CreateDepthState(const GfxDepthState&) override { return nullptr; }
    DeviceStencilState* CreateStencilState(const GfxStencilState&) override { return nullptr; }
    DeviceRasterState* CreateRasterState(const GfxRasterState&) override { return nullptr; }
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int32_t) override {}
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetInvertCulling(bool) override {}
    void SetForceCullMode(int32_t) override {}
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetWorldMirrored(bool) override {}
    void SetViewport(const RectInt&) override {}
    RectInt GetViewport() const override { return {}; }
    void SetScissorRect(const RectInt&) override {}
    void DisableScissor() override {}
    bool IsScissorEnabled() const override { return false; }
    RectInt GetScissorRect() const override { return {}; }
    void SetTextures(ShaderType, int32_t, const GfxTextureBinding*) override {}
    void SetTextureParams(TextureID, const GfxTextureParams&) override {}
    void SetShaderPropertiesCopied(const ShaderValueBlock&) override {}
    bool IsShaderActive(ShaderType) const override { return false; }
    void DestroyShaderVariantProgram(ShaderVariantProgram*) override {}
    DeviceBuffer* CreateBuffer(const GfxBufferDesc&, const void*, uint32_t) override { return nullptr; }
    void UpdateBuffer(DeviceBuffer*, const void*, uint32_t) override {}
    void* BeginBufferWrite(DeviceBuffer*, size_t, size_t) override { return nullptr; }
    void EndBufferWrite(DeviceBuffer*, size_t) override {}
    void DeleteBuffer(DeviceBuffer*) override {}
    void ResolveColorSurface(SurfaceRecord*, SurfaceRecord*) override {}
    void DiscardContents(SurfaceRecord*&) override {}
    SurfaceRecord* GetActiveRenderColorSurface(int32_t) const override { return nullptr; }
    SurfaceRecord* GetActiveRenderDepthSurface() const override { return nullptr; }
    int32_t GetActiveRenderTargetCount() const override { return {}; }
    size_t GetSurfaceRecordSize(bool) const override { return sizeof(SurfaceRecord); }
    bool CreateColorRenderSurfacePlatform(SurfaceRecord*, RenderTextureFormat) override { return false; }
    bool CreateDepthRenderSurfacePlatform(SurfaceRecord*, DepthBufferFormat) override { return false; }
    void DestroyRenderSurfacePlatform(SurfaceRecord*) override {}
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t,
                         uint32_t, uint32_t) override
    {
    }
    void UploadTextureSubData2D(TextureID, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                int32_t) override
    {
    }
    void UploadTextureCube(TextureID, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    void UploadTexture3D(TextureID, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                         uint32_t) override
    {
    }
    void DeleteTexture(TextureID) override {}
    int32_t GetFramePresentMode() const override { return {}; }
    void BeginFrame() override {}
    void EndFrame() override {}
    void PresentFrame() override {}
    void FinishRendering() override {}
    bool CaptureScreenshot(int32_t, int32_t, int32_t, int32_t, uint8_t*) override { return false; }
    bool ReadbackImage(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
    void GrabIntoRenderTexture(SurfaceRecord*, SurfaceRecord*, int32_t, int32_t, int32_t, int32_t) override {}
    void BeforeDrawCall() override {}
    TransientGeometryBuffer* CreateTransientGeometryBuffer() override { return nullptr; }
    void SetRenderTargetsImpl(const RenderTargetSetup&) override {}
};

class StubGfxDevice : public StubOperations<GfxDevice>
{
public:
    void SetShadersMainThread(const ShaderPassPrograms&, const ShaderValueBlock&, const ShaderKeywordData&) override {}
};

// Keeps the thread-capable refusal of main-thread shader binding.
using StubThreadCapableGfxDevice = StubOperations<ThreadCapableGfxDevice>;

// A stub device made for one renderer identifier.
class RendererDevice : public StubGfxDevice
{
public:
    explicit RendererDevice(int renderer) { m_Renderer = renderer; }
};
