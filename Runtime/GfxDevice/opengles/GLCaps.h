#pragma once
// The OpenGL device's own capabilities, filled once from the context when
// the device starts and read-only afterwards.
#include <cstdint>

// 0 none, 1 ES 2.0, 2 ES 3.0, 3 ES 3.1, 4 ES 3.1 with the Android extension
// pack, 5 to 12 core 3.2, 3.3, 4.0, 4.1, 4.2, 4.3, 4.4, 4.5.
enum GfxDeviceLevelGL : int32_t
{
    kGfxLevelNone = 0,
    kGfxLevelES2 = 1,
    kGfxLevelES3 = 2,
    kGfxLevelES31 = 3,
    kGfxLevelES31AEP = 4,
    kGfxLevelCore32 = 5,
    kGfxLevelCore45 = 12,
};

struct GLLevelInfo
{
    int32_t major;
    int32_t minor;
    uint32_t shaderFeatureMask;
};

// The entry of level 1 to 12; zeros otherwise.
GLLevelInfo GetGLLevelInfo(int32_t level);
// " <OpenGL 4.5>" and the like, " (no extensions)" inside under "force-clamped".
const char* GetGLLevelName(int32_t level);
inline bool IsGLESLevel(int32_t level)
{
    return level >= 1 && level <= 4;
}
inline bool IsGLDesktopLevel(int32_t level)
{
    return level >= 5 && level <= 12;
}
// The level that a context of (major, minor) allows for the requested one.
int32_t ClampGLLevelToContext(int32_t requested, int32_t major, int32_t minor);

struct GLCaps
{
    int32_t level;
    uint8_t clamped;
    int32_t maxSamples;
    int32_t maxVertexAttribs;
    int32_t esMajorVersion;
    int32_t glMajorVersion;
    int32_t glMinorVersion;
    uint8_t isPowerVR;
    uint8_t isMali;
    uint8_t applyClearWorkaround;
    uint8_t hasBlitFramebuffer;
    uint8_t hasMultisampleBlitScaled;
    uint8_t hasClearDepthf;
    uint8_t isESContextLevel;
    uint8_t desktopContext;
};

// Every field zero.
void ClearGLCaps(GLCaps* caps);
// The device's record; zero until a device started.
GLCaps& GetGLCaps();
