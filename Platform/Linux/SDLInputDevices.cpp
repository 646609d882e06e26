#include "Platform/Linux/SDLInputDevices.h"

#include <cstdio>

#include "Platform/Linux/Input/NativeInputSystem.h"
#include "Platform/Linux/SDLEventCalls.h"
#include "Platform/Linux/SDLKeyCodeMaps.h"
#include "Platform/Linux/ScreenManager.h"

namespace
{
// Main thread only, like the event pump that reads them.
int32_t g_KeyboardDeviceId = 0;
int32_t g_MouseDeviceId = 0;

constexpr int32_t kMouseHorizontalWheelControl = 3;
constexpr int32_t kMouseVerticalWheelControl = 4;

void AppendJSONString(EngineString& out, const char* text)
{
    out.push_back('"');
    for (const char* c = text; *c != '\0'; ++c)
    {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\')
        {
            out.push_back('\\');
            out.push_back(static_cast<char>(byte));
        }
        else if (byte < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out.append(escaped);
        }
        else
            out.push_back(static_cast<char>(byte));
    }
    out.push_back('"');
}

void AppendMember(EngineString& out, const char* name, const char* value, bool first)
{
    if (!first)
        out.push_back(',');
    AppendJSONString(out, name);
    out.push_back(':');
    AppendJSONString(out, value);
}

// SDL's left, middle and right (1, 2, 3) are controls 0, 2 and 1; the
// extra buttons follow the wheel controls.
int32_t MouseButtonControl(uint8_t sdlButton)
{
    switch (sdlButton)
    {
    case kSDLMouseButtonLeft:
        return 0;
    case kSDLMouseButtonRight:
        return 1;
    case kSDLMouseButtonMiddle:
        return 2;
    default:
        return sdlButton + 2;
    }
}

void QueueWheelControl(int32_t control, int32_t amount, double time)
{
    if (amount != 0)
        QueueNativeControlEvent(kNativeEventControl, g_MouseDeviceId, time, control, amount,
                                static_cast<double>(amount));
}
} // namespace

void BeginInputDeviceDescriptor(EngineString& out, const char* interfaceName, const char* type, const char* product,
                                const char* manufacturer, const char* serial, const char* version)
{
    out.push_back('{');
    AppendMember(out, "interface", interfaceName, true);
    AppendMember(out, "type", type, false);
    AppendMember(out, "product", product, false);
    AppendMember(out, "manufacturer", manufacturer, false);
    AppendMember(out, "serial", serial, false);
    AppendMember(out, "version", version, false);
}

EngineString SDLKeyboardDescriptor()
{
    EngineString out(kMemInput);
    BeginInputDeviceDescriptor(out, "SDL", "Keyboard", "", "", "", "");
    out.push_back('}');
    return out;
}

EngineString SDLMouseDescriptor()
{
    EngineString out(kMemInput);
    BeginInputDeviceDescriptor(out, "SDL", "Mouse", "", "", "", "");
    // In pieces that fit the inline text: g++ 12 at -O3 otherwise warns of an
    // overrun on the inline path a longer piece never takes.
    out.append(",\"numButtons\":255,");
    out.append("\"hasVerticalScrollWheel\":true,");
    out.append("\"hasHorizontalScrollWheel\":true}");
    return out;
}

int32_t GetSDLKeyboardDeviceId()
{
    return g_KeyboardDeviceId;
}

int32_t GetSDLMouseDeviceId()
{
    return g_MouseDeviceId;
}

void ReportSDLMouseDevice()
{
    g_MouseDeviceId = ReportNativeInputDevice(SDLMouseDescriptor(), nullptr);
}

void ReportSDLKeyboardDevice()
{
    BuildScanCodeKeyMap();
    g_KeyboardDeviceId = ReportNativeInputDevice(SDLKeyboardDescriptor(), nullptr);
}

void ForwardMouseButtonToNativeInput(const SDLEventRecord& event)
{
    const bool pressed = GetSDLEventType(event) == kSDLEventMouseButtonDown;
    const int32_t control = MouseButtonControl(GetSDLMouseButton(event));
    const double time = SDLTimeStampToSeconds(GetSDLEventTimestamp(event));
    const uint8_t clicks = GetSDLMouseClicks(event);
    if (clicks < 2)
        QueueNativeControlEvent(kNativeEventControl, g_MouseDeviceId, time, control, pressed ? 1 : 0,
                                pressed ? 1.0 : 0.0);
    else
        QueueNativeClickEvent(kNativeEventClick, g_MouseDeviceId, time, pressed, control, clicks);
}

void ForwardMouseMotionToNativeInput(const SDLEventRecord& event)
{
    Vector2f position(static_cast<float>(GetSDLMouseMotionX(event)), static_cast<float>(GetSDLMouseMotionY(event)));
    float renderHeight = 0.0f;
    int32_t displayIndex = -1;
    if (const ScreenManagerLinux* screen = GetScreenManagerPtr())
    {
        position = screen->WindowToRenderPosition(position);
        renderHeight = static_cast<float>(screen->GetHeight());
        displayIndex = screen->GetDisplayIndex();
    }
    QueueNativePointerEvent(kNativeEventPointer, g_MouseDeviceId, SDLTimeStampToSeconds(GetSDLEventTimestamp(event)),
                            position.x, renderHeight - position.y, static_cast<float>(GetSDLMouseMotionXRel(event)),
                            static_cast<float>(GetSDLMouseMotionYRel(event)), displayIndex);
}

void ForwardMouseWheelToNativeInput(const SDLEventRecord& event)
{
    const double time = SDLTimeStampToSeconds(GetSDLEventTimestamp(event));
    QueueWheelControl(kMouseHorizontalWheelControl, GetSDLMouseWheelX(event), time);
    QueueWheelControl(kMouseVerticalWheelControl, GetSDLMouseWheelY(event), time);
}
