#pragma once
// The OpenGL core and OpenGL ES device: renderers 8, 11 and 17. It binds to
// the window layer's master context, fills the capabilities from it, clears,
// sets viewport and scissor, blits and reads back framebuffers and presents
// through the window layer. Textures, buffers and programs keep no GL
// storage yet: they behave as on the null device until the shader and
// texture systems reach this device.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

#include "Runtime/GfxDevice/DeviceStateObjects.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDevice/ThreadCapableGfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLCallLayer.h"

class DisplayWindowGL;
struct GLContext;

class GfxDeviceGLES : public ThreadCapableGfxDevice
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    // On the thread that will own the device; false (nothing made) when the
    // window layer gives no master context. level is lowered to the context's.
    bool Init(int32_t level);
    int32_t GetDeviceLevel() const override { return m_Level; }
    GLCallLayer& GetCallLayer() { return m_CallLayer; }

    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override { m_BlendState = state; }
    void SetRasterState(const DeviceRasterState* state) override { m_RasterState = state; }
    void SetDepthState(const DeviceDepthState* state) override { m_DepthState = state; }
    void SetStencilState(const DeviceStencilState* state, int32_t) override { m_StencilState = state; }
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetInvertCulling(bool invert) override;
    void SetForceCullMode(int32_t cullMode) override { m_Context.forceCullMode = cullMode; }
    void SetWireframe(bool wireframe) override { m_Wireframe = wireframe; }
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMirrored(bool) override {}
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const override { return m_Scissor; }
    void SetTextures(ShaderType, int32_t, const GfxTextureBinding*) override {}
    void SetTextureParams(TextureID, const GfxTextureParams&) override {}
    void SetShaderPropertiesCopied(const ShaderValueBlock&) override {}
    bool IsShaderActive(ShaderType) const override { return false; }
    void DestroyShaderVariantProgram(ShaderVariantProgram*) override {}
    DeviceBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags) override;
    void UpdateBuffer(DeviceBuffer*, const void*, uint32_t) override {}
    // Null: buffers have no storage on this device yet.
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
    // Presented at the end of the frame's own rendering.
    int32_t GetFramePresentMode() const override { return 0; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void Flush() override { m_CallLayer.Submit(0); }
    void FinishRendering() override { m_CallLayer.Submit(1); }
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void AcquireMainContext(int32_t fromWorkerThread) override;
    void ImmediateVertex(float, float, float) override {}
    void ImmediateNormal(float, float, float) override {}
    void ImmediateColor(float, float, float, float) override {}
    void ImmediateTexCoordAll(float, float, float) override {}
    void ImmediateTexCoord(int32_t, float, float, float) override {}
    void ImmediateBegin(GfxPrimitiveType, uint32_t) override {}
    void ImmediateEnd() override {}
    // RGBA, 8 bits a channel, rows bottom-up, from the back buffer.
    bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* rgba32) override;
    // RGBA32 images only; false for any other format.
    bool ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                       int32_t destX, int32_t destY) override;
    void GrabIntoRenderTexture(SurfaceRecord*, SurfaceRecord*, int32_t, int32_t, int32_t, int32_t) override {}
    void BeforeDrawCall() override {}
    // The window layer made another context current (or asks the device to).
    void OnContextChanged(GfxContextHandle context) override;
    // Plug-ins render into the engine's target and may change any GL state.
    void BeginPluginRendering() override;
    void EndPluginRendering() override;
    // Opens the window of a connected secondary display; false for the
    // primary, an unknown or a disconnected one.
    bool ActivateDisplay(int32_t deviceIndex) override;
    TransientGeometryBuffer* CreateTransientGeometryBuffer() override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;

    void SetActiveContext(GLContext* context);
    // The renderer device creation asked for, until Init replaces it.
    void SetRendererForCreation(int32_t renderer);

    static constexpr int32_t kMaxExtraDisplays = 8;

private:
    void ApplyBackBufferBinding();
    void DestroyExtraDisplays();

    GLCallLayer m_CallLayer;
    int32_t m_Level = 0;
    RectInt m_Viewport{0, 0, 0, 0};
    RectInt m_Scissor{0, 0, 0, 0};
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    SurfaceRecord m_BackBufferColorRecord{};
    SurfaceRecord m_BackBufferDepthRecord{};
    SurfaceRecord* m_ActiveColor[RenderTargetSetup::kMaxColorTargets] = {};
    SurfaceRecord* m_ActiveDepth = nullptr;
    int32_t m_ActiveColorCount = 1;
    DeviceBlendState m_DefaultBlendState;
    DeviceDepthState m_DefaultDepthState;
    DeviceStencilState m_DefaultStencilState;
    DeviceRasterState m_DefaultRasterState;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    // Every state object handed out, one per distinct description, freed with the device.
    dynamic_array<DeviceBlendState*> m_BlendStates{kMemGfxDevice};
    dynamic_array<DeviceDepthState*> m_DepthStates{kMemGfxDevice};
    dynamic_array<DeviceStencilState*> m_StencilStates{kMemGfxDevice};
    dynamic_array<DeviceRasterState*> m_RasterStates{kMemGfxDevice};
    // Indexed by display; display 0 is the main window and never has one.
    DisplayWindowGL* m_ExtraDisplays[kMaxExtraDisplays] = {};
};

// Renderer 8, 11 or 17; contextLevel 0 picks the renderer's own highest
// level, any other value is the forced level. Null when the device cannot
// start on the window layer's context, so that creation moves on.
GfxDevice* CreateGfxDeviceGLES(int32_t renderer, int32_t contextLevel);
