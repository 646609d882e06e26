#pragma once
// One named virtual axis or button of the input manager, with its stored
// form (buttons as key names) and its per-frame update.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Platform/Linux/Input/KeyNames.h"
#include "Runtime/Core/EngineString.h"

class InputManager;
class SafeReadTransfer;

enum InputAxisType : int32_t
{
    kAxisKeyOrMouseButton = 0,
    kAxisMouseMovement = 1,
    kAxisJoystickAxis = 2,
};

// 32-bit FNV-1a over the bytes.
inline uint32_t HashInputAxisName(const char* bytes, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i)
    {
        hash ^= static_cast<uint8_t>(bytes[i]);
        hash *= 16777619u;
    }
    return hash;
}

class InputAxis
{
public:
    InputAxis() = default;
    explicit InputAxis(const char* name) : m_Name(name, std::strlen(name), kMemString) { RecomputeNameHash(); }

    static const char* GetTypeString() { return "InputAxis"; }
    template<class Visitor> void Transfer(Visitor& transfer);

    void ConfigureKeyAxis(KeyCode positive, KeyCode negative, KeyCode altPositive, KeyCode altNegative);
    void ConfigureButton(KeyCode positive, KeyCode altPositive);
    void ConfigureMouseAxis(int32_t mouseAxis);
    void ConfigureJoystickAxis(int32_t joystickAxis);

    void Update(const InputManager& input, float deltaTime);
    void ApplyGravity(float deltaTime);
    float GetValueRaw() const { return type == kAxisKeyOrMouseButton ? rawValue : value; }
    // The text that names one direction.
    EngineString GetDescriptiveName(bool negative) const;

    const EngineString& GetName() const { return m_Name; }
    void SetName(const EngineString& name)
    {
        m_Name = name;
        RecomputeNameHash();
    }
    void RecomputeNameHash() { nameHash = HashInputAxisName(m_Name.c_str(), m_Name.size()); }
    bool HasName(uint32_t hash, const char* name, size_t length) const
    {
        return nameHash == hash && m_Name.size() == length && std::memcmp(m_Name.c_str(), name, length) == 0;
    }

    EngineString m_Name{kMemString};
    uint32_t nameHash = HashInputAxisName("", 0);
    EngineString descriptiveName{kMemString};
    EngineString descriptiveNegativeName{kMemString};
    KeyCode positiveButton = 0;
    KeyCode negativeButton = 0;
    KeyCode altPositiveButton = 0;
    KeyCode altNegativeButton = 0;
    int32_t joyNum = 0;
    int32_t type = kAxisKeyOrMouseButton;
    float value = 0.0f;
    float rawValue = 0.0f;
    int32_t axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

private:
    void UpdateKeyAxis(const InputManager& input, float deltaTime);
    void UpdateJoystickAxis(const InputManager& input);
};

// Appends the Submit, Submit and Cancel axes.
template<class Axes> void AddSubmitCancelAxes(Axes& axes);

namespace InputAxisTransferDetail
{
template<class Visitor> void TransferButton(Visitor& transfer, KeyCode& code, const char* name)
{
    EngineString text = KeyToString(code);
    transfer.Transfer(text, name);
    if constexpr (std::is_same_v<Visitor, SafeReadTransfer>)
    {
        // A button the stored tree lacks keeps its code.
        if (transfer.DidReadLastProperty())
            code = StringToKey(text);
    }
    else if (transfer.IsReading())
    {
        code = StringToKey(text);
    }
}
} // namespace InputAxisTransferDetail

template<class Visitor> void InputAxis::Transfer(Visitor& transfer)
{
    using InputAxisTransferDetail::TransferButton;
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    RecomputeNameHash();
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Align();
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    transfer.Align();
    TransferButton(transfer, negativeButton, "negativeButton");
    transfer.Align();
    TransferButton(transfer, positiveButton, "positiveButton");
    transfer.Align();
    TransferButton(transfer, altNegativeButton, "altNegativeButton");
    transfer.Align();
    TransferButton(transfer, altPositiveButton, "altPositiveButton");
    transfer.Align();
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity");
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

template<class Axes> void AddSubmitCancelAxes(Axes& axes)
{
    InputAxis submit("Submit");
    submit.ConfigureButton(StringToKey("return"), StringToKey("joystick button 0"));
    axes.push_back(submit);
    InputAxis submitAlt("Submit");
    submitAlt.ConfigureButton(StringToKey("enter"), StringToKey("space"));
    axes.push_back(submitAlt);
    InputAxis cancel("Cancel");
    cancel.ConfigureButton(StringToKey("escape"), StringToKey("joystick button 1"));
    axes.push_back(cancel);
}
