#include "Platform/Linux/Displays.h"

#include <cstring>

#include "Platform/Linux/GraphicsContextHold.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/Mono/CoreInvokers.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/MonoManager/ManagedLookup.h"

namespace
{
struct DisplayTable
{
    DisplayInfo displays[kMaximumDisplays];
    int32_t count = 0;
};

// Filled on the main thread before any other thread reads it.
DisplayTable gDisplayTable;

const DisplaySource kSDLDisplaySource = [] {
    DisplaySource source;
    source.count = &GetDisplayCountSDL;
    source.desktopMode = &GetDesktopDisplayMode;
    source.bounds = &GetDisplayBoundsSDL;
    source.name = &GetDisplayNameSDL;
    source.origin = &GetDisplayOrigin;
    return source;
}();

DisplaySource gDisplaySource = kSDLDisplaySource;

// Scripts pass any index: only 0 to count - 1 name a record.
bool IsRecordedIndex(int32_t index)
{
    return index >= 0 && index < gDisplayTable.count;
}
} // namespace

const DisplaySource& GetSDLDisplaySource()
{
    return kSDLDisplaySource;
}

const DisplaySource& GetDisplaySource()
{
    return gDisplaySource;
}

void SetDisplaySource(const DisplaySource& source)
{
    gDisplaySource = source;
}

bool EnumerateDisplays()
{
    if (GetForcedGfxRenderer() == kGfxRendererNull)
        return false;
    int32_t count = gDisplaySource.count != nullptr ? gDisplaySource.count() : 0;
    if (count < 0)
        count = 0;
    if (count > kMaximumDisplays)
        count = kMaximumDisplays;
    for (int32_t i = 0; i < count; ++i)
    {
        DisplayInfo& display = gDisplayTable.displays[i];
        int32_t modeWidth = 0;
        int32_t modeHeight = 0;
        int32_t refreshRate = 0;
        if (gDisplaySource.desktopMode != nullptr)
            gDisplaySource.desktopMode(i, modeWidth, modeHeight, refreshRate);
        display.refreshRate = refreshRate;
        DisplayBounds bounds;
        if (gDisplaySource.bounds != nullptr)
            gDisplaySource.bounds(i, bounds);
        display.index = i;
        display.deviceIndex = i;
        display.systemWidth = display.renderingWidth = bounds.width;
        display.systemHeight = display.renderingHeight = bounds.height;
        display.originX = display.renderingX = bounds.x;
        display.originY = display.renderingY = bounds.y;
        display.connected = true;
        display.primary = i == 0;
        const char* name = gDisplaySource.name != nullptr ? gDisplaySource.name(i) : nullptr;
        std::memset(display.name, 0, sizeof(display.name));
        if (name != nullptr)
            std::strncpy(display.name, name, sizeof(display.name) - 1);
    }
    gDisplayTable.count = count;
    gDisplayTable.displays[0].connected = true;
    gDisplayTable.displays[0].active = true;
    return true;
}

void ClearDisplayTable()
{
    gDisplayTable = DisplayTable();
}

int32_t GetDisplayCount()
{
    return gDisplayTable.count;
}

DisplayInfo* GetDisplayInfo(int32_t index)
{
    return IsRecordedIndex(index) ? &gDisplayTable.displays[index] : nullptr;
}

bool IsDisplayActive(int32_t index)
{
    if (index == 0)
        return true;
    return IsRecordedIndex(index) && gDisplayTable.displays[index].active;
}

void GetDisplaySystemSize(int32_t index, int32_t& width, int32_t& height)
{
    if (!IsRecordedIndex(index))
        return;
    width = gDisplayTable.displays[index].systemWidth;
    height = gDisplayTable.displays[index].systemHeight;
}

void GetDisplayRenderingSize(int32_t index, int32_t& width, int32_t& height)
{
    if (!IsRecordedIndex(index))
        return;
    if (index == 0)
    {
        if (const ScreenManagerLinux* screen = GetScreenManagerPtr())
        {
            width = screen->GetWidth();
            height = screen->GetHeight();
        }
        return;
    }
    width = gDisplayTable.displays[index].renderingWidth;
    height = gDisplayTable.displays[index].renderingHeight;
}

bool ActivateDisplay(int32_t index)
{
    if (!IsRecordedIndex(index) || !gDisplayTable.displays[index].connected)
        return false;
    ScreenManagerLinux* screen = GetScreenManagerPtr();
    const bool activated = screen != nullptr && screen->ActivateDisplays();
    if (index == 0 || !activated)
        return activated;
    GraphicsContextHold hold;
    DisplayInfo& display = gDisplayTable.displays[index];
    GfxDevice* device = GetGfxDeviceForThread();
    display.active = device != nullptr && device->ActivateDisplay(display.deviceIndex);
    return true;
}

bool SetDisplayParams(int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

int32_t RelativeMouseAt(float, float, int32_t& relativeX, int32_t& relativeY)
{
    relativeX = 0;
    relativeY = 0;
    return 0;
}

int32_t GetMainDisplayIndex()
{
    return 0;
}

void PublishDisplayList()
{
    const int32_t count = gDisplayTable.count;
    ManagedArrayRef list = NewManagedArray(GetStandardManagedClasses().intPtrClass, sizeof(void*), count);
    if (list == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const intptr_t value = i;
        std::memcpy(ManagedArrayElementAddress(list, i, sizeof(void*)), &value, sizeof(value));
    }
    CoreInvoker::DisplayRecreateDisplayList(reinterpret_cast<ManagedObjectRef>(list));
}
