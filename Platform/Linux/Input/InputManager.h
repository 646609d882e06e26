#pragma once
// The global game manager that turns the frame's raw input into what game
// scripts read: the named axes and buttons, the state of every key code,
// the mouse movement, scroll and position, the joystick axes, the typed text
// and the quit request. Main thread only, no lock.
#include <cstddef>
#include <cstdint>

#include "Platform/Linux/Input/DynamicBitSet.h"
#include "Platform/Linux/Input/InputAxis.h"
#include "Platform/Linux/Input/InputAxisNameIndex.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Objects/GameManager.h"

inline constexpr int32_t kInputManagerPersistentTypeID = 13;
inline constexpr int32_t kInputManagerVersion = 2;
inline constexpr int32_t kJoystickAxisRows = 17;
inline constexpr int32_t kJoystickAxisCount = 28;

// 3 and 13 become 10, 8 and 127 become 8.
uint32_t NormalizeInputCharacter(uint32_t character);

class InputManager : public GlobalGameManager
{
public:
    InputManager(MemoryLabel label, ObjectCreationMode mode);
    ~InputManager() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void CheckConsistency() override;
    void Reset() override;
    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    float GetAxis(const EngineString& name) const;
    float GetAxisRaw(const EngineString& name) const;
    bool GetButton(const EngineString& name) const;
    bool GetButtonDown(const EngineString& name) const;
    bool GetButtonUp(const EngineString& name) const;
    bool HasAxis(const EngineString& name) const;

    bool GetKey(KeyCode code) const { return heldKeys.Test(Bit(code)) || downKeys.Test(Bit(code)); }
    bool GetKeyDown(KeyCode code) const { return downKeys.Test(Bit(code)); }
    bool GetKeyUp(KeyCode code) const { return upKeys.Test(Bit(code)); }
    bool GetAnyKey() const { return heldKeys.Any() || downKeys.Any(); }
    bool GetAnyKeyDown() const { return downKeys.Any(); }
    // The lowest pressed code, the all-joysticks buttons (330 to 349) skipped.
    bool GetFirstKeyDown(KeyCode& code) const;
    // Codes outside 0 to 669 are ignored.
    void SetKeyState(KeyCode code, bool pressed);

    float GetJoystickAxis(int32_t row, int32_t axisIndex) const;
    void SetJoystickAxis(int32_t row, int32_t axisIndex, float axisValue);
    int32_t GetJoystickRowCount() const { return m_JoystickRowCount; }
    int32_t GetJoystickRowLength(int32_t row) const
    {
        return row >= 0 && row < m_JoystickRowCount ? m_JoystickRowLength[row] : 0;
    }

    // deltaTime: the frame's delta as the time manager gives it to scripts.
    void ProcessInput(float deltaTime);
    void UpdateAxes(float deltaTime);
    void ResetFrameState();
    void ResetInputAxes();

    bool GetTextFieldInput() const { return textFieldInput; }
    bool GetEatKeyPressOnTextFieldFocus() const { return eatKeyPressOnTextFieldFocus; }
    bool IsIMEEnabled() const;

    // The input-state stream a cluster's master sends its nodes.
    void SerializeState(dynamic_array<uint8_t>& out) const;
    // False, after a message and with nothing changed, for a stream this
    // writer cannot have made.
    bool DeserializeState(const void* data, size_t size);

    void MakeDefaultAxes();

    // The name index is rebuilt before the next query by name.
    dynamic_array<InputAxis>& GetAxes()
    {
        m_AxisIndexStale = true;
        return m_Axes;
    }
    const dynamic_array<InputAxis>& GetAxes() const { return m_Axes; }
    const DynamicBitSet& GetHeldKeys() const { return heldKeys; }
    const DynamicBitSet& GetDownKeys() const { return downKeys; }
    const DynamicBitSet& GetUpKeys() const { return upKeys; }

    Vector2f mouseDelta{0.0f, 0.0f};
    Vector2f mouseScrollDelta{0.0f, 0.0f};
    Vector2f mousePosition{0.0f, 0.0f};
    EngineString inputString{kMemString};
    EngineString compositionString{kMemString};
    Vector2f compositionCursorPos{0.0f, 0.0f};
    bool textFieldInput = false;
    bool eatKeyPressOnTextFieldFocus = true;
    int32_t imeCompositionMode = 0;
    bool imeIsSelected = false;
    uint32_t reservedStateWords[2] = {0, 0};
    bool quitRequested = false;
    bool simulateMouseWithTouches = true;

private:
    template<class Visitor> void TransferLayout(Visitor& transfer);
    template<class Match> void ForEachAxisNamed(const EngineString& name, Match match) const;
    template<class Match> void ForEachAxisNamedAfterChange(const EngineString& name, Match match) const;
    // True, having visited every axis of the name, when the index is current;
    // false, having visited none, when it must be rebuilt first.
    template<class Match> bool ForEachAxisNamedByIndex(const EngineString& name, Match match) const;
    float GetAxisAfterChange(const EngineString& name, bool raw) const;
    static size_t Bit(KeyCode code)
    {
        return code < 0 ? static_cast<size_t>(kKeyCodeCount) : static_cast<size_t>(code);
    }
    bool AnyButtonIn(const InputAxis& axis, const DynamicBitSet& keys) const;
    void RecomputeAxisHashes();

    dynamic_array<InputAxis> m_Axes{kMemDynamicArray};
    // Built on the first query by name after the axes changed.
    mutable InputAxisNameIndex m_AxisIndex;
    mutable bool m_AxisIndexStale = true;
    DynamicBitSet heldKeys{kMemDefault};
    DynamicBitSet downKeys{kMemDefault};
    DynamicBitSet upKeys{kMemDefault};
    // Row 0: every joystick combined; rows 1 to 16: one joystick each.
    float m_JoystickAxes[kJoystickAxisRows][kJoystickAxisCount] = {};
    int32_t m_JoystickRowCount = kJoystickAxisRows;
    int32_t m_JoystickRowLength[kJoystickAxisRows] = {};
};

// Registers the class (persistent type ID 13, module "Input"); its class
// initialiser builds the key-name map and its clean-up frees it.
void RegisterInputManagerClass();

// The manager of manager-context slot 1, or null before the global game
// managers are loaded.
InputManager* InputManagerInstance();
