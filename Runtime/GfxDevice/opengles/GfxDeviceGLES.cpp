#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Platform/Linux/DisplayWindows.h"
#include "Platform/Linux/Displays.h"
#include "Platform/Linux/GLContext.h"
#include "Platform/Linux/SDLWindowCalls.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/Image/Image.h"

namespace
{
struct BufferGLES : DeviceBuffer
{
};

// Indexed by renderer - 8: each family asks for its highest level.
constexpr int32_t kRendererLevels[10] = {1, 0, 0, 4, 0, 0, 0, 0, 0, 12};

int32_t LevelForRenderer(int32_t renderer)
{
    if (renderer < 8 || renderer > 17)
        return 0;
    return kRendererLevels[renderer - 8];
}

int32_t RendererForLevel(int32_t level, int32_t fallback)
{
    if (level == 1)
        return kGfxRendererOpenGLES20;
    if (level >= 2 && level <= 4)
        return kGfxRendererOpenGLES3x;
    if (level >= 5 && level <= 12)
        return kGfxRendererOpenGLCore;
    return fallback;
}

SurfaceRecord MakeBackBufferRecord(bool color)
{
    SurfaceRecord record{};
    record.samples = 1;
    record.dimension = 2;
    record.backBuffer = true;
    record.colorSurface = color;
    return record;
}

template<class State, class Source> State* InternState(dynamic_array<State*>& states, const Source& source)
{
    for (size_t i = 0; i < states.size(); ++i)
    {
        if (std::memcmp(&states[i]->source, &source, sizeof(Source)) == 0)
            return states[i];
    }
    State* state = new (kMemGfxDevice, alignof(State), __FILE__, __LINE__) State();
    if (state == nullptr)
        return nullptr;
    state->source = source;
    if (!states.push_back(state))
    {
        DeleteLabelled(state, kMemGfxDevice);
        return nullptr;
    }
    return state;
}

template<class State> void FreeStates(dynamic_array<State*>& states)
{
    for (size_t i = 0; i < states.size(); ++i)
        DeleteLabelled(states[i], kMemGfxDevice);
    states.clear();
}

uint32_t GLClearBits(uint32_t clearFlags)
{
    uint32_t bits = 0;
    if ((clearFlags & kGfxClearColor) != 0)
        bits |= kGLColorBufferBit;
    if ((clearFlags & kGfxClearDepth) != 0)
        bits |= kGLDepthBufferBit;
    if ((clearFlags & kGfxClearStencil) != 0)
        bits |= kGLStencilBufferBit;
    return bits;
}
} // namespace

GfxDevice* CreateGfxDeviceGLES(int32_t renderer, int32_t contextLevel)
{
    const int32_t level = contextLevel != 0 ? contextLevel : LevelForRenderer(renderer);
    GfxDeviceGLES* device = new (kMemGfxDevice, 16, __FILE__, __LINE__) GfxDeviceGLES();
    if (device == nullptr)
        return nullptr;
    // Creation's own renderer until Init settles the one the level gives.
    device->SetRendererForCreation(renderer);
    if (!device->Init(level))
    {
        DeleteLabelled(device, kMemGfxDevice);
        return nullptr;
    }
    return device;
}

GfxDeviceGLES::GfxDeviceGLES()
{
    m_BackBufferColorRecord = MakeBackBufferRecord(true);
    m_BackBufferDepthRecord = MakeBackBufferRecord(false);
    SetBackBufferColorDepthSurface(&m_BackBufferColorRecord, &m_BackBufferDepthRecord);
    m_DefaultBlendState.source = GfxBlendState{};
    m_DefaultDepthState.source.depthWrite = true;
    m_DefaultDepthState.source.depthFunc = 2;
    m_DefaultStencilState.source.enabled = false;
    m_DefaultStencilState.source.readMask = 255;
    m_DefaultStencilState.source.writeMask = 255;
    m_DefaultStencilState.source.front = GfxStencilFaceState{8, 0, 0, 0};
    m_DefaultStencilState.source.back = GfxStencilFaceState{8, 0, 0, 0};
    m_DefaultRasterState.source.cullMode = 2;
    m_DefaultRasterState.source.depthClip = true;
    m_Context.userDepthBias = 0.0f;
    m_Context.userSlopeDepthBias = 0.0f;
}

void GfxDeviceGLES::SetRendererForCreation(int32_t renderer)
{
    m_Renderer = renderer;
}

bool GfxDeviceGLES::Init(int32_t level)
{
    // A renderer outside the GL families asks for level 0: there is no GL to start.
    if (level < 1 || level > 12)
        return false;
    // The window layer makes a missing master context at the level asked for.
    if (!HasMasterGLContext() && IsGLDesktopLevel(level))
        SetGLContextVersion(level);
    GLContext* master = GetMasterGLContext();
    if (master == nullptr)
        return false;
    SetCurrentGLContext(master);
    master->Activate(true);

    // The renderer follows the requested level, the log the level reached.
    m_Renderer = RendererForLevel(level, m_Renderer);
    m_CallLayer.Init(*GetGraphicsCaps(), level);
    m_Level = level;
    SetActiveContext(master);

    const GLCaps& gl = GetGLCaps();
    LogPrintf("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
              IsGLESLevel(m_Level) ? " ES " : " ", gl.glMajorVersion, gl.glMinorVersion, GetGLLevelName(m_Level),
              static_cast<int>(static_cast<uint32_t>(m_CallLayer.GetContextKey())));

    m_BlendState = &m_DefaultBlendState;
    m_DepthState = &m_DefaultDepthState;
    m_StencilState = &m_DefaultStencilState;
    m_RasterState = &m_DefaultRasterState;
    InvalidateState();
    m_ThreadableShaders = true;
    m_Context.userDepthBias = 0.0f;
    m_Context.userSlopeDepthBias = 0.0f;
    m_Context.stateChanged = true;
    m_Context.invertCulling = false;
    CreateDefaultVertexBuffers();
    return true;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    // Without a context no GL call is made.
    GLContext* master = HasMasterGLContext() ? GetMasterGLContext() : nullptr;
    if (master != nullptr)
    {
        SetCurrentGLContext(master);
        master->MakeCurrent();
    }
    DestroyExtraDisplays();
    DestroyHelpers();
    DestroyTransientGeometryBuffer();
    FreeStates(m_BlendStates);
    FreeStates(m_DepthStates);
    FreeStates(m_StencilStates);
    FreeStates(m_RasterStates);
    if (master != nullptr)
        DestroyMasterGLContext();
}

void GfxDeviceGLES::DestroyExtraDisplays()
{
    for (DisplayWindowGL*& display : m_ExtraDisplays)
    {
        if (display != nullptr)
            DeleteLabelled(display, kMemGfxDevice);
        display = nullptr;
    }
}

void GfxDeviceGLES::SetActiveContext(GLContext* context)
{
    if (context == nullptr)
        return;
    const ContextKey key = static_cast<ContextKey>(reinterpret_cast<uintptr_t>(context->handle));
    if (key != GetCurrentGLContextKey())
        context->MakeCurrent();
    m_CallLayer.ResetContextState(GetCurrentGLContextKey());
    // GL state is per context: the cached view of it starts again.
    m_ScissorEnabled = false;
    const int32_t* viewport = m_CallLayer.GetViewport();
    m_Viewport = RectInt{viewport[0], viewport[1], viewport[2], viewport[3]};
    SetBackBufferColorDepthSurface(&m_BackBufferColorRecord, &m_BackBufferDepthRecord);
    for (SurfaceRecord*& color : m_ActiveColor)
        color = nullptr;
    m_ActiveDepth = nullptr;
    m_ActiveColorCount = 1;
}

void GfxDeviceGLES::OnContextChanged(GfxContextHandle context)
{
    SetActiveContext(static_cast<GLContext*>(context));
}

void GfxDeviceGLES::ApplyBackBufferBinding()
{
    m_CallLayer.BindFramebuffer(kGLDrawFramebuffer, ContextLocalName{0, m_CallLayer.GetContextKey()});
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil)
{
    if (IsActiveRenderTargetBackBuffer())
        ApplyBackBufferBinding();
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    m_CallLayer.Clear(GLClearBits(clearFlags), rgba, false, static_cast<int32_t>(stencil), depth);
}

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    return InternState(m_BlendStates, state);
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    return InternState(m_DepthStates, state);
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    return InternState(m_StencilStates, state);
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    return InternState(m_RasterStates, state);
}

void GfxDeviceGLES::SetInvertCulling(bool invert)
{
    m_Context.invertCulling = invert;
    m_Context.stateChanged = true;
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    m_CallLayer.SetViewport(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    m_ScissorEnabled = true;
    m_CallLayer.SetScissor(rect.x, rect.y, rect.width, rect.height);
    m_CallLayer.Enable(kGLCapabilityScissorTest);
}

void GfxDeviceGLES::DisableScissor()
{
    m_ScissorEnabled = false;
    m_CallLayer.Disable(kGLCapabilityScissorTest);
}

DeviceBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc, const void*, uint32_t)
{
    BufferGLES* buffer = new (kMemGfxDevice, 16, __FILE__, __LINE__) BufferGLES();
    if (buffer == nullptr)
        return nullptr;
    buffer->desc = desc;
    LinkBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::DeleteBuffer(DeviceBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    UnlinkBuffer(buffer);
    DeleteLabelled(buffer, kMemGfxDevice);
}

SurfaceRecord* GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index) const
{
    if (index >= 0 && index < RenderTargetSetup::kMaxColorTargets && m_ActiveColor[index] != nullptr)
        return m_ActiveColor[index];
    return m_BackBufferColor;
}

SurfaceRecord* GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return m_ActiveDepth != nullptr ? m_ActiveDepth : m_BackBufferDepth;
}

void GfxDeviceGLES::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    const int32_t count = std::clamp(setup.colorCount, 0, static_cast<int32_t>(RenderTargetSetup::kMaxColorTargets));
    for (int32_t i = 0; i < RenderTargetSetup::kMaxColorTargets; ++i)
        m_ActiveColor[i] = i < count ? setup.color[i] : nullptr;
    m_ActiveColorCount = count;
    m_ActiveDepth = setup.depth;
    // Render surfaces have no framebuffer objects yet: only the back buffer binds.
    if (IsActiveRenderTargetBackBuffer())
        ApplyBackBufferBinding();
}

void GfxDeviceGLES::BeginFrame()
{
    m_Context.insideFrame = true;
    m_Context.stateChanged = true;
    // The previous frame's contents are not needed.
    m_BackBufferColorRecord.loadAction = 2;
    m_BackBufferDepthRecord.loadAction = 2;
    for (SurfaceRecord*& color : m_ActiveColor)
        color = nullptr;
    m_ActiveDepth = nullptr;
    m_ActiveColorCount = 1;
    ApplyBackBufferBinding();
}

void GfxDeviceGLES::EndFrame()
{
    m_Context.insideFrame = false;
    m_Context.stateChanged = true;
}

void GfxDeviceGLES::PresentFrame()
{
    // Tile-based drivers that keep the previous frame want the buffer
    // cleared before the swap; the others are not touched.
    if (GetGLCaps().applyClearWorkaround)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        m_CallLayer.Clear(kGLColorBufferBit | kGLDepthBufferBit | kGLStencilBufferBit, black, false, 0, 1.0f);
    }
    GLContext* current = GetCurrentGLContext();
    bool presentedExtra = false;
    for (DisplayWindowGL* display : m_ExtraDisplays)
    {
        if (display != nullptr)
            presentedExtra = display->Present() || presentedExtra;
    }
    // The extra windows took the context: the main one comes back first.
    if (presentedExtra && current != nullptr)
        current->Activate(false);
    PresentCurrentGLContext();
}

bool GfxDeviceGLES::IsValidState()
{
    return HasMasterGLContext();
}

bool GfxDeviceGLES::HandleInvalidState()
{
    bool lost = false;
    QueryGLContextLost(lost);
    InvalidateState();
    return true;
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    AcquireGLContextOnThisThread();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    if (IsValidState())
        m_CallLayer.Submit(0);
    ReleaseGLContextOnThisThread();
}

void GfxDeviceGLES::AcquireMainContext(int32_t)
{
    if (GLContext* current = GetCurrentGLContext())
        current->Activate(true);
}

bool GfxDeviceGLES::CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* rgba32)
{
    const ContextLocalName savedRead = m_CallLayer.GetFramebufferBinding(kGLReadFramebuffer);
    m_CallLayer.BindFramebuffer(kGLReadFramebuffer, ContextLocalName{0, m_CallLayer.GetContextKey()});
    const bool read = m_CallLayer.ReadPixels(left, bottom, width, height, rgba32);
    m_CallLayer.BindFramebuffer(kGLReadFramebuffer, savedRead);
    return read;
}

bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                                  int32_t destX, int32_t destY)
{
    if (image.GetFormat() != kTexFormatRGBA32 || image.GetImageData() == nullptr || width <= 0 || height <= 0 ||
        destX < 0 || destY < 0 || destX + width > image.GetWidth() || destY + height > image.GetHeight())
        return false;
    uint8_t* firstRow = image.GetImageData() + static_cast<size_t>(destY) * image.GetRowBytes() + destX * 4;
    for (int32_t row = 0; row < height; ++row)
    {
        if (!CaptureScreenshot(left, bottom + row, width, 1, firstRow + static_cast<size_t>(row) * image.GetRowBytes()))
            return false;
    }
    return true;
}

void GfxDeviceGLES::BeginPluginRendering()
{
    // Errors still pending from the engine are the engine's, not the plug-in's.
    m_CallLayer.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", 335);
}

void GfxDeviceGLES::EndPluginRendering()
{
    m_CallLayer.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", 340);
    InvalidateState();
    m_CallLayer.ResetContextState(GetCurrentGLContextKey());
}

bool GfxDeviceGLES::ActivateDisplay(int32_t deviceIndex)
{
    // The window layer names a display by the number it gives the device.
    const DisplayInfo* display = nullptr;
    int32_t displayIndex = -1;
    for (int32_t i = 0; i < GetDisplayCount(); ++i)
    {
        const DisplayInfo* candidate = GetDisplayInfo(i);
        if (candidate != nullptr && candidate->deviceIndex == deviceIndex)
        {
            display = candidate;
            displayIndex = i;
            break;
        }
    }
    if (display == nullptr || displayIndex <= 0 || displayIndex >= kMaxExtraDisplays || !display->connected ||
        display->primary)
        return false;
    if (m_ExtraDisplays[displayIndex] != nullptr)
        return true;
    DisplayWindowGL* window = new (kMemGfxDevice, alignof(DisplayWindowGL), __FILE__, __LINE__) DisplayWindowGL();
    if (window == nullptr)
        return false;
    GLContext* current = GetCurrentGLContext();
    if (!window->Create(*display, displayIndex))
    {
        DeleteLabelled(window, kMemGfxDevice);
        return false;
    }
    m_ExtraDisplays[displayIndex] = window;
    if (current != nullptr)
        SetActiveContext(current);
    return true;
}

TransientGeometryBuffer* GfxDeviceGLES::CreateTransientGeometryBuffer()
{
    return new (kMemGfxDevice, 16, __FILE__, __LINE__) TransientGeometryBuffer(*this, 1, 0, 0);
}
