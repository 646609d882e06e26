#include "Platform/Linux/Input/InputEvent.h"

#include <cstring>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
const char* const kTypeNames[] = {
    "kMouseDown",   "kMouseUp",         "kMouseMove",      "kMouseDrag",    "kKeyDown",          "kKeyUp",
    "kScrollWheel", "kRepaint",         "kLayout",         "kDragUpdated",  "kDragPerform",      "kIgnore",
    "kUsed",        "kValidateCommand", "kExecuteCommand", "kContextClick", "kMouseEnterWindow", "kMouseLeaveWindow",
};

const struct
{
    uint32_t bit;
    const char* word;
} kModifierWords[] = {
    {InputEvent::kShift, "shift "},      {InputEvent::kControl, "ctrl "}, {InputEvent::kAlt, "alt "},
    {InputEvent::kCommand, "cmd "},      {InputEvent::kNumeric, "num "},  {InputEvent::kCapsLock, "capslock "},
    {InputEvent::kFunctionKey, "fkey "},
};
} // namespace

InputEvent::InputEvent(int32_t display) : displayIndex(display) {}

InputEvent::InputEvent(const EngineString& command, bool execute) : type(execute ? kExecuteCommand : kValidateCommand)
{
    commandName = new char[command.size() + 1];
    std::memcpy(commandName, command.c_str(), command.size());
    commandName[command.size()] = '\0';
}

InputEvent::InputEvent(const InputEvent& other)
{
    CopyValues(other);
    commandName = DuplicateName(other.commandName);
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    CopyValues(other);
    delete[] commandName;
    commandName = nullptr;
    commandName = DuplicateName(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    delete[] commandName;
}

void InputEvent::CopyValues(const InputEvent& other)
{
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
    keyRepeat = other.keyRepeat;
}

char* InputEvent::DuplicateName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    return copy;
}

bool InputEvent::IsPointerType(int64_t value)
{
    return (value >= kMouseDown && value <= kMouseDrag) || value == 20 || value == 21;
}

bool InputEvent::IsKeyType(int64_t value)
{
    return value >= kKeyDown && value <= kScrollWheel;
}

const char* InputEvent::TypeName(int64_t value)
{
    if (value < 0 || value > kMouseLeaveWindow)
        return "<unknown>";
    return kTypeNames[value];
}

void InputEvent::NormalizeKeyEvent()
{
    if ((modifiers & kControl) != 0)
        character = 0;
    if (keyCode >= 256 && keyCode <= 272)
        modifiers &= ~static_cast<uint32_t>(kFunctionKey);
    if (keyCode == 8 || keyCode == 127 || (keyCode >= 273 && keyCode <= 276) || (keyCode >= 278 && keyCode <= 296))
    {
        modifiers |= kFunctionKey;
        character = 0;
    }
    else if (character == 13)
    {
        character = 10;
    }
}

EngineString InputEvent::DebugText() const
{
    EngineString text = PrintfToString("Event: %s for display %d\n", TypeName(type), displayIndex);
    if (IsPointerType(type))
    {
        text.append(PrintfToString("  Pos (%f, %f) \t   Delta: (%f, %f)\n", mousePosition.x, mousePosition.y, delta.x,
                                   delta.y));
        text.append(PrintfToString("  Button: %d", button));
        text.append(PrintfToString("  Click count: %d", clickCount));
    }
    if (IsKeyType(type))
    {
        if (character >= 32 && character <= 127)
            text.append(PrintfToString("  character: '%c'\n", static_cast<char>(character)));
        else
            text.append(PrintfToString("  character: code %d\n", character));
        text.append(PrintfToString("  keycode: '%d'\n", keyCode));
        text.append(PrintfToString("  keyRepeat: %s\n", keyRepeat ? "true" : "false"));
    }
    text.append("  Mod: ");
    if (modifiers == 0)
        text.append("none ");
    for (const auto& entry : kModifierWords)
        if ((modifiers & entry.bit) != 0)
            text.append(entry.word);
    text.append("\n");
    return text;
}

void InputEvent::DebugLog() const
{
    const EngineString text = DebugText();
    LogPrintf("%s", text.c_str());
}
