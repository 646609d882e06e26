#pragma once
// The device of renderer 4: it draws nothing, keeps just enough state for the
// engine to run, and reports a fixed set of capabilities.

#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDevice/ThreadCapableGfxDevice.h"

struct GraphicsCaps;

class NullGfxDevice : public ThreadCapableGfxDevice
{
public:
    NullGfxDevice();
    ~NullGfxDevice() override;

    void Clear(uint32_t, const ColorRGBA&, float, uint32_t) override {}
    void SetInvertProjectionMatrix(bool) override {}
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int32_t) override {}
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetInvertCulling(bool invert) override;
    void SetForceCullMode(int32_t) override {}
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetWorldMirrored(bool) override {}
    void SetViewport(const RectInt&) override {}
    RectInt GetViewport() const override { return RectInt{0, 0, 1, 1}; }
    void SetScissorRect(const RectInt&) override {}
    void DisableScissor() override {}
    bool IsScissorEnabled() const override { return false; }
    RectInt GetScissorRect() const override { return RectInt{0, 0, 1, 1}; }
    void SetTextures(ShaderType, int32_t, const GfxTextureBinding*) override {}
    void SetTextureParams(TextureID, const GfxTextureParams&) override {}
    void SetShaderPropertiesCopied(const ShaderValueBlock&) override {}
    GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const uint8_t* code, size_t codeSize,
                                 GpuProgramCreateParams& params) override;
    void SetShadersMainThread(const ShaderPassPrograms&, const ShaderValueBlock&, const ShaderKeywordData&) override {}
    bool IsShaderActive(ShaderType) const override { return false; }
    // Shader variants own their programs; none exist in this player yet, so
    // no variant reaches the device.
    void DestroyShaderVariantProgram(ShaderVariantProgram*) override {}
    DeviceBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags) override;
    void UpdateBuffer(DeviceBuffer*, const void*, uint32_t) override {}
    // Null: there is no storage to write into.
    void* BeginBufferWrite(DeviceBuffer*, size_t, size_t) override { return nullptr; }
    void EndBufferWrite(DeviceBuffer*, size_t) override {}
    void DeleteBuffer(DeviceBuffer* buffer) override;
    void ResolveColorSurface(SurfaceRecord*, SurfaceRecord*) override {}
    void DiscardContents(SurfaceRecord*&) override {}
    SurfaceRecord* GetActiveRenderColorSurface(int32_t index) const override;
    SurfaceRecord* GetActiveRenderDepthSurface() const override;
    int32_t GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    size_t GetSurfaceRecordSize(bool) const override { return 32; }
    bool CreateColorRenderSurfacePlatform(SurfaceRecord*, RenderTextureFormat) override { return true; }
    bool CreateDepthRenderSurfacePlatform(SurfaceRecord*, DepthBufferFormat) override { return true; }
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
    int32_t GetFramePresentMode() const override { return 0; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override {}
    void FinishRendering() override {}
    void ImmediateVertex(float, float, float) override {}
    void ImmediateNormal(float, float, float) override {}
    void ImmediateColor(float, float, float, float) override {}
    void ImmediateTexCoordAll(float, float, float) override {}
    void ImmediateTexCoord(int32_t, float, float, float) override {}
    void ImmediateBegin(GfxPrimitiveType, uint32_t) override {}
    void ImmediateEnd() override {}
    bool CaptureScreenshot(int32_t, int32_t, int32_t, int32_t, uint8_t*) override { return true; }
    bool ReadbackImage(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return true; }
    void GrabIntoRenderTexture(SurfaceRecord*, SurfaceRecord*, int32_t, int32_t, int32_t, int32_t) override {}
    void BeforeDrawCall() override {}
    TransientGeometryBuffer* CreateTransientGeometryBuffer() override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;

private:
    SurfaceRecord* m_ActiveColor[RenderTargetSetup::kMaxColorTargets] = {};
    SurfaceRecord* m_ActiveDepth = nullptr;
    int32_t m_ActiveColorCount = 1;
};

// The null device's capabilities over the defaults, and its summary lines.
void InitNullGraphicsCaps(GraphicsCaps& caps);
// Fills the capabilities, then makes the device; null when memory is exhausted.
GfxDevice* CreateNullGfxDevice();
