#include "Platform/Linux/GLContext.h"

#include <algorithm>
#include <new>

#include "Platform/Linux/GraphicsContextHold.h"
#include "Platform/Linux/SDLWindowCalls.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLVersionTable.h"
#include "Runtime/GfxDevice/opengles/GLWindowOperations.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/MainThreadID.h"

namespace
{
// Main thread, under the graphics context hold.
GLContext* gMasterContext = nullptr;
GLContext* gCurrentContext = nullptr;
int32_t gMasterGLVersion = 0;

int32_t FindCoreVersionIndex(int major, int minor)
{
    return FindGLVersionIndex(major, minor, false);
}

void SetCoreVersionAttributes(int32_t index)
{
    const GLVersionNumbers version = GetGLVersionNumbers(index);
    SetGLCoreProfileAttributes(version.major, version.minor);
}

bool IsOpenGLRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

void NotifyDeviceOfContext(GLContext* context)
{
    GfxDevice* device = IsMainThread() ? GetGfxDeviceForThread() : GetRealGfxDevice();
    if (device != nullptr && IsOpenGLRenderer(device->GetRenderer()))
        device->OnContextChanged(context);
}

int32_t DeviceMaximumVSyncCount()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr ? caps->maxVSyncCount : 0;
}

void FreeContextRecord(GLContext* context)
{
    context->~GLContext();
    FreeMemory(context, kMemGfxDevice);
}

void MakeMasterContext(SDL_Window* window)
{
    GraphicsContextHold hold;
    GLContext* context = CreateGLContext(window);
    if (context == nullptr)
        return;
    gMasterContext = context;
    gMasterGLVersion = GetGLContextVersionIndex();
}
} // namespace

bool GLContext::MakeCurrent()
{
    if (!MakeSDLGLContextCurrent(window, handle))
    {
        LogPrintf("GLContext: failed to activate %p\n", handle);
        return false;
    }
    return true;
}

bool GLContext::Activate(bool skipDeviceNotify)
{
    GraphicsContextHold hold(IsMainThread());
    bool activated = true;
    if (!MakeSDLGLContextCurrent(window, handle))
    {
        LogPrintf("GLContext: failed to activate %p\n", handle);
        activated = false;
    }
    if (!skipDeviceNotify)
        NotifyDeviceOfContext(this);
    return activated;
}

void SetGLContextVersion(int32_t versionIndex)
{
    const bool core = versionIndex >= kFirstCoreGLVersion && versionIndex <= kHighestGLVersion;
    SetCoreVersionAttributes(core ? versionIndex : kHighestGLVersion);
}

int32_t GetGLContextVersionIndex()
{
    const GLContextAttributes attributes = GetGLContextAttributes();
    return FindGLVersionIndex(attributes.major, attributes.minor, attributes.embedded);
}

void* CreateSDLGLContext(SDL_Window* window)
{
    void* remembered = GetSDLCurrentGLContext();
    for (;;)
    {
        void* context = CreateSDLGLContextHandle(window);
        if (context != nullptr)
        {
            LogPrintf("New context %p created with attributes:\n", context);
            MakeSDLGLContextCurrent(window, remembered);
            return context;
        }
        const GLContextAttributes attributes = GetGLContextAttributes();
        const int32_t failed = FindCoreVersionIndex(attributes.major, attributes.minor);
        if (failed == kFirstCoreGLVersion)
        {
            LogPrintf("Unable to find a supported OpenGL core profile\n");
            return nullptr;
        }
        SetCoreVersionAttributes(failed == 0 ? kHighestGLVersion : failed - 1);
    }
}

GLContext* CreateGLContext(SDL_Window* window)
{
    void* memory = AllocateMemory(sizeof(GLContext), alignof(GLContext), kMemGfxDevice);
    if (memory == nullptr)
        return nullptr;
    GLContext* context = new (memory) GLContext();
    {
        GraphicsContextHold hold;
        context->handle = CreateSDLGLContext(window);
    }
    if (context->handle == nullptr)
    {
        FreeContextRecord(context);
        return nullptr;
    }
    context->window = window;
    SDL_Window* noted = GetSDLCurrentGLWindow();
    void* notedContext = GetSDLCurrentGLContext();
    if (IsGfxDeviceCreated())
    {
        FinishGLWork();
        ClearGLFramebuffer(0.0f, 0.0f, 0.0f, 1.0f);
    }
    MakeSDLGLContextCurrent(noted, notedContext);
    return context;
}

void CreateMasterGLContext(int32_t versionIndex, SDL_Window* window)
{
    (void)versionIndex;
    MakeMasterContext(window);
}

GLContext* GetMasterGLContext()
{
    if (gMasterContext == nullptr)
    {
        const ScreenManagerLinux* screen = GetScreenManagerPtr();
        if (screen != nullptr && screen->GetWindow() != nullptr)
            MakeMasterContext(screen->GetWindow());
    }
    return gMasterContext;
}

bool HasMasterGLContext()
{
    return gMasterContext != nullptr;
}

GLContext* GetCurrentGLContext()
{
    return gCurrentContext;
}

void SetCurrentGLContext(GLContext* context)
{
    gCurrentContext = context;
}

int32_t GetMasterGLVersion()
{
    return gMasterGLVersion;
}

void SetMasterGLVersion(int32_t versionIndex)
{
    gMasterGLVersion = versionIndex;
}

void DeleteGLContext(GLContext*& context)
{
    GLContext* master = GetMasterGLContext();
    if (context != nullptr && context == master)
    {
        LogMessage("GetMasterGraphicsContext() == contextHandle", 0, __FILE__, __LINE__,
                   kLogModeError | kLogModeAssert, 0, 0, 0);
        return;
    }
    if (context == nullptr)
        return;
    GraphicsContextHold hold;
    if (context == gCurrentContext)
        gCurrentContext = master;
    if (GetSDLCurrentGLContext() == context->handle)
    {
        // The master (or nothing) takes over the thread before the context goes.
        if (master != nullptr)
            MakeSDLGLContextCurrent(master->window, master->handle);
        else
            MakeSDLGLContextCurrent(nullptr, nullptr);
    }
    DeleteSDLGLContext(context->handle);
    FreeContextRecord(context);
    context = nullptr;
}

void DestroyMasterGLContext()
{
    if (gMasterContext == nullptr)
        return;
    GraphicsContextHold hold;
    MakeSDLGLContextCurrent(nullptr, nullptr);
    DeleteSDLGLContext(gMasterContext->handle);
    if (gCurrentContext == gMasterContext)
        gCurrentContext = nullptr;
    FreeContextRecord(gMasterContext);
    gMasterContext = nullptr;
}

void SetMasterGLContextWindow(SDL_Window* window)
{
    if (gMasterContext != nullptr)
        gMasterContext->window = window;
}

bool ActivateCurrentGLContext()
{
    if (gCurrentContext == nullptr)
        return false;
    return gCurrentContext->Activate(false);
}

bool AcquireGLContextOnThisThread()
{
    if (gCurrentContext == nullptr || gCurrentContext->handle == nullptr)
        return false;
    return gCurrentContext->MakeCurrent();
}

void ReleaseGLContextOnThisThread()
{
    if (GetGfxThreadingMode() != kGfxThreadingModeDirect)
        MakeSDLGLContextCurrent(nullptr, nullptr);
}

bool QueryGLContextLost(bool& lost)
{
    lost = false;
    return true;
}

void SetSwapIntervalForContext(GLContext* context, int32_t vSyncCount)
{
    if (context == nullptr)
        return;
    GraphicsContextHold hold;
    SetSwapInterval(std::min(vSyncCount, DeviceMaximumVSyncCount()));
}

void PresentGLContext(GLContext* context)
{
    GraphicsContextHold hold;
    if (context == nullptr)
        return;
    if (ScreenManagerLinux* screen = GetScreenManagerPtr())
        screen->BlitDownscaledViewport();
    SwapSDLWindow(context->window);
    NoteGLSwap();
}

void PresentCurrentGLContext()
{
    PresentGLContext(gCurrentContext);
}
