#include "Platform/Linux/MasterGLContext.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "Runtime/Logging/LogMessage.h"

namespace
{
struct ContextVersion
{
    int major;
    int minor;
    bool embedded;
};

constexpr ContextVersion kLevels[] = {
    {0, 0, false}, {2, 0, true},  {3, 0, true},  {3, 1, true},  {3, 1, true},  {3, 2, false}, {3, 3, false},
    {4, 0, false}, {4, 1, false}, {4, 2, false}, {4, 3, false}, {4, 4, false}, {4, 5, false},
};
constexpr int32_t kLevelCount = static_cast<int32_t>(sizeof(kLevels) / sizeof(kLevels[0]));

// Main thread only, like the window.
SDL_GLContext gMasterContext = nullptr;
int32_t gMasterLevel = 0;

// The highest level of the family whose version the context reaches.
int32_t LevelOf(int major, int minor, bool embedded)
{
    int32_t found = 0;
    for (int32_t level = 1; level < kLevelCount; ++level)
    {
        const ContextVersion& version = kLevels[level];
        if (version.embedded != embedded)
            continue;
        if (version.major < major || (version.major == major && version.minor <= minor))
            found = level;
    }
    return found;
}
} // namespace

bool CreateMasterGLContext(int32_t level, SDL_Window* window)
{
    if (window == nullptr || level <= 0 || level >= kLevelCount)
        return false;
    const ContextVersion& version = kLevels[level];
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        version.embedded ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, version.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, version.minor);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr)
        return false;
    int major = 0;
    int minor = 0;
    int profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    DestroyMasterGLContext();
    gMasterContext = context;
    gMasterLevel = LevelOf(major, minor, profile == SDL_GL_CONTEXT_PROFILE_ES);
    return true;
}

bool HasMasterGLContext()
{
    return gMasterContext != nullptr;
}

int32_t GetMasterGLContextLevel()
{
    return gMasterLevel;
}

void DestroyMasterGLContext()
{
    if (gMasterContext != nullptr)
        SDL_GL_DeleteContext(gMasterContext);
    gMasterContext = nullptr;
    gMasterLevel = 0;
}

void SetGLContextVersion(int32_t level)
{
    constexpr int32_t kFirstCoreLevel = 5;
    const ContextVersion& version = level >= kFirstCoreLevel && level < kLevelCount ? kLevels[level] : kLevels[kLevelCount - 1];
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, version.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, version.minor);
}

bool ActivateMasterGLContext(SDL_Window* window)
{
    if (gMasterContext == nullptr || window == nullptr || SDL_GL_MakeCurrent(window, gMasterContext) != 0)
    {
        LogPrintf("GLContext: failed to activate %p\n", static_cast<void*>(gMasterContext));
        return false;
    }
    return true;
}

void SetGLContextVSync(int32_t count, int32_t deviceMaximum)
{
    if (gMasterContext != nullptr)
        SDL_GL_SetSwapInterval(std::clamp(count, 0, std::max(deviceMaximum, 0)));
}
