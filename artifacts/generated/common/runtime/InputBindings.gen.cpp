#include "artifacts/generated/common/runtime/InputBindings.gen.h"

#include <vector>

#include "Platform/Linux/CursorManager.h"
#include "Platform/Linux/Displays.h"
#include "Platform/Linux/Input/InputManager.h"
#include "Platform/Linux/Input/KeyNames.h"
#include "Platform/Linux/Input/VirtualJoystickRegistry.h"
#include "Platform/Linux/SDLEventPump.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedArgumentErrors.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Rendering/Texture/Texture.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace
{
enum class KeyState
{
    kHeldOrPressed,
    kPressed,
    kReleased,
};

bool ReadKey(KeyCode code, KeyState state)
{
    const InputManager* input = InputManagerInstance();
    if (input == nullptr)
        return false;
    switch (state)
    {
    case KeyState::kHeldOrPressed:
        return input->GetKey(code);
    case KeyState::kPressed:
        return input->GetKeyDown(code);
    case KeyState::kReleased:
        return input->GetKeyUp(code);
    }
    return false;
}

bool KeyByCode(int32_t key, KeyState state)
{
    if (key == 0)
        return false;
    if (key < 0 || key > InputBindings::kLastKeyCode)
    {
        RaiseArgumentError("Invalid KeyCode enum.");
        return false;
    }
    return ReadKey(static_cast<KeyCode>(key), state);
}

bool KeyByName(ManagedStringRef name, KeyState state)
{
    const EngineString text = EngineStringFromManaged(name);
    const KeyCode code = StringToKey(text);
    if (code == 0)
    {
        RaiseArgumentError("Input Key named: %s is unknown", text.c_str());
        return false;
    }
    return ReadKey(code, state);
}

bool MouseButton(int32_t button, KeyState state)
{
    // Negative buttons compare as large unsigned numbers.
    if (static_cast<uint32_t>(button) > InputBindings::kLastMouseButton)
    {
        RaiseArgumentError("Invalid mouse button index.");
        return false;
    }
    return ReadKey(static_cast<KeyCode>(InputBindings::kFirstMouseButtonKey + button), state);
}

template<class Query> auto AskInput(Query query, decltype(query(std::declval<const InputManager&>())) otherwise)
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr ? query(*input) : otherwise;
}

void RaiseIndexOutOfBounds()
{
    RaiseArgumentError("Index out of bounds.");
}

ScreenManager* Screen()
{
    return GetScreenManagerPtr();
}
} // namespace

namespace InputBindings
{
bool GetKeyInt(int32_t key)
{
    return KeyByCode(key, KeyState::kHeldOrPressed);
}

bool GetKeyDownInt(int32_t key)
{
    return KeyByCode(key, KeyState::kPressed);
}

bool GetKeyUpInt(int32_t key)
{
    return KeyByCode(key, KeyState::kReleased);
}

bool GetKeyString(ManagedStringRef name)
{
    return KeyByName(name, KeyState::kHeldOrPressed);
}

bool GetKeyDownString(ManagedStringRef name)
{
    return KeyByName(name, KeyState::kPressed);
}

bool GetKeyUpString(ManagedStringRef name)
{
    return KeyByName(name, KeyState::kReleased);
}

bool GetMouseButton(int32_t button)
{
    return MouseButton(button, KeyState::kHeldOrPressed);
}

bool GetMouseButtonDown(int32_t button)
{
    return MouseButton(button, KeyState::kPressed);
}

bool GetMouseButtonUp(int32_t button)
{
    return MouseButton(button, KeyState::kReleased);
}

bool get_anyKey()
{
    return AskInput([](const InputManager& input) { return input.GetAnyKey(); }, false);
}

bool get_anyKeyDown()
{
    return AskInput([](const InputManager& input) { return input.GetAnyKeyDown(); }, false);
}

float GetAxis(ManagedStringRef name)
{
    const EngineString axis = EngineStringFromManaged(name);
    return AskInput([&](const InputManager& input) { return input.GetAxis(axis); }, 0.0f);
}

float GetAxisRaw(ManagedStringRef name)
{
    const EngineString axis = EngineStringFromManaged(name);
    return AskInput([&](const InputManager& input) { return input.GetAxisRaw(axis); }, 0.0f);
}

bool GetButton(ManagedStringRef name)
{
    const EngineString axis = EngineStringFromManaged(name);
    return AskInput([&](const InputManager& input) { return input.GetButton(axis); }, false);
}

bool GetButtonDown(ManagedStringRef name)
{
    const EngineString axis = EngineStringFromManaged(name);
    return AskInput([&](const InputManager& input) { return input.GetButtonDown(axis); }, false);
}

bool GetButtonUp(ManagedStringRef name)
{
    const EngineString axis = EngineStringFromManaged(name);
    return AskInput([&](const InputManager& input) { return input.GetButtonUp(axis); }, false);
}

void ResetInputAxes()
{
    ResetSDLInputAxes();
}

ScriptingArray* GetJoystickNames()
{
    ScriptingClass* stringClass = GetManagedStringClass();
    if (stringClass == nullptr)
        return nullptr;
    std::vector<EngineString> names;
    GetSDLJoystickNames(names);
    std::vector<EngineString> virtualNames;
    VirtualJoystickRegistry::GetNames(virtualNames);
    names.insert(names.end(), virtualNames.begin(), virtualNames.end());
    ScriptingArray* array = NewManagedArray(stringClass, int(sizeof(ManagedStringRef)), int(names.size()));
    for (size_t i = 0; array != nullptr && i < names.size(); ++i)
        SetManagedArrayObject(array, int(i), reinterpret_cast<ManagedObjectRef>(NewManagedStringFrom(names[i])));
    return array;
}

bool IsJoystickPreconfigured(ManagedStringRef name)
{
    return IsSDLJoystickPreconfigured(EngineStringFromManaged(name));
}

void INTERNAL_get_mousePosition(Vector3f* position)
{
    const Vector2f mouse = AskInput([](const InputManager& input) { return input.mousePosition; }, Vector2f(0.0f, 0.0f));
    *position = Vector3f(mouse.x, mouse.y, 0.0f);
}

void INTERNAL_get_mouseScrollDelta(Vector2f* delta)
{
    *delta = AskInput([](const InputManager& input) { return input.mouseScrollDelta; }, Vector2f(0.0f, 0.0f));
}

bool get_mousePresent()
{
    return true;
}

ManagedStringRef get_inputString()
{
    const InputManager* input = InputManagerInstance();
    return NewManagedStringFrom(input != nullptr ? input->inputString : EngineString());
}

ManagedStringRef get_compositionString()
{
    const InputManager* input = InputManagerInstance();
    return NewManagedStringFrom(input != nullptr ? input->compositionString : EngineString());
}

void INTERNAL_get_compositionCursorPos(Vector2f* position)
{
    *position =
        AskInput([](const InputManager& input) { return input.compositionCursorPos; }, Vector2f(0.0f, 0.0f));
}

void INTERNAL_set_compositionCursorPos(const Vector2f* position)
{
    if (InputManager* input = InputManagerInstance())
        input->compositionCursorPos = *position;
}

int32_t get_imeCompositionMode()
{
    return AskInput([](const InputManager& input) { return input.imeCompositionMode; }, 0);
}

void set_imeCompositionMode(int32_t mode)
{
    if (InputManager* input = InputManagerInstance())
        input->imeCompositionMode = mode;
}

bool get_imeIsSelected()
{
    return AskInput([](const InputManager& input) { return input.imeIsSelected; }, false);
}

bool get_eatKeyPressOnTextFieldFocus()
{
    return AskInput([](const InputManager& input) { return input.eatKeyPressOnTextFieldFocus; }, false);
}

void set_eatKeyPressOnTextFieldFocus(bool eat)
{
    if (InputManager* input = InputManagerInstance())
        input->eatKeyPressOnTextFieldFocus = eat;
}

bool get_simulateMouseWithTouches()
{
    return AskInput([](const InputManager& input) { return input.simulateMouseWithTouches; }, false);
}

void set_simulateMouseWithTouches(bool simulate)
{
    if (InputManager* input = InputManagerInstance())
        input->simulateMouseWithTouches = simulate;
}

int32_t get_touchCount()
{
    return 0;
}

void INTERNAL_CALL_GetTouch(int32_t, void*)
{
    // No index lies below a touch count of 0.
    RaiseIndexOutOfBounds();
}

bool get_touchSupported()
{
    return false;
}

bool get_touchPressureSupported()
{
    return false;
}

bool get_stylusTouchSupported()
{
    return false;
}

bool get_multiTouchEnabled()
{
    return false;
}

void set_multiTouchEnabled(bool) {}

void INTERNAL_get_acceleration(Vector3f* acceleration)
{
    *acceleration = Vector3f(0.0f, 0.0f, 0.0f);
}

int32_t get_accelerationEventCount()
{
    return 0;
}

void INTERNAL_CALL_GetAccelerationEvent(int32_t, void*)
{
    RaiseIndexOutOfBounds();
}

int32_t get_deviceOrientation()
{
    return 0;
}

bool get_backButtonLeavesApp()
{
    return false;
}

void set_backButtonLeavesApp(bool) {}

bool get_isGyroAvailable()
{
    return false;
}

int32_t mainGyroIndex_Internal()
{
    return 0;
}

bool get_compensateSensors()
{
    return false;
}

void set_compensateSensors(bool) {}

#define ORVIX_CALL(name) {"OrvixEngine.Input::" #name, InternalCallAddress(&name)}
const InternalCallEntry kInternalCalls[] = {
    ORVIX_CALL(GetKeyInt),
    ORVIX_CALL(GetKeyDownInt),
    ORVIX_CALL(GetKeyUpInt),
    ORVIX_CALL(GetKeyString),
    ORVIX_CALL(GetKeyDownString),
    ORVIX_CALL(GetKeyUpString),
    ORVIX_CALL(GetMouseButton),
    ORVIX_CALL(GetMouseButtonDown),
    ORVIX_CALL(GetMouseButtonUp),
    ORVIX_CALL(get_anyKey),
    ORVIX_CALL(get_anyKeyDown),
    ORVIX_CALL(GetAxis),
    ORVIX_CALL(GetAxisRaw),
    ORVIX_CALL(GetButton),
    ORVIX_CALL(GetButtonDown),
    ORVIX_CALL(GetButtonUp),
    ORVIX_CALL(ResetInputAxes),
    ORVIX_CALL(GetJoystickNames),
    ORVIX_CALL(IsJoystickPreconfigured),
    ORVIX_CALL(INTERNAL_get_mousePosition),
    ORVIX_CALL(INTERNAL_get_mouseScrollDelta),
    ORVIX_CALL(get_mousePresent),
    ORVIX_CALL(get_inputString),
    ORVIX_CALL(get_compositionString),
    ORVIX_CALL(INTERNAL_get_compositionCursorPos),
    ORVIX_CALL(INTERNAL_set_compositionCursorPos),
    ORVIX_CALL(get_imeCompositionMode),
    ORVIX_CALL(set_imeCompositionMode),
    ORVIX_CALL(get_imeIsSelected),
    ORVIX_CALL(get_eatKeyPressOnTextFieldFocus),
    ORVIX_CALL(set_eatKeyPressOnTextFieldFocus),
    ORVIX_CALL(get_simulateMouseWithTouches),
    ORVIX_CALL(set_simulateMouseWithTouches),
    ORVIX_CALL(get_touchCount),
    ORVIX_CALL(INTERNAL_CALL_GetTouch),
    ORVIX_CALL(get_touchSupported),
    ORVIX_CALL(get_touchPressureSupported),
    ORVIX_CALL(get_stylusTouchSupported),
    ORVIX_CALL(get_multiTouchEnabled),
    ORVIX_CALL(set_multiTouchEnabled),
    ORVIX_CALL(INTERNAL_get_acceleration),
    ORVIX_CALL(get_accelerationEventCount),
    ORVIX_CALL(INTERNAL_CALL_GetAccelerationEvent),
    ORVIX_CALL(get_deviceOrientation),
    ORVIX_CALL(get_backButtonLeavesApp),
    ORVIX_CALL(set_backButtonLeavesApp),
    ORVIX_CALL(get_isGyroAvailable),
    ORVIX_CALL(mainGyroIndex_Internal),
    ORVIX_CALL(get_compensateSensors),
    ORVIX_CALL(set_compensateSensors),
};
#undef ORVIX_CALL
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace InputBindings

namespace GyroscopeBindings
{
void INTERNAL_CALL_rotationRate_Internal(int32_t, Vector3f* rate)
{
    *rate = Vector3f(0.0f, 0.0f, 0.0f);
}

void INTERNAL_CALL_rotationRateUnbiased_Internal(int32_t, Vector3f* rate)
{
    *rate = Vector3f(0.0f, 0.0f, 0.0f);
}

void INTERNAL_CALL_gravity_Internal(int32_t, Vector3f* gravity)
{
    *gravity = Vector3f(0.0f, 0.0f, 0.0f);
}

void INTERNAL_CALL_userAcceleration_Internal(int32_t, Vector3f* acceleration)
{
    *acceleration = Vector3f(0.0f, 0.0f, 0.0f);
}

void INTERNAL_CALL_attitude_Internal(int32_t, Quaternionf* attitude)
{
    *attitude = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

bool getEnabled_Internal(int32_t)
{
    return false;
}

void setEnabled_Internal(int32_t, bool) {}

float getUpdateInterval_Internal(int32_t)
{
    return 0.0f;
}

void setUpdateInterval_Internal(int32_t, float) {}

#define ORVIX_CALL(name) {"OrvixEngine.Gyroscope::" #name, InternalCallAddress(&name)}
const InternalCallEntry kInternalCalls[] = {
    ORVIX_CALL(INTERNAL_CALL_rotationRate_Internal),
    ORVIX_CALL(INTERNAL_CALL_rotationRateUnbiased_Internal),
    ORVIX_CALL(INTERNAL_CALL_gravity_Internal),
    ORVIX_CALL(INTERNAL_CALL_userAcceleration_Internal),
    ORVIX_CALL(INTERNAL_CALL_attitude_Internal),
    ORVIX_CALL(getEnabled_Internal),
    ORVIX_CALL(setEnabled_Internal),
    ORVIX_CALL(getUpdateInterval_Internal),
    ORVIX_CALL(setUpdateInterval_Internal),
};
#undef ORVIX_CALL
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace GyroscopeBindings

namespace CompassBindings
{
float get_magneticHeading()
{
    return 0.0f;
}

float get_trueHeading()
{
    return 0.0f;
}

float get_headingAccuracy()
{
    return 0.0f;
}

void INTERNAL_get_rawVector(Vector3f* vector)
{
    *vector = Vector3f(0.0f, 0.0f, 0.0f);
}

double get_timestamp()
{
    return 0.0;
}

bool get_enabled()
{
    return false;
}

void set_enabled(bool) {}

#define ORVIX_CALL(name) {"OrvixEngine.Compass::" #name, InternalCallAddress(&name)}
const InternalCallEntry kInternalCalls[] = {
    ORVIX_CALL(get_magneticHeading),
    ORVIX_CALL(get_trueHeading),
    ORVIX_CALL(get_headingAccuracy),
    ORVIX_CALL(INTERNAL_get_rawVector),
    ORVIX_CALL(get_timestamp),
    ORVIX_CALL(get_enabled),
    ORVIX_CALL(set_enabled),
};
#undef ORVIX_CALL
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace CompassBindings

namespace LocationServiceBindings
{
// The status of a running service; this player's never runs.
constexpr int32_t kLocationServiceRunning = 2;

bool get_isEnabledByUser()
{
    return true;
}

int32_t get_status()
{
    return 0;
}

ScriptingLocationInfo get_lastData()
{
    if (get_status() != kLocationServiceRunning)
        LogPrintf("Location service updates are not enabled. Check LocationService.status before querying last "
                  "location.\n");
    return ScriptingLocationInfo{};
}

void Start(float, float) {}

void Stop() {}

#define ORVIX_CALL(name) {"OrvixEngine.LocationService::" #name, InternalCallAddress(&name)}
const InternalCallEntry kInternalCalls[] = {
    ORVIX_CALL(get_isEnabledByUser), ORVIX_CALL(get_status), ORVIX_CALL(get_lastData),
    ORVIX_CALL(Start),               ORVIX_CALL(Stop),
};
#undef ORVIX_CALL
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace LocationServiceBindings

namespace DisplayBindings
{
namespace
{
int32_t TableIndex(intptr_t display)
{
    return static_cast<int32_t>(display);
}
} // namespace

void GetSystemExtImpl(intptr_t display, int32_t* width, int32_t* height)
{
    GetDisplaySystemSize(TableIndex(display), *width, *height);
}

void GetRenderingExtImpl(intptr_t display, int32_t* width, int32_t* height)
{
    GetDisplayRenderingSize(TableIndex(display), *width, *height);
}

void GetRenderingBuffersImpl(intptr_t, void*, void*) {}

void SetRenderingResolutionImpl(intptr_t, int32_t, int32_t) {}

void ActivateDisplayImpl(intptr_t display, int32_t, int32_t, int32_t)
{
    ActivateDisplay(TableIndex(display));
}

bool SetParamsImpl(intptr_t display, int32_t width, int32_t height, int32_t x, int32_t y)
{
    return SetDisplayParams(TableIndex(display), width, height, x, y);
}

int32_t RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY)
{
    return RelativeMouseAt(static_cast<float>(x), static_cast<float>(y), *relativeX, *relativeY);
}

bool GetActiveImp(intptr_t display)
{
    return IsDisplayActive(TableIndex(display));
}

#define ORVIX_CALL(name) {"OrvixEngine.Display::" #name, InternalCallAddress(&name)}
const InternalCallEntry kInternalCalls[] = {
    ORVIX_CALL(GetSystemExtImpl),    ORVIX_CALL(GetRenderingExtImpl), ORVIX_CALL(GetRenderingBuffersImpl),
    ORVIX_CALL(SetRenderingResolutionImpl), ORVIX_CALL(ActivateDisplayImpl), ORVIX_CALL(SetParamsImpl),
    ORVIX_CALL(RelativeMouseAtImpl), ORVIX_CALL(GetActiveImp),
};
#undef ORVIX_CALL
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace DisplayBindings

namespace CursorBindings
{
void INTERNAL_CALL_SetCursor(ManagedObjectRef texture, const Vector2f* hotspot, int32_t mode)
{
    // A null or dead wrapper selects the default cursor.
    SetCursor(NativeObjectOf<Texture>(texture), *hotspot, mode);
}

bool get_visible()
{
    const ScreenManager* screen = Screen();
    return screen == nullptr || screen->GetCursorVisible();
}

void set_visible(bool visible)
{
    if (ScreenManager* screen = Screen())
        screen->SetCursorVisible(visible);
}

int32_t get_lockState()
{
    const ScreenManager* screen = Screen();
    return screen != nullptr ? screen->GetCursorLock() : 0;
}

void set_lockState(int32_t mode)
{
    if (ScreenManager* screen = Screen())
        screen->SetCursorLock(mode);
}

#define ORVIX_CALL(name) {"OrvixEngine.Cursor::" #name, InternalCallAddress(&name)}
const InternalCallEntry kInternalCalls[] = {
    ORVIX_CALL(INTERNAL_CALL_SetCursor),
    ORVIX_CALL(get_visible),
    ORVIX_CALL(set_visible),
    ORVIX_CALL(get_lockState),
    ORVIX_CALL(set_lockState),
};
#undef ORVIX_CALL
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace CursorBindings
