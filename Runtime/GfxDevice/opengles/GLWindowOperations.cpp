#include "Runtime/GfxDevice/opengles/GLWindowOperations.h"

#include <atomic>

#include "Platform/Linux/SDLWindowCalls.h"

namespace
{
using GLenum = unsigned int;
using GLbitfield = unsigned int;
using GLint = int;
using GLuint = unsigned int;
using GLfloat = float;
using GLdouble = double;

constexpr GLbitfield kColorBufferBit = 0x4000;
constexpr GLbitfield kDepthBufferBit = 0x100;
constexpr GLbitfield kStencilBufferBit = 0x400;
constexpr GLenum kLinear = 0x2601;
constexpr GLenum kReadFramebuffer = 0x8CA8;
constexpr GLenum kDrawFramebuffer = 0x8CA9;

struct WindowGLFunctions
{
    void (*finish)() = nullptr;
    void (*clearColor)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    void (*clearDepth)(GLdouble) = nullptr;
    void (*clearStencil)(GLint) = nullptr;
    void (*clear)(GLbitfield) = nullptr;
    void (*blitFramebuffer)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum) = nullptr;
    void (*bindFramebuffer)(GLenum, GLuint) = nullptr;
    bool loaded = false;
};

template<class Function> void Load(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(GetGLProcAddress(name));
}

// Loaded on the thread that owns the context; the addresses do not depend on
// the context under GLX or EGL.
const WindowGLFunctions* Functions()
{
    static WindowGLFunctions functions;
    if (GetSDLCurrentGLContext() == nullptr)
        return nullptr;
    if (!functions.loaded)
    {
        Load(functions.finish, "glFinish");
        Load(functions.clearColor, "glClearColor");
        Load(functions.clearDepth, "glClearDepth");
        Load(functions.clearStencil, "glClearStencil");
        Load(functions.clear, "glClear");
        Load(functions.blitFramebuffer, "glBlitFramebuffer");
        Load(functions.bindFramebuffer, "glBindFramebuffer");
        functions.loaded = true;
    }
    return &functions;
}

std::atomic<uint64_t> gSwapCount{0};
} // namespace

void FinishGLWork()
{
    const WindowGLFunctions* gl = Functions();
    if (gl != nullptr && gl->finish != nullptr)
        gl->finish();
}

void ClearGLFramebuffer(float r, float g, float b, float a)
{
    const WindowGLFunctions* gl = Functions();
    if (gl == nullptr || gl->clear == nullptr || gl->clearColor == nullptr || gl->clearDepth == nullptr ||
        gl->clearStencil == nullptr)
        return;
    gl->clearColor(r, g, b, a);
    gl->clearDepth(1.0);
    gl->clearStencil(0);
    gl->clear(kColorBufferBit | kDepthBufferBit | kStencilBufferBit);
}

void BlitGLFramebufferToWindow(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                               int32_t destinationHeight)
{
    const WindowGLFunctions* gl = Functions();
    if (gl == nullptr || gl->blitFramebuffer == nullptr || gl->bindFramebuffer == nullptr)
        return;
    gl->bindFramebuffer(kDrawFramebuffer, 0);
    gl->blitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, destinationWidth, destinationHeight, kColorBufferBit,
                        kLinear);
}

void BindGLWindowFramebuffer()
{
    const WindowGLFunctions* gl = Functions();
    if (gl == nullptr || gl->bindFramebuffer == nullptr)
        return;
    gl->bindFramebuffer(kReadFramebuffer, 0);
    gl->bindFramebuffer(kDrawFramebuffer, 0);
}

void NoteGLSwap()
{
    gSwapCount.fetch_add(1, std::memory_order_relaxed);
}

uint64_t GetGLSwapCount()
{
    return gSwapCount.load(std::memory_order_relaxed);
}
