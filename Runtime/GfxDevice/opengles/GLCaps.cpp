#include "Runtime/GfxDevice/opengles/GLCaps.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"

namespace
{
constexpr GLLevelInfo kGLLevels[] = {
    {2, 0, 0xE3},     {3, 0, 0xFF7},    {3, 1, 0xCFF7},   {3, 1, 0xCFF7},   {3, 2, 0x201FFF}, {3, 3, 0x201FFF},
    {4, 0, 0x201FFF}, {4, 1, 0x233FFF}, {4, 2, 0x233FFF}, {4, 3, 0x23FFFF}, {4, 4, 0x23FFFF}, {4, 5, 0x23FFFF},
};

struct GLLevelNames
{
    const char* name;
    const char* clampedName;
};

constexpr GLLevelNames kGLLevelNames[] = {
    {" <OpenGL>", " <OpenGL>"},
    {" <OpenGL ES 2.0>", " <OpenGL ES 2.0 (no extensions)>"},
    {" <OpenGL ES 3.0>", " <OpenGL ES 3.0 (no extensions)>"},
    {" <OpenGL ES 3.1>", " <OpenGL ES 3.1 (no extensions)>"},
    {" <OpenGL ES 3.1 AEP>", " <OpenGL ES 3.1 AEP (no extensions)>"},
    {" <OpenGL 3.2>", " <OpenGL 3.2 (no extensions)>"},
    {" <OpenGL 3.3>", " <OpenGL 3.3 (no extensions)>"},
    {" <OpenGL 4.0>", " <OpenGL 4.0 (no extensions)>"},
    {" <OpenGL 4.1>", " <OpenGL 4.1 (no extensions)>"},
    {" <OpenGL 4.2>", " <OpenGL 4.2 (no extensions)>"},
    {" <OpenGL 4.3>", " <OpenGL 4.3 (no extensions)>"},
    {" <OpenGL 4.4>", " <OpenGL 4.4 (no extensions)>"},
    {" <OpenGL 4.5>", " <OpenGL 4.5 (no extensions)>"},
};

// Written by the device's start-up on its thread before anything reads it.
GLCaps gGLCaps{};
} // namespace

GLLevelInfo GetGLLevelInfo(int32_t level)
{
    if (level < 1 || level > 12)
        return GLLevelInfo{0, 0, 0};
    return kGLLevels[level - 1];
}

const char* GetGLLevelName(int32_t level)
{
    // Outside the table the level is named as level 0, the unnamed one.
    const GLLevelNames& names = kGLLevelNames[(level >= 0 && level <= 12) ? level : 0];
    return HasCommandLineOption(EngineString("force-clamped")) ? names.clampedName : names.name;
}

int32_t ClampGLLevelToContext(int32_t requested, int32_t major, int32_t minor)
{
    int32_t cap = requested;
    if (requested <= 4)
    {
        if (major == 2)
            cap = 1;
        else if (major == 3 && minor == 0)
            cap = 2;
        return std::min(requested, cap);
    }
    if (major == 3 && minor <= 2)
        return 5;
    if (major == 3)
        cap = 6;
    else if (major == 4)
        cap = minor + 7;
    else
        cap = 12;
    return std::min(requested, cap);
}

void ClearGLCaps(GLCaps* caps)
{
    std::memset(caps, 0, sizeof(GLCaps));
}

GLCaps& GetGLCaps()
{
    return gGLCaps;
}
