#pragma once
// The one object through which the OpenGL device calls GL: the table of entry
// points, loaded by name through the window layer, and a cache of the GL
// state the device changes, so that redundant calls are skipped. Used on the
// thread that has the device's context current; it takes no lock.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/GfxDevice/opengles/GLCaps.h"

struct GraphicsCaps;

// The identity of a GL context; kNoContextKey when none is current.
using ContextKey = uint64_t;
inline constexpr ContextKey kNoContextKey = 0xdeaddeaddeaddeadull;

// A GL object name that is valid in the context that made it only. Name 0
// is the window-system framebuffer whatever the key.
struct ContextLocalName
{
    uint32_t name = 0;
    ContextKey key = ~ContextKey(0);
};

// The key of the context SDL has current on the calling thread.
ContextKey GetCurrentGLContextKey();

// Only the entry points the device calls; a name the context does not know
// stays null and is reached only under the capability that needs it.
struct GLEntryPoints
{
    using GLenum = unsigned int;
    using GLint = int;
    using GLuint = unsigned int;
    using GLsizei = int;
    using GLbitfield = unsigned int;
    using GLboolean = unsigned char;

    const unsigned char* (*glGetString)(GLenum) = nullptr;
    const unsigned char* (*glGetStringi)(GLenum, GLuint) = nullptr;
    void (*glGetIntegerv)(GLenum, GLint*) = nullptr;
    GLenum (*glGetError)() = nullptr;
    void (*glClear)(GLbitfield) = nullptr;
    void (*glClearColor)(float, float, float, float) = nullptr;
    void (*glClearDepth)(double) = nullptr;
    void (*glClearDepthf)(float) = nullptr;
    void (*glClearStencil)(GLint) = nullptr;
    void (*glColorMask)(GLboolean, GLboolean, GLboolean, GLboolean) = nullptr;
    void (*glFinish)() = nullptr;
    void (*glFlush)() = nullptr;
    void (*glBindFramebuffer)(GLenum, GLuint) = nullptr;
    void (*glBlitFramebuffer)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum) = nullptr;
    void (*glReadBuffer)(GLenum) = nullptr;
    void (*glReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
    void (*glPixelStorei)(GLenum, GLint) = nullptr;
    void (*glViewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    void (*glScissor)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    void (*glEnable)(GLenum) = nullptr;
    void (*glDisable)(GLenum) = nullptr;
};

// The GL bits of a clear.
inline constexpr uint32_t kGLColorBufferBit = 0x4000;
inline constexpr uint32_t kGLDepthBufferBit = 0x100;
inline constexpr uint32_t kGLStencilBufferBit = 0x400;

// Indices into the layer's set of enabled capabilities.
enum GLCapability : uint32_t
{
    kGLCapabilityScissorTest = 13,
};

// Framebuffer binding kinds.
enum GLFramebufferKind : int32_t
{
    kGLDrawFramebuffer = 0,
    kGLReadFramebuffer = 1,
};

class GLCallLayer
{
public:
    GLCallLayer();
    ~GLCallLayer();
    GLCallLayer(const GLCallLayer&) = delete;
    GLCallLayer& operator=(const GLCallLayer&) = delete;

    // Binds the layer to the context current on this thread: publishes it
    // as the current layer, loads the entry points, fills the capabilities
    // and lowers level to what the context offers.
    void Init(GraphicsCaps& caps, int32_t& level);
    // Every name the device uses, whatever the level.
    void LoadEntryPoints(int32_t level);
    void QueryDeviceCaps(GraphicsCaps& caps, int32_t& level);

    // "no-extensions" answers false for every name.
    bool HasExtension(const char* name) const;
    // Every name, each after one space (level 1: the driver's own text).
    EngineString GetExtensionsString() const;
    // 0 vendor, 1 renderer, 2 version, 3 extensions; "" when GL gives nothing.
    const char* GetString(int32_t index) const;
    // 0 when the query writes nothing.
    int32_t GetInteger(uint32_t pname) const;

    // A new context became current: the cache knows nothing of its state.
    void ResetContextState(ContextKey key);
    ContextKey GetContextKey() const { return m_ContextKey; }
    // x, y, width, height as last set, or as the context started.
    const int32_t* GetViewport() const { return m_Viewport; }

    void Enable(GLCapability capability);
    void Disable(GLCapability capability);
    bool IsEnabled(GLCapability capability) const { return (m_EnabledCapabilities >> capability) & 1u; }
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetScissor(int32_t x, int32_t y, int32_t width, int32_t height);

    // flags: the GL bits; the colour mask is restored after an alpha-only clear.
    void Clear(uint32_t flags, const float color[4], bool alphaOnly, int32_t stencil, float depth);
    // 0 glFlush, 1 glFinish, anything else nothing.
    void Submit(int32_t kind);
    void BindFramebuffer(int32_t kind, ContextLocalName framebuffer);
    ContextLocalName GetFramebufferBinding(int32_t kind) const;
    // readCode: 0 none, 1 keep the read buffer, 2 back, 3-10 colour
    // attachments; maskKind: 0 colour, 1 depth, 2 stencil, 3 colour and depth.
    void BlitFramebuffer(ContextLocalName source, int32_t readCode, ContextLocalName destination,
                         ContextLocalName temporary, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx,
                         int32_t dy, int32_t dw, int32_t dh, int32_t maskKind);
    // RGBA, 8 bits a channel, rows bottom-up, from the bound read framebuffer.
    bool ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba);
    // Errors GL holds, each logged after the prefix; at most eleven are read.
    int32_t CheckErrors(const char* prefix, const char* file, int32_t line);

    const GLEntryPoints& EntryPoints() const { return m_GL; }
    bool HasEntryPoints() const { return m_GL.glGetString != nullptr; }

private:
    uint32_t GLNameFor(ContextLocalName framebuffer) const;
    bool SameBinding(ContextLocalName a, ContextLocalName b) const;

    GLEntryPoints m_GL;
    int32_t m_Level = 0;
    ContextLocalName m_DrawFramebuffer;
    ContextLocalName m_ReadFramebuffer;
    uint32_t m_EnabledCapabilities = 0;
    int32_t m_Viewport[4] = {};
    int32_t m_Scissor[4] = {};
    ContextKey m_ContextKey = kNoContextKey;
    // While false every operation calls GL and refreshes the cache.
    bool m_CacheValid = false;
};

// The layer of the device that is running, null before one is; written by
// GLCallLayer::Init and cleared when that layer goes, on the device thread.
GLCallLayer* GetCurrentGLCallLayer();
