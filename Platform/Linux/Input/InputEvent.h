#pragma once
// The one record in which a keyboard, mouse, scroll or command event
// travels from the window's event pump through the input event queue to
// the immediate-mode GUI. A plain value with one owned buffer, the command
// name.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Math/Vector2f.h"

class InputEvent
{
public:
    enum Type : int64_t
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kDragUpdated = 9,
        kDragPerform = 10,
        kIgnore = 11,
        kUsed = 12,
        kValidateCommand = 13,
        kExecuteCommand = 14,
        kContextClick = 15,
        kMouseEnterWindow = 16,
        kMouseLeaveWindow = 17,
    };
    enum Modifiers : uint32_t
    {
        kShift = 1,
        kControl = 2,
        kAlt = 4,
        kCommand = 8,
        kNumeric = 16,
        kCapsLock = 32,
        kFunctionKey = 64,
    };

    explicit InputEvent(int32_t display = 0);
    InputEvent(const EngineString& command, bool execute);
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    void NormalizeKeyEvent();
    // The dump through LogPrintf.
    void DebugLog() const;
    // The text DebugLog writes.
    EngineString DebugText() const;

    static bool IsPointerType(int64_t type);
    static bool IsKeyType(int64_t type);
    // The dump's name of a type, "<unknown>" past 17.
    static const char* TypeName(int64_t type);

    int64_t type = kIgnore;
    Vector2f mousePosition{0.0f, 0.0f};
    Vector2f delta{0.0f, 0.0f};
    int32_t button = 0;
    uint32_t modifiers = 0;
    float pressure = 0.0f;
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    int32_t displayIndex = 0;
    // Owned: array new of the length plus one, or null.
    char* commandName = nullptr;
    bool keyRepeat = false;

private:
    void CopyValues(const InputEvent& other);
    static char* DuplicateName(const char* name);
};
