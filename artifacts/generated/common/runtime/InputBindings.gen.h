#pragma once
// Native side of OrvixEngine.Input, Gyroscope, Compass, LocationService,
// Display and Cursor: thin calls into the input manager, the SDL input, the
// display table and the screen manager. The mobile sensors do not exist on
// this player: their calls answer fixed values, which games test to choose
// their controls.
#include <cstdint>

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

struct ScriptingArray;

// The managed location-info layout: a time stamp, then five floats.
struct ScriptingLocationInfo
{
    double timestamp;
    float latitude;
    float longitude;
    float altitude;
    float horizontalAccuracy;
    float verticalAccuracy;
};

namespace InputBindings
{
// The last key code; the mouse buttons 0 to 6 are key codes 323 to 329.
inline constexpr int32_t kLastKeyCode = 669;
inline constexpr int32_t kFirstMouseButtonKey = 323;
inline constexpr uint32_t kLastMouseButton = 6;

bool GetKeyInt(int32_t key);
bool GetKeyDownInt(int32_t key);
bool GetKeyUpInt(int32_t key);
bool GetKeyString(ManagedStringRef name);
bool GetKeyDownString(ManagedStringRef name);
bool GetKeyUpString(ManagedStringRef name);
bool GetMouseButton(int32_t button);
bool GetMouseButtonDown(int32_t button);
bool GetMouseButtonUp(int32_t button);
bool get_anyKey();
bool get_anyKeyDown();
float GetAxis(ManagedStringRef name);
float GetAxisRaw(ManagedStringRef name);
bool GetButton(ManagedStringRef name);
bool GetButtonDown(ManagedStringRef name);
bool GetButtonUp(ManagedStringRef name);
void ResetInputAxes();
ScriptingArray* GetJoystickNames();
bool IsJoystickPreconfigured(ManagedStringRef name);
void INTERNAL_get_mousePosition(Vector3f* position);
void INTERNAL_get_mouseScrollDelta(Vector2f* delta);
bool get_mousePresent();
ManagedStringRef get_inputString();
ManagedStringRef get_compositionString();
void INTERNAL_get_compositionCursorPos(Vector2f* position);
void INTERNAL_set_compositionCursorPos(const Vector2f* position);
int32_t get_imeCompositionMode();
void set_imeCompositionMode(int32_t mode);
bool get_imeIsSelected();
bool get_eatKeyPressOnTextFieldFocus();
void set_eatKeyPressOnTextFieldFocus(bool eat);
bool get_simulateMouseWithTouches();
void set_simulateMouseWithTouches(bool simulate);

int32_t get_touchCount();
void INTERNAL_CALL_GetTouch(int32_t index, void* touch);
bool get_touchSupported();
bool get_touchPressureSupported();
bool get_stylusTouchSupported();
bool get_multiTouchEnabled();
void set_multiTouchEnabled(bool enabled);
void INTERNAL_get_acceleration(Vector3f* acceleration);
int32_t get_accelerationEventCount();
void INTERNAL_CALL_GetAccelerationEvent(int32_t index, void* event);
int32_t get_deviceOrientation();
bool get_backButtonLeavesApp();
void set_backButtonLeavesApp(bool leaves);
bool get_isGyroAvailable();
int32_t mainGyroIndex_Internal();
bool get_compensateSensors();
void set_compensateSensors(bool compensate);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace InputBindings

namespace GyroscopeBindings
{
void INTERNAL_CALL_rotationRate_Internal(int32_t index, Vector3f* rate);
void INTERNAL_CALL_rotationRateUnbiased_Internal(int32_t index, Vector3f* rate);
void INTERNAL_CALL_gravity_Internal(int32_t index, Vector3f* gravity);
void INTERNAL_CALL_userAcceleration_Internal(int32_t index, Vector3f* acceleration);
void INTERNAL_CALL_attitude_Internal(int32_t index, Quaternionf* attitude);
bool getEnabled_Internal(int32_t index);
void setEnabled_Internal(int32_t index, bool enabled);
float getUpdateInterval_Internal(int32_t index);
void setUpdateInterval_Internal(int32_t index, float interval);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace GyroscopeBindings

namespace CompassBindings
{
float get_magneticHeading();
float get_trueHeading();
float get_headingAccuracy();
void INTERNAL_get_rawVector(Vector3f* vector);
double get_timestamp();
bool get_enabled();
void set_enabled(bool enabled);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace CompassBindings

namespace LocationServiceBindings
{
bool get_isEnabledByUser();
int32_t get_status();
ScriptingLocationInfo get_lastData();
void Start(float desiredAccuracy, float updateDistance);
void Stop();

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace LocationServiceBindings

namespace DisplayBindings
{
// The first argument is the display's entry of the scripts' display list:
// its index in the display table.
void GetSystemExtImpl(intptr_t display, int32_t* width, int32_t* height);
void GetRenderingExtImpl(intptr_t display, int32_t* width, int32_t* height);
void GetRenderingBuffersImpl(intptr_t display, void* colorBuffer, void* depthBuffer);
void SetRenderingResolutionImpl(intptr_t display, int32_t width, int32_t height);
void ActivateDisplayImpl(intptr_t display, int32_t width, int32_t height, int32_t refreshRate);
bool SetParamsImpl(intptr_t display, int32_t width, int32_t height, int32_t x, int32_t y);
int32_t RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY);
bool GetActiveImp(intptr_t display);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace DisplayBindings

namespace CursorBindings
{
void INTERNAL_CALL_SetCursor(ManagedObjectRef texture, const Vector2f* hotspot, int32_t mode);
bool get_visible();
void set_visible(bool visible);
int32_t get_lockState();
void set_lockState(int32_t mode);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace CursorBindings
