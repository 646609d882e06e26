#include "Runtime/GfxDevice/opengles/GLWindowOperations.h"

#include <atomic>

#include "Platform/Linux/SDLWindowCalls.h"
#include "Runtime/GfxDevice/opengles/GLCallLayer.h"

namespace
{
std::atomic<uint64_t> gSwapCount{0};

// The running device's call layer; before a device exists (a context made
// for a window at start-up) a layer of the window's own, loaded on first use
// from whatever context is current. Device thread only.
GLCallLayer* WindowCallLayer()
{
    if (GetSDLCurrentGLContext() == nullptr)
        return nullptr;
    if (GLCallLayer* device = GetCurrentGLCallLayer())
        return device;
    static GLCallLayer layer;
    if (!layer.HasEntryPoints())
        layer.LoadEntryPoints(12);
    // Its cache is never marked valid, as it would outlive a change of context.
    return &layer;
}

ContextLocalName WindowFramebuffer(const GLCallLayer& layer)
{
    return ContextLocalName{0, layer.GetContextKey()};
}
} // namespace

void FinishGLWork()
{
    if (GLCallLayer* layer = WindowCallLayer())
        layer->Submit(1);
}

void ClearGLFramebuffer(float r, float g, float b, float a)
{
    GLCallLayer* layer = WindowCallLayer();
    if (layer == nullptr)
        return;
    const float color[4] = {r, g, b, a};
    layer->Clear(kGLColorBufferBit | kGLDepthBufferBit | kGLStencilBufferBit, color, false, 0, 1.0f);
}

void BlitGLFramebufferToWindow(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                               int32_t destinationHeight)
{
    GLCallLayer* layer = WindowCallLayer();
    if (layer == nullptr)
        return;
    // The device's current read framebuffer is the downscaled image.
    const ContextLocalName source = layer->GetFramebufferBinding(kGLReadFramebuffer);
    // The window's framebuffer onto itself would overlap: there is nothing to scale.
    if (source.name == 0)
        return;
    layer->BlitFramebuffer(source, 1, WindowFramebuffer(*layer), WindowFramebuffer(*layer), 0, 0, sourceWidth,
                           sourceHeight, 0, 0, destinationWidth, destinationHeight, 0);
    // The window's framebuffer stays bound for drawing, as the clear after the blit expects.
    layer->BindFramebuffer(kGLDrawFramebuffer, WindowFramebuffer(*layer));
}

void BindGLWindowFramebuffer()
{
    GLCallLayer* layer = WindowCallLayer();
    if (layer == nullptr)
        return;
    layer->BindFramebuffer(kGLReadFramebuffer, WindowFramebuffer(*layer));
    layer->BindFramebuffer(kGLDrawFramebuffer, WindowFramebuffer(*layer));
}

void NoteGLSwap()
{
    // Relaxed: a count for whoever reads it later, ordering nothing.
    gSwapCount.fetch_add(1, std::memory_order_relaxed);
}

uint64_t GetGLSwapCount()
{
    return gSwapCount.load(std::memory_order_relaxed);
}
