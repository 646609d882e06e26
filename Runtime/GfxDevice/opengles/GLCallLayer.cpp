#include "Runtime/GfxDevice/opengles/GLCallLayer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Platform/Linux/SDLWindowCalls.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
constexpr unsigned int kGLVendor = 0x1F00;
constexpr unsigned int kGLExtensions = 0x1F03;
constexpr unsigned int kGLNumExtensions = 0x821D;
constexpr unsigned int kGLMajorVersion = 0x821B;
constexpr unsigned int kGLMinorVersion = 0x821C;
constexpr unsigned int kGLMaxTextureSize = 0x0D33;
constexpr unsigned int kGLMaxCubeMapTextureSize = 0x851C;
constexpr unsigned int kGLMaxRenderbufferSize = 0x84E8;
constexpr unsigned int kGLMaxCombinedTextureImageUnits = 0x8B4D;
constexpr unsigned int kGLMaxColorAttachments = 0x8CDF;
constexpr unsigned int kGLMaxSamples = 0x8D57;
constexpr unsigned int kGLMaxVertexAttribs = 0x8869;
constexpr unsigned int kGLMaxTextureMaxAnisotropy = 0x84FF;
constexpr unsigned int kGLSamples = 0x80A9;
constexpr unsigned int kGLReadBufferQuery = 0x0C02;
constexpr unsigned int kGLReadFramebufferTarget = 0x8CA8;
constexpr unsigned int kGLDrawFramebufferTarget = 0x8CA9;
constexpr unsigned int kGLNone = 0;
constexpr unsigned int kGLBack = 0x0405;
constexpr unsigned int kGLColorAttachment0 = 0x8CE0;
constexpr unsigned int kGLNearest = 0x2600;
constexpr unsigned int kGLLinear = 0x2601;
constexpr unsigned int kGLScaledResolveNicest = 0x90BB;
constexpr unsigned int kGLPackAlignment = 0x0D05;
constexpr unsigned int kGLRGBA = 0x1908;
constexpr unsigned int kGLUnsignedByte = 0x1401;
constexpr unsigned int kGLNoError = 0;
constexpr unsigned int kGLViewportQuery = 0x0BA2;

constexpr unsigned int kGLCapabilityEnums[] = {
    0x0BE2, 0x0B44, 0x92E0, 0x8242, 0x0B71, 0x0BD0, 0x8DB9, 0x0B20, 0x809D,
    0x8037, 0x2A02, 0x8C89, 0x809E, 0x0C11, 0x0B90, 0x884F, 0x8642, 0x864F,
};

// Written by the device thread in Init and when its layer goes; the window
// layer reads it only while it holds the device's context, which the
// ownership hand-over between threads orders.
GLCallLayer* gCurrentCallLayer = nullptr;

template<class Function> void LoadEntry(Function& slot, const char* name)
{
    slot = reinterpret_cast<Function>(GetGLProcAddress(name));
}

bool OptionGiven(const char* name)
{
    return HasCommandLineOption(EngineString(name));
}

// Words of a version text, split at blanks, empty parts skipped.
struct VersionWords
{
    EngineString words[4];
    int32_t count = 0;
};

VersionWords SplitVersionWords(const char* text)
{
    VersionWords result;
    const char* cursor = text;
    while (*cursor != '\0')
    {
        while (*cursor == ' ')
            ++cursor;
        const char* start = cursor;
        while (*cursor != '\0' && *cursor != ' ')
            ++cursor;
        if (cursor == start)
            continue;
        if (result.count < 4)
            result.words[result.count] = EngineString(start, static_cast<size_t>(cursor - start), kMemGfxDevice);
        ++result.count;
    }
    return result;
}

// The log takes lines of at most 1023 characters.
void LogExtensionText(const EngineString& text)
{
    constexpr size_t kPiece = 1023;
    const char* data = text.c_str();
    const size_t length = text.size();
    for (size_t offset = 0; offset < length; offset += kPiece)
    {
        const size_t count = std::min(kPiece, length - offset);
        LogPrintf("%.*s\n", static_cast<int>(count), data + offset);
    }
}

const char* GLErrorName(unsigned int error)
{
    switch (error)
    {
    case 0x0500: return "GL_INVALID_ENUM";
    case 0x0501: return "GL_INVALID_VALUE";
    case 0x0502: return "GL_INVALID_OPERATION";
    case 0x0505: return "GL_OUT_OF_MEMORY";
    case 0x0506: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "unknown GL error";
    }
}
} // namespace

ContextKey GetCurrentGLContextKey()
{
    void* context = GetSDLCurrentGLContext();
    return context != nullptr ? static_cast<ContextKey>(reinterpret_cast<uintptr_t>(context)) : kNoContextKey;
}

GLCallLayer* GetCurrentGLCallLayer()
{
    return gCurrentCallLayer;
}

GLCallLayer::GLCallLayer() = default;

GLCallLayer::~GLCallLayer()
{
    if (gCurrentCallLayer == this)
        gCurrentCallLayer = nullptr;
}

void GLCallLayer::Init(GraphicsCaps& caps, int32_t& level)
{
    gCurrentCallLayer = this;
    m_ContextKey = GetCurrentGLContextKey();
    m_Level = level;
    caps.glContextLevel = level;
    LoadEntryPoints(level);
    QueryDeviceCaps(caps, level);
    m_Level = level;
}

void GLCallLayer::LoadEntryPoints(int32_t level)
{
    m_Level = level;
    LoadEntry(m_GL.glGetString, "glGetString");
    LoadEntry(m_GL.glGetStringi, "glGetStringi");
    LoadEntry(m_GL.glGetIntegerv, "glGetIntegerv");
    LoadEntry(m_GL.glGetError, "glGetError");
    LoadEntry(m_GL.glClear, "glClear");
    LoadEntry(m_GL.glClearColor, "glClearColor");
    LoadEntry(m_GL.glClearDepth, "glClearDepth");
    LoadEntry(m_GL.glClearDepthf, "glClearDepthf");
    LoadEntry(m_GL.glClearStencil, "glClearStencil");
    LoadEntry(m_GL.glColorMask, "glColorMask");
    LoadEntry(m_GL.glFinish, "glFinish");
    LoadEntry(m_GL.glFlush, "glFlush");
    LoadEntry(m_GL.glBindFramebuffer, "glBindFramebuffer");
    LoadEntry(m_GL.glBlitFramebuffer, "glBlitFramebuffer");
    LoadEntry(m_GL.glReadBuffer, "glReadBuffer");
    LoadEntry(m_GL.glReadPixels, "glReadPixels");
    LoadEntry(m_GL.glPixelStorei, "glPixelStorei");
    LoadEntry(m_GL.glViewport, "glViewport");
    LoadEntry(m_GL.glScissor, "glScissor");
    LoadEntry(m_GL.glEnable, "glEnable");
    LoadEntry(m_GL.glDisable, "glDisable");
    // ES 2.0 contexts name the blit after the extension that brings it.
    if (m_GL.glBlitFramebuffer == nullptr && HasExtension("GL_NV_framebuffer_blit"))
        LoadEntry(m_GL.glBlitFramebuffer, "glBlitFramebufferNV");
}

bool GLCallLayer::HasExtension(const char* name) const
{
    if (OptionGiven("no-extensions") || name == nullptr || m_GL.glGetString == nullptr)
        return false;
    if (m_Level == kGfxLevelES2)
    {
        const char* text = reinterpret_cast<const char*>(m_GL.glGetString(kGLExtensions));
        if (text == nullptr)
            return false;
        const size_t length = std::strlen(name);
        for (const char* found = std::strstr(text, name); found != nullptr; found = std::strstr(found + 1, name))
        {
            const char after = found[length];
            // A longer name that starts with the wanted one is not it.
            if ((after == ' ' || after == '\0') && (found == text || found[-1] == ' '))
                return true;
        }
        return false;
    }
    if (m_GL.glGetStringi == nullptr)
        return false;
    const int32_t count = GetInteger(kGLNumExtensions);
    for (int32_t i = 0; i < count; ++i)
    {
        const char* entry = reinterpret_cast<const char*>(m_GL.glGetStringi(kGLExtensions, static_cast<unsigned>(i)));
        if (entry != nullptr && std::strcmp(entry, name) == 0)
            return true;
    }
    return false;
}

EngineString GLCallLayer::GetExtensionsString() const
{
    EngineString text;
    if (m_Level == kGfxLevelES2)
    {
        text = GetString(3);
        return text;
    }
    if (m_GL.glGetStringi == nullptr)
        return text;
    const int32_t count = GetInteger(kGLNumExtensions);
    for (int32_t i = 0; i < count; ++i)
    {
        const char* entry = reinterpret_cast<const char*>(m_GL.glGetStringi(kGLExtensions, static_cast<unsigned>(i)));
        text += " ";
        if (entry != nullptr)
            text += entry;
    }
    return text;
}

const char* GLCallLayer::GetString(int32_t index) const
{
    if (m_GL.glGetString == nullptr)
        return "";
    const unsigned char* text = m_GL.glGetString(kGLVendor + static_cast<unsigned>(index));
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

int32_t GLCallLayer::GetInteger(uint32_t pname) const
{
    int value = 0;
    if (m_GL.glGetIntegerv != nullptr)
        m_GL.glGetIntegerv(pname, &value);
    return value;
}

void GLCallLayer::QueryDeviceCaps(GraphicsCaps& caps, int32_t& level)
{
    GLCaps& gl = GetGLCaps();
    ClearGLCaps(&gl);
    const int32_t requested = level;
    if (requested == kGfxLevelES2)
    {
        gl.glMajorVersion = 2;
        gl.glMinorVersion = 0;
    }
    else
    {
        gl.glMajorVersion = GetInteger(kGLMajorVersion);
        gl.glMinorVersion = GetInteger(kGLMinorVersion);
    }
    level = ClampGLLevelToContext(requested, gl.glMajorVersion, gl.glMinorVersion);
    m_Level = level;
    gl.level = level;
    gl.clamped = OptionGiven("force-clamped") ? 1 : 0;
    const bool clamped = gl.clamped != 0;
    const bool desktop = IsGLDesktopLevel(level);
    const GLLevelInfo info = GetGLLevelInfo(level);

    caps.vendorID = 0;
    caps.rendererID = 0;
    caps.shaderCaps = static_cast<int32_t>(info.shaderFeatureMask);
    caps.suppliedVertexChannels = 0x86;
    caps.vendorString = GetString(0);
    caps.rendererString = GetString(1);
    const char* version = GetString(2);

    caps.driverVersionString = "n/a";
    const VersionWords words = SplitVersionWords(version);
    const bool openGLFirst = words.count >= 1 && words.words[0] == "OpenGL";
    if (words.count >= 3 && openGLFirst && words.words[1] == "ES")
    {
        gl.esMajorVersion = static_cast<int32_t>(std::strtol(words.words[2].c_str(), nullptr, 10));
        if (words.count >= 4)
            caps.driverVersionString = words.words[3];
    }
    if (openGLFirst)
        caps.fixedVersionString = version;
    else
    {
        caps.fixedVersionString = "OpenGL ";
        caps.fixedVersionString += version;
    }
    caps.maxVSyncCount = 4;
    caps.usesOpenGLTextureCoords = true;

    const EngineString& renderer = caps.rendererString;
    gl.isPowerVR = std::strstr(renderer.c_str(), "PowerVR") != nullptr ? 1 : 0;
    gl.isMali = std::strstr(renderer.c_str(), "Mali") != nullptr ? 1 : 0;
    gl.applyClearWorkaround = (gl.isPowerVR || gl.isMali) ? 1 : 0;
    // No video-memory query here: the lower bound.
    caps.videoMemoryMB = 512.0f;

    LogPrintf("Renderer: %s\n", caps.rendererString.c_str());
    LogPrintf("Vendor:   %s\n", caps.vendorString.c_str());
    LogPrintf("Version:  %s\n", version);
    LogPrintf("GLES:     %d\n", gl.esMajorVersion);
    const EngineString extensions = GetExtensionsString();
    if (extensions.empty())
        LogPrintf("glGetString(GL_EXTENSIONS) - failure\n");
    else
        LogExtensionText(extensions);

    caps.hasMultiSample = (level >= 2) ? 1 : 0;
    gl.maxSamples = 1;
    if (caps.hasMultiSample)
    {
        gl.maxSamples = GetInteger(kGLMaxSamples);
        if (gl.maxSamples == 0)
        {
            caps.hasMultiSample = 0;
            gl.maxSamples = 1;
        }
    }
    caps.hasSRGBReadWrite = level != kGfxLevelES2 ? 1 : 0;
    caps.hasMipMaxLevel = level != kGfxLevelES2 ? 1 : 0;
    caps.npotSupport = 2;
    caps.renderTextureSupport = 2;
    caps.has3DTextures = level != kGfxLevelES2 ? 1 : 0;
    caps.maxTexUnits = std::min(GetInteger(kGLMaxCombinedTextureImageUnits), 32);
    caps.maxTextureSize = GetInteger(kGLMaxTextureSize);
    caps.maxCubeMapSize = GetInteger(kGLMaxCubeMapTextureSize);
    caps.maxRenderTextureSize = GetInteger(kGLMaxRenderbufferSize);
    caps.maxAnisoLevel = 1;
    if (!clamped && HasExtension("GL_EXT_texture_filter_anisotropic"))
        caps.maxAnisoLevel = std::max(GetInteger(kGLMaxTextureMaxAnisotropy), 1);
    caps.hasAnisoFilter = caps.maxAnisoLevel > 1 ? 1 : 0;

    if (level >= 2)
        gl.hasBlitFramebuffer = 1;
    else if (!clamped &&
             ((HasExtension("GL_NV_framebuffer_blit") && HasExtension("GL_NV_read_buffer")) ||
              HasExtension("GL_ARB_framebuffer_blit")))
        gl.hasBlitFramebuffer = 1;
    gl.hasMultisampleBlitScaled = (!clamped && HasExtension("GL_EXT_framebuffer_multisample_blit_scaled")) ? 1 : 0;
    gl.hasClearDepthf = (level <= 4 || level >= 8) ? 1 : 0;
    if (!gl.hasClearDepthf && !clamped && HasExtension("GL_ARB_ES2_compatibility"))
        gl.hasClearDepthf = 1;

    int32_t targets = GetInteger(kGLMaxColorAttachments);
    caps.maxMRTs = (level >= 2 && targets >= 1) ? std::min(targets, 8) : 1;
    if (caps.maxMRTs >= 4)
        caps.shaderCaps |= 0x10;
    if (caps.maxMRTs == 8)
        caps.shaderCaps |= 0x200000;
    caps.has32BitIndexBuffer = (level >= 2 || (!clamped && HasExtension("GL_OES_element_index_uint"))) ? 1 : 0;
    caps.hasBlendMinMax = (level != kGfxLevelES2 || HasExtension("GL_EXT_blend_minmax")) ? 1 : 0;
    caps.hasSeparateMRTBlend = level >= 7 ? 1 : 0;
    caps.hasTimerQuery = level >= 6 ? 1 : 0;
    caps.activeTier = desktop ? 2 : 1;
    caps.hasGPUSkinning = 0;
    caps.hasSharedDynamicBuffers = 1;
    for (uint32_t& mask : caps.vertexFormatDimensionMasks)
        mask = 0xF;
    gl.maxVertexAttribs = std::min(GetInteger(kGLMaxVertexAttribs), 15);
    gl.isESContextLevel = desktop ? 0 : 1;
    gl.desktopContext = (desktop || OptionGiven("force-desktop-glcontext")) ? 1 : 0;

    caps.glContextLevel = level;
    caps.glMajorVersion = gl.glMajorVersion;
    caps.glMinorVersion = gl.glMinorVersion;
    int32_t kinds = 0;
    auto addKind = [&](int32_t kind) {
        if (kinds < kMaxGLProgramTypes)
            caps.glProgramTypes[kinds++] = kind;
    };
    if (desktop)
    {
        addKind(6);
        if (level >= 8)
            addKind(7);
        if (level >= 10)
            addKind(8);
    }
    else if (level == kGfxLevelES2)
        addKind(5);
    else if (level >= 2)
    {
        addKind(4);
        if (level >= 3)
            addKind(3);
        if (level == 4)
            addKind(2);
    }
    caps.glProgramTypeCount = kinds;
}

void GLCallLayer::ResetContextState(ContextKey key)
{
    m_ContextKey = key;
    m_CacheValid = false;
    // A new context starts on its window's framebuffer with no test enabled.
    BindFramebuffer(kGLDrawFramebuffer, ContextLocalName{0, key});
    BindFramebuffer(kGLReadFramebuffer, ContextLocalName{0, key});
    Disable(kGLCapabilityScissorTest);
    // A context's first viewport is its window's size, set by GL itself.
    if (m_GL.glGetIntegerv != nullptr)
        m_GL.glGetIntegerv(kGLViewportQuery, m_Viewport);
    m_CacheValid = true;
}

void GLCallLayer::Enable(GLCapability capability)
{
    const uint32_t bit = 1u << capability;
    if (m_CacheValid && (m_EnabledCapabilities & bit) != 0)
        return;
    m_EnabledCapabilities |= bit;
    if (m_GL.glEnable != nullptr)
        m_GL.glEnable(kGLCapabilityEnums[capability]);
}

void GLCallLayer::Disable(GLCapability capability)
{
    const uint32_t bit = 1u << capability;
    if (m_CacheValid && (m_EnabledCapabilities & bit) == 0)
        return;
    m_EnabledCapabilities &= ~bit;
    if (m_GL.glDisable != nullptr)
        m_GL.glDisable(kGLCapabilityEnums[capability]);
}

void GLCallLayer::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const int32_t wanted[4] = {x, y, width, height};
    if (m_CacheValid && std::equal(wanted, wanted + 4, m_Viewport))
        return;
    std::copy(wanted, wanted + 4, m_Viewport);
    if (m_GL.glViewport != nullptr)
        m_GL.glViewport(x, y, width, height);
}

void GLCallLayer::SetScissor(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const int32_t wanted[4] = {x, y, width, height};
    if (m_CacheValid && std::equal(wanted, wanted + 4, m_Scissor))
        return;
    std::copy(wanted, wanted + 4, m_Scissor);
    if (m_GL.glScissor != nullptr)
        m_GL.glScissor(x, y, width, height);
}

void GLCallLayer::Clear(uint32_t flags, const float color[4], bool alphaOnly, int32_t stencil, float depth)
{
    if (flags == 0 || m_GL.glClear == nullptr)
        return;
    if (alphaOnly && m_GL.glColorMask != nullptr)
        m_GL.glColorMask(0, 0, 0, 1);
    if ((flags & kGLColorBufferBit) != 0 && m_GL.glClearColor != nullptr)
        m_GL.glClearColor(color[0], color[1], color[2], color[3]);
    if ((flags & kGLDepthBufferBit) != 0)
    {
        if (GetGLCaps().hasClearDepthf && m_GL.glClearDepthf != nullptr)
            m_GL.glClearDepthf(depth);
        else if (m_GL.glClearDepth != nullptr)
            m_GL.glClearDepth(static_cast<double>(depth));
    }
    if ((flags & kGLStencilBufferBit) != 0 && m_GL.glClearStencil != nullptr)
        m_GL.glClearStencil(stencil);
    m_GL.glClear(flags);
    if (alphaOnly && m_GL.glColorMask != nullptr)
        m_GL.glColorMask(1, 1, 1, 1);
}

void GLCallLayer::Submit(int32_t kind)
{
    if (kind == 0 && m_GL.glFlush != nullptr)
        m_GL.glFlush();
    else if (kind == 1 && m_GL.glFinish != nullptr)
        m_GL.glFinish();
}

uint32_t GLCallLayer::GLNameFor(ContextLocalName framebuffer) const
{
    if (framebuffer.name == 0)
        return 0;
    // A name from another context must not reach an object of this one.
    return framebuffer.key == m_ContextKey ? framebuffer.name : 0xFFFFFFFFu;
}

bool GLCallLayer::SameBinding(ContextLocalName a, ContextLocalName b) const
{
    return (a.name == 0 && b.name == 0) || (a.name == b.name && a.key == b.key);
}

void GLCallLayer::BindFramebuffer(int32_t kind, ContextLocalName framebuffer)
{
    ContextLocalName& cached = kind == kGLDrawFramebuffer ? m_DrawFramebuffer : m_ReadFramebuffer;
    if (m_CacheValid && SameBinding(cached, framebuffer))
        return;
    cached = framebuffer;
    if (m_GL.glBindFramebuffer != nullptr)
        m_GL.glBindFramebuffer(kind == kGLDrawFramebuffer ? kGLDrawFramebufferTarget : kGLReadFramebufferTarget,
                               GLNameFor(framebuffer));
}

ContextLocalName GLCallLayer::GetFramebufferBinding(int32_t kind) const
{
    return kind == kGLDrawFramebuffer ? m_DrawFramebuffer : m_ReadFramebuffer;
}

void GLCallLayer::BlitFramebuffer(ContextLocalName source, int32_t readCode, ContextLocalName destination,
                                  ContextLocalName temporary, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                  int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t maskKind)
{
    if (m_GL.glBlitFramebuffer == nullptr)
        return;
    static constexpr uint32_t kMasks[] = {kGLColorBufferBit, kGLDepthBufferBit, kGLStencilBufferBit,
                                          kGLColorBufferBit | kGLDepthBufferBit};
    const uint32_t mask = kMasks[(maskKind >= 0 && maskKind <= 3) ? maskKind : 0];
    const ContextLocalName savedDraw = m_DrawFramebuffer;
    const ContextLocalName savedRead = m_ReadFramebuffer;

    BindFramebuffer(kGLDrawFramebuffer, source);
    const int32_t samples = GetInteger(kGLSamples);
    const bool scaled = sw != dw || sh != dh;
    const unsigned int filter =
        scaled ? (samples > 0 ? kGLScaledResolveNicest : kGLLinear) : kGLNearest;
    const bool twoPasses = scaled && samples > 0 && !GetGLCaps().hasMultisampleBlitScaled;

    const bool setsReadBuffer = readCode != 1 && m_GL.glReadBuffer != nullptr;
    const int32_t savedReadBuffer = setsReadBuffer ? GetInteger(kGLReadBufferQuery) : 0;
    BindFramebuffer(kGLReadFramebuffer, source);
    if (setsReadBuffer)
    {
        unsigned int buffer = kGLNone;
        if (source.name == 0 || readCode == 2)
            buffer = kGLBack;
        else if (readCode >= 3 && readCode <= 10)
            buffer = kGLColorAttachment0 + static_cast<unsigned>(readCode - 3);
        m_GL.glReadBuffer(buffer);
    }
    if (!twoPasses)
    {
        BindFramebuffer(kGLDrawFramebuffer, destination);
        m_GL.glBlitFramebuffer(sx, sy, sx + sw, sy + sh, dx, dy, dx + dw, dy + dh, mask, filter);
    }
    else
    {
        BindFramebuffer(kGLDrawFramebuffer, temporary);
        m_GL.glBlitFramebuffer(sx, sy, sx + sw, sy + sh, sx, sy, sx + sw, sy + sh, mask, kGLNearest);
        BindFramebuffer(kGLReadFramebuffer, temporary);
        BindFramebuffer(kGLDrawFramebuffer, destination);
        m_GL.glBlitFramebuffer(sx, sy, sx + sw, sy + sh, dx, dy, dx + dw, dy + dh, mask, kGLLinear);
    }
    BindFramebuffer(kGLReadFramebuffer, savedRead);
    if (setsReadBuffer)
        m_GL.glReadBuffer(static_cast<unsigned int>(savedReadBuffer));
    BindFramebuffer(kGLDrawFramebuffer, savedDraw);
}

bool GLCallLayer::ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba)
{
    if (m_GL.glReadPixels == nullptr || rgba == nullptr || width <= 0 || height <= 0)
        return false;
    if (m_GL.glPixelStorei != nullptr)
        m_GL.glPixelStorei(kGLPackAlignment, 1);
    m_GL.glReadPixels(x, y, width, height, kGLRGBA, kGLUnsignedByte, rgba);
    return true;
}

int32_t GLCallLayer::CheckErrors(const char* prefix, const char* file, int32_t line)
{
    if (m_GL.glGetError == nullptr)
        return 0;
    int32_t reported = 0;
    for (; reported < 11; ++reported)
    {
        const unsigned int error = m_GL.glGetError();
        if (error == kGLNoError)
            break;
        const EngineString message = PrintfToString("%s: %s", prefix, GLErrorName(error));
        LogMessage(message.c_str(), 0, file, line, kLogModeAssert, 0, 0, 0);
    }
    return reported;
}
