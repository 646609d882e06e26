#include "Runtime/GfxDevice/NullGfxDevice.h"

#include "Runtime/GfxDevice/DeviceStateObjects.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// A program with no code; the operation it adds does nothing.
class NullGpuProgram : public GpuProgram
{
public:
    virtual void Reserved() {}
};

struct NullBuffer : DeviceBuffer
{
};

DeviceBlendState MakeBlendState()
{
    DeviceBlendState state;
    for (GfxBlendTargetState& target : state.source.targets)
        target = GfxBlendTargetState{15, 1, 0, 1, 0, 0, 0};
    return state;
}

DeviceDepthState MakeDepthState()
{
    DeviceDepthState state;
    state.source.depthWrite = true;
    state.source.depthFunc = 2;
    return state;
}

DeviceStencilState MakeStencilState()
{
    DeviceStencilState state;
    state.source.enabled = false;
    state.source.readMask = 255;
    state.source.writeMask = 255;
    state.source.front = GfxStencilFaceState{8, 0, 0, 0};
    state.source.back = GfxStencilFaceState{8, 0, 0, 0};
    return state;
}

DeviceRasterState MakeRasterState()
{
    DeviceRasterState state;
    state.source.cullMode = 2;
    state.source.depthBias = 0;
    state.source.slopeScaledDepthBias = 0.0f;
    state.source.depthClip = true;
    return state;
}

SurfaceRecord MakeBackBuffer(bool color)
{
    SurfaceRecord record{};
    record.samples = 1;
    record.dimension = 2;
    record.backBuffer = true;
    record.colorSurface = color;
    return record;
}

// One of each for every create call, whatever the description; never freed.
DeviceBlendState gBlendState = MakeBlendState();
DeviceDepthState gDepthState = MakeDepthState();
DeviceStencilState gStencilState = MakeStencilState();
DeviceRasterState gRasterState = MakeRasterState();
SurfaceRecord gBackBufferColor = MakeBackBuffer(true);
SurfaceRecord gBackBufferDepth = MakeBackBuffer(false);
} // namespace

void InitNullGraphicsCaps(GraphicsCaps& caps)
{
    caps.rendererString = "Null Device";
    caps.vendorString = "Brenvale";
    caps.driverVersionString = "1.0";
    caps.fixedVersionString = "NULL 1.0 [1.0]";
    caps.driverInfoString = "(null)";
    caps.videoMemoryMB = 128;
    caps.vendorID = 0;
    caps.rendererID = 0;
    LogPrintf("NullGfxDevice:\n");
    LogPrintf("    Version:  %s\n", caps.fixedVersionString.c_str());
    LogPrintf("    Renderer: %s\n", caps.rendererString.c_str());
    LogPrintf("    Vendor:   %s\n", caps.vendorString.c_str());
    caps.shaderCaps = (1 << 0) | (1 << 1) | (1 << 5) | (1 << 6) | (1 << 7);
    caps.hasAnisoFilter = 0;
    caps.maxAnisoLevel = 0;
    caps.hasMipLevelBias = 0;
    caps.hasMultiSample = 0;
    caps.hasSeparateMRTBlend = 1;
    caps.maxTexUnits = 16;
    caps.maxTextureSize = 4096;
    caps.maxCubeMapSize = 512;
    caps.maxRenderTextureSize = 4096;
    for (uint8_t& supported : caps.supportsTextureFormat)
        supported = 1;
    for (uint8_t& supported : caps.supportsRenderTextureFormat)
        supported = 0;
    caps.supportsRenderTextureFormat[0] = 1;
    caps.has3DTextures = 0;
    caps.npotSupport = 2;
    caps.renderTextureSupport = 2;
    caps.hasRenderToCubemap = 0;
    caps.hasNativeDepthTexture = 0;
    caps.hasStencilInDepthTexture = 0;
    caps.hasNativeShadowMap = 0;
    for (uint32_t& mask : caps.vertexFormatDimensionMasks)
        mask = 15;
}

GfxDevice* CreateNullGfxDevice()
{
    InitNullGraphicsCaps(*GetGraphicsCaps());
    NullGfxDevice* device = new (kMemGfxDevice, 32, __FILE__, __LINE__) NullGfxDevice();
    return device;
}

NullGfxDevice::NullGfxDevice()
{
    InvalidateState();
    ResetFrameStats();
    SetBackBufferColorDepthSurface(&gBackBufferColor, &gBackBufferDepth);
    m_ActiveColorCount = 1;
    m_Renderer = kGfxRendererNull;
    m_MaxQueuedFrames = -1;
    m_Context.userDepthBias = 0.0f;
    m_Context.userSlopeDepthBias = 0.0f;
    m_Context.stateChanged = true;
}

NullGfxDevice::~NullGfxDevice()
{
    // Default vertex buffers are made on first request here.
    DestroyHelpers();
    DestroyTransientGeometryBuffer();
}

DeviceBlendState* NullGfxDevice::CreateBlendState(const GfxBlendState&)
{
    return &gBlendState;
}

DeviceDepthState* NullGfxDevice::CreateDepthState(const GfxDepthState&)
{
    return &gDepthState;
}

DeviceStencilState* NullGfxDevice::CreateStencilState(const GfxStencilState&)
{
    return &gStencilState;
}

DeviceRasterState* NullGfxDevice::CreateRasterState(const GfxRasterState&)
{
    return &gRasterState;
}

void NullGfxDevice::SetInvertCulling(bool invert)
{
    m_Context.invertCulling = invert;
    m_Context.stateChanged = true;
}

GpuProgram* NullGfxDevice::CreateGpuProgram(ShaderGpuProgramType, const uint8_t*, size_t, GpuProgramCreateParams&)
{
    return new (kMemGfxDevice, 16, __FILE__, __LINE__) NullGpuProgram();
}

DeviceBuffer* NullGfxDevice::CreateBuffer(const GfxBufferDesc& desc, const void*, uint32_t)
{
    NullBuffer* buffer = new (kMemGfxDevice, 16, __FILE__, __LINE__) NullBuffer();
    if (buffer == nullptr)
        return nullptr;
    buffer->desc = desc;
    LinkBuffer(buffer);
    return buffer;
}

void NullGfxDevice::DeleteBuffer(DeviceBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    UnlinkBuffer(buffer);
    DeleteLabelled(buffer, kMemGfxDevice);
}

SurfaceRecord* NullGfxDevice::GetActiveRenderColorSurface(int32_t index) const
{
    if (index >= 0 && index < RenderTargetSetup::kMaxColorTargets && m_ActiveColor[index] != nullptr)
        return m_ActiveColor[index];
    return m_BackBufferColor;
}

SurfaceRecord* NullGfxDevice::GetActiveRenderDepthSurface() const
{
    return m_ActiveDepth != nullptr ? m_ActiveDepth : m_BackBufferDepth;
}

void NullGfxDevice::BeginFrame()
{
    m_Context.insideFrame = true;
    m_Context.stateChanged = true;
}

void NullGfxDevice::EndFrame()
{
    m_Context.insideFrame = false;
    m_Context.stateChanged = true;
}

TransientGeometryBuffer* NullGfxDevice::CreateTransientGeometryBuffer()
{
    return new (kMemGfxDevice, 16, __FILE__, __LINE__) TransientGeometryBuffer(*this, 1, 0, 0);
}

void NullGfxDevice::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    int32_t count = setup.colorCount;
    if (count < 0)
        count = 0;
    if (count > RenderTargetSetup::kMaxColorTargets)
        count = RenderTargetSetup::kMaxColorTargets;
    for (int32_t i = 0; i < RenderTargetSetup::kMaxColorTargets; ++i)
        m_ActiveColor[i] = i < count ? setup.color[i] : nullptr;
    m_ActiveColorCount = count;
    m_ActiveDepth = setup.depth;
}
