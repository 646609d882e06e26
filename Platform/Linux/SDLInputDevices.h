#pragma once
// The SDL keyboard and mouse as devices of the native input system, each
// described by a compact JSON descriptor, and the mouse events forwarded to
// it. Active only when the player settings turn the native back ends on.
// Main thread only.
#include <cstdint>

#include "Runtime/Core/EngineString.h"

struct SDLEventRecord;

// The six members every descriptor starts with, in their order, as strings;
// the caller appends its own members and the closing brace.
void BeginInputDeviceDescriptor(EngineString& out, const char* interfaceName, const char* type, const char* product,
                                const char* manufacturer, const char* serial, const char* version);
EngineString SDLKeyboardDescriptor();
EngineString SDLMouseDescriptor();

// 0 until the device is reported.
int32_t GetSDLKeyboardDeviceId();
int32_t GetSDLMouseDeviceId();
void ReportSDLMouseDevice();
// Builds the scan-code map first.
void ReportSDLKeyboardDevice();

// Button and click events, pointer motion, and one control per wheel axis.
void ForwardMouseButtonToNativeInput(const SDLEventRecord& event);
void ForwardMouseMotionToNativeInput(const SDLEventRecord& event);
void ForwardMouseWheelToNativeInput(const SDLEventRecord& event);
