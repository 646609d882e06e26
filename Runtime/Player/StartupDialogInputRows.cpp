// The dialog's input rows: one per side of every key and joystick axis of
// the input manager, their texts, their remapping through a capture window
// and the bindings saved in the player preferences.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Platform/Linux/Input/InputManager.h"
#include "Platform/Linux/InputBindingCapture.h"
#include "Platform/Linux/SDLEventPump.h"
#include "Runtime/Core/NumberText.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/StartupDialog.h"

namespace
{
constexpr const char* kKeyPositivePrefix = "__Input Key Pos";
constexpr const char* kKeyNegativePrefix = "__Input Key Neg";
constexpr const char* kKeyAltPositivePrefix = "__Input Key Alt Pos";
constexpr const char* kKeyAltNegativePrefix = "__Input Key Alt Neg";
constexpr const char* kJoystickNumberPrefix = "__Input Joystick Number ";
constexpr const char* kJoystickAxisPrefix = "__Input Joystick Axis ";

struct InputRow
{
    InputAxis* axis = nullptr;
    bool negative = false;
};

bool HasInputRows(const InputAxis& axis)
{
    return axis.type == kAxisKeyOrMouseButton || axis.type == kAxisJoystickAxis;
}

InputRow FindInputRow(int32_t row)
{
    InputManager* input = InputManagerInstance();
    if (input == nullptr || row < 0)
        return InputRow{};
    int32_t next = 0;
    for (InputAxis& axis : input->GetAxes())
    {
        if (!HasInputRows(axis))
            continue;
        if (next++ == row)
            return InputRow{&axis, false};
        if (axis.negativeButton != 0 && next++ == row)
            return InputRow{&axis, true};
    }
    return InputRow{};
}

EngineString PreferenceKey(const char* prefix, const InputAxis& axis)
{
    EngineString key(prefix, std::strlen(prefix), kMemString);
    key.append(axis.GetName());
    return key;
}

// Digits with an optional sign, within 32 bits; nothing else.
bool ParseDecimal(const EngineString& text, int32_t& value)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    const char* digits = (*begin == '-' || *begin == '+') ? begin + 1 : begin;
    if (*digits == '\0')
        return false;
    for (const char* c = digits; *c != '\0'; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
    }
    errno = 0;
    const long parsed = std::strtol(begin, nullptr, 10);
    if (errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

void ApplySavedKey(const char* prefix, const InputAxis& axis, KeyCode& field)
{
    const KeyCode code = StringToKey(PlayerPrefsStore::GetString(PreferenceKey(prefix, axis), EngineString()));
    if (code != 0)
        field = code;
}

void ApplySavedNumber(const char* prefix, const InputAxis& axis, int32_t& field)
{
    int32_t value = 0;
    if (ParseDecimal(PlayerPrefsStore::GetString(PreferenceKey(prefix, axis), EngineString()), value))
        field = value;
}

void CopyRowText(char* target, const EngineString& text)
{
    const size_t length = std::min<size_t>(text.size(), kDialogTextCapacity - 1);
    std::memcpy(target, text.c_str(), length);
    target[length] = '\0';
}

void SaveKeyBindings(const InputAxis& axis)
{
    PlayerPrefsStore::SetString(PreferenceKey(kKeyPositivePrefix, axis), KeyToString(axis.positiveButton));
    PlayerPrefsStore::SetString(PreferenceKey(kKeyNegativePrefix, axis), KeyToString(axis.negativeButton));
    PlayerPrefsStore::SetString(PreferenceKey(kKeyAltPositivePrefix, axis), KeyToString(axis.altPositiveButton));
    PlayerPrefsStore::SetString(PreferenceKey(kKeyAltNegativePrefix, axis), KeyToString(axis.altNegativeButton));
}
} // namespace

void ApplySavedInputBindings()
{
    InputManager* input = InputManagerInstance();
    if (input == nullptr)
        return;
    for (InputAxis& axis : input->GetAxes())
    {
        if (axis.type == kAxisKeyOrMouseButton)
        {
            ApplySavedKey(kKeyPositivePrefix, axis, axis.positiveButton);
            ApplySavedKey(kKeyNegativePrefix, axis, axis.negativeButton);
            ApplySavedKey(kKeyAltPositivePrefix, axis, axis.altPositiveButton);
            ApplySavedKey(kKeyAltNegativePrefix, axis, axis.altNegativeButton);
        }
        else if (axis.type == kAxisJoystickAxis)
        {
            ApplySavedNumber(kJoystickNumberPrefix, axis, axis.joyNum);
            ApplySavedNumber(kJoystickAxisPrefix, axis, axis.axis);
        }
    }
}

namespace StartupDialog
{
void GetInputRow(int32_t row, char* name, char* primary, char* secondary)
{
    name[0] = primary[0] = secondary[0] = '\0';
    const InputRow found = FindInputRow(row);
    if (found.axis == nullptr)
        return;
    const InputAxis& axis = *found.axis;
    CopyRowText(name, axis.GetDescriptiveName(found.negative));
    if (axis.type == kAxisJoystickAxis)
        CopyRowText(primary, FormatJoystickAxisName(axis.joyNum, axis.axis));
    else
        CopyRowText(primary, GetMouseOrKeyName(found.negative ? axis.negativeButton : axis.positiveButton));
    CopyRowText(secondary, GetMouseOrKeyName(found.negative ? axis.altNegativeButton : axis.altPositiveButton));
}

bool RemapInputRow(int32_t row, bool alternative)
{
    const InputRow found = FindInputRow(row);
    if (found.axis == nullptr)
        return false;
    InputAxis& axis = *found.axis;
    const bool joystickMode = axis.type == kAxisJoystickAxis;
    const EngineString side = axis.GetDescriptiveName(found.negative);
    const EngineString prompt = joystickMode
                                    ? PrintfToString("Move the joystick axis for %s or press escape", side.c_str())
                                    : PrintfToString("Press a button or key for %s", side.c_str());
    InputBindingCapture capture;
    if (!capture.Open(prompt.c_str()))
        return false;
    const InputBindingChoice choice = capture.Run(joystickMode);
    capture.Close();
    if (!choice.chosen)
        return false;
    if (joystickMode)
    {
        axis.joyNum = choice.joystickInstance + 1;
        axis.axis = choice.joystickAxis;
        PlayerPrefsStore::SetString(PreferenceKey(kJoystickNumberPrefix, axis), IntToString(axis.joyNum));
        PlayerPrefsStore::SetString(PreferenceKey(kJoystickAxisPrefix, axis), IntToString(axis.axis));
        return true;
    }
    KeyCode& field = found.negative ? (alternative ? axis.altNegativeButton : axis.negativeButton)
                                    : (alternative ? axis.altPositiveButton : axis.positiveButton);
    field = choice.keyCode;
    SaveKeyBindings(axis);
    return true;
}
} // namespace StartupDialog
