#pragma once
// The table of the monitors SDL reports, for cameras that target another
// display, the scripting class of displays, the start-up dialog's monitor
// list and the windows of additional displays. Filled once at the engine's
// start; display 0 is always the main window's.
#include <cstdint>

#include "Platform/Linux/SDLWindowCalls.h"

struct DisplayInfo
{
    uint64_t reserved = 0;
    int32_t index = 0;
    // The number passed to the graphics device.
    int32_t deviceIndex = 0;
    int32_t systemWidth = 0;
    int32_t systemHeight = 0;
    int32_t renderingWidth = 0;
    int32_t renderingHeight = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t renderingX = 0;
    int32_t renderingY = 0;
    int32_t refreshRate = 0;
    char name[32] = {};
    bool connected = false;
    bool active = false;
    bool primary = false;
};

inline constexpr int32_t kMaximumDisplays = 8;

// Where the monitors come from: SDL unless replaced (monitor layouts a
// virtual X server cannot show).
struct DisplaySource
{
    int32_t (*count)() = nullptr;
    bool (*desktopMode)(int32_t display, int32_t& width, int32_t& height, int32_t& refreshRate) = nullptr;
    bool (*bounds)(int32_t display, DisplayBounds& bounds) = nullptr;
    const char* (*name)(int32_t display) = nullptr;
    bool (*origin)(int32_t display, int32_t& x, int32_t& y) = nullptr;
};
const DisplaySource& GetSDLDisplaySource();
// The screen manager reads the desktop mode and display origins here too.
const DisplaySource& GetDisplaySource();
void SetDisplaySource(const DisplaySource& source);

// False, doing nothing, when the null device is forced.
bool EnumerateDisplays();
// Back to the zeroed table (the engine's shutdown and tests).
void ClearDisplayTable();
int32_t GetDisplayCount();
// Null for an index outside the table.
DisplayInfo* GetDisplayInfo(int32_t index);
bool IsDisplayActive(int32_t index);
// Outputs untouched for an index outside the table.
void GetDisplaySystemSize(int32_t index, int32_t& width, int32_t& height);
void GetDisplayRenderingSize(int32_t index, int32_t& width, int32_t& height);
bool ActivateDisplay(int32_t index);
// Changes nothing.
bool SetDisplayParams(int32_t index, int32_t width, int32_t height, int32_t x, int32_t y);
// Mouse positions are not mapped between displays here: (0, 0) on display 0.
int32_t RelativeMouseAt(float x, float y, int32_t& relativeX, int32_t& relativeY);
int32_t GetMainDisplayIndex();
// The scripting layer's display list: IntPtr 0 to count - 1.
void PublishDisplayList();
