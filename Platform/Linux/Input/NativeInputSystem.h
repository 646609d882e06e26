#pragma once
// The channel between native input back ends and the managed input module:
// a registry of devices, each described by a JSON text, and a buffer of
// self-describing events stamped with a time, handed to the managed class
// NativeInputSystem at fixed points of every frame. Events may be queued
// from any thread; delivery happens on the main thread.
#include <cstddef>
#include <cstdint>

#include "Platform/Linux/Input/NativeInputEventBatch.h"
#include "Runtime/Core/EngineString.h"

inline constexpr uint32_t kNativeInputEventHeaderSize = 20;
inline constexpr uint32_t kNativeInputEventMinSize = 8;
inline constexpr uint32_t kNativeInputEventMaxSize = 256;
inline constexpr uint32_t kNativeInputRingSize = 4096;
inline constexpr uint32_t kNativeInputInitialBufferSize = 8192;
inline constexpr uint32_t kNativeInputBufferGrowth = 1024;

constexpr uint32_t NativeInputTypeCode(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(d));
}

inline constexpr uint32_t kNativeEventDisconnect = NativeInputTypeCode('D', 'D', 'I', 'S');
inline constexpr uint32_t kNativeEventReconnect = NativeInputTypeCode('D', 'C', 'O', 'N');
inline constexpr uint32_t kNativeEventKeyDown = NativeInputTypeCode('K', 'E', 'Y', 'D');
inline constexpr uint32_t kNativeEventKeyUp = NativeInputTypeCode('K', 'E', 'Y', 'U');
inline constexpr uint32_t kNativeEventText = NativeInputTypeCode('T', 'E', 'X', 'T');
inline constexpr uint32_t kNativeEventControl = NativeInputTypeCode('G', 'E', 'N', 'R');
inline constexpr uint32_t kNativeEventClick = NativeInputTypeCode('C', 'L', 'I', 'K');
inline constexpr uint32_t kNativeEventPointer = NativeInputTypeCode('P', 'T', 'R', 'M');
inline constexpr uint32_t kNativeEventTracking = NativeInputTypeCode('T', 'R', 'C', 'K');

// The 20-byte header every event starts with; the time follows the device
// id directly, unaligned.
#pragma pack(push, 1)
struct NativeInputEventHeader
{
    uint32_t type;
    uint32_t size;
    int32_t deviceId;
    double time;
};
#pragma pack(pop)
static_assert(sizeof(NativeInputEventHeader) == kNativeInputEventHeaderSize);

enum NativeInputUpdateMode : int32_t
{
    kNativeInputFixedStepEnd = 0,
    kNativeInputFixedUpdate = 1,
    kNativeInputBeforeFixedLoop = 2,
    kNativeInputDynamicUpdate = 3,
    kNativeInputBeforeRender = 4,
    kNativeInputAfterBeforeRenderDelivery = 5,
};

// A device a back end serves itself. The system calls only the last two
// operations and never owns the object.
class NativeInputDevice
{
public:
    virtual ~NativeInputDevice() = default;
    virtual void BackEndOperation0() {}
    virtual void BackEndOperation1() {}
    virtual bool GetControlConfiguration(int32_t controlIndex, EngineString& text) = 0;
    virtual int64_t SendOutput(int32_t outputType, const void* data, int32_t size) = 0;
};

// The managed side's three static methods; a null entry is a method the
// managed module does not have. The player's are the managed calls.
struct NativeInputCallbacks
{
    void (*notifyDeviceDiscovered)(int32_t deviceId, const EngineString& descriptor) = nullptr;
    void (*notifyEvents)(int32_t eventCount, const void* events) = nullptr;
    void (*notifyUpdate)(int32_t updateMode) = nullptr;
};
// Null goes back to the managed calls.
void SetNativeInputCallbacks(const NativeInputCallbacks* callbacks);
// The managed methods are looked up on first use and again after the
// assemblies load; the start-up installs these in the class-cache lists.
void RefillNativeInputMethodCache();
void ClearNativeInputMethodCache();

// Any thread.
int32_t ReportNativeInputDevice(const EngineString& descriptor, NativeInputDevice* device);
// The device object is no longer reachable through its ID: its owner is
// about to free it. The managed side is not told.
void ForgetNativeInputDevice(const NativeInputDevice* device);
void ReportNativeInputDeviceDisconnect(int32_t deviceId, double time);
void ReportNativeInputDeviceReconnect(int32_t deviceId, double time);
// Events whose size field lies outside 8 to 256 are ignored, on every path.
inline void QueueNativeInputEvent(const void* event);
void SendNativeInputEvent(const void* event);

void QueueNativeValueEvent(uint32_t type, int32_t deviceId, double time, int32_t value);
void QueueNativeControlEvent(uint32_t type, int32_t deviceId, double time, int32_t control, int32_t intValue,
                             double floatValue);
void QueueNativeClickEvent(uint32_t type, int32_t deviceId, double time, bool pressed, int32_t button,
                           int32_t clickCount);
void QueueNativePointerEvent(uint32_t type, int32_t deviceId, double time, float x, float y, float deltaX, float deltaY,
                             int32_t displayIndex);
void QueueNativeTrackingEvent(uint32_t type, int32_t deviceId, double time, int32_t value,
                              const uint8_t (&trackingState)[80]);

double GetNativeInputTime();
// Main thread only.
void SendNativeInputEvents();
void NotifyNativeInputUpdate(int32_t updateMode);
int64_t SendNativeDeviceOutput(int32_t deviceId, int32_t outputType, const void* data, int32_t size);
bool GetNativeDeviceControlConfiguration(int32_t deviceId, int32_t controlIndex, EngineString& text);
void InitializeNativeInputSystem();

void SetNativeInputHasDiscoveryCallback(bool has);
void SetNativeInputPollingFrequency(float hertz);
float GetNativeInputPollingFrequency();
// While set, a producer that finds the ring full drops its event.
void SetNativeInputDropFlag(bool drop);

// The state's life: the runtime initialise-and-cleanup registry (order 0).
void CreateNativeInputSystem();
void DestroyNativeInputSystem();
bool NativeInputSystemExists();
// The event buffer's size in bytes and the events it holds until the next delivery.
uint32_t GetNativeInputEventBufferSize();
int32_t GetNativeInputBufferedEventCount();

// The five player-loop steps of the native input system.
void StoreNativeInputPlayerLoopSteps();
void ClearNativeInputPlayerLoopSteps();

// Inline: back ends queue events one at a time, and on the main thread the
// common case is a copy into its batch, cheaper than the call around it.
inline void QueueNativeInputEvent(const void* event)
{
    NativeInputEventBatch* batch = NativeInputQueueing::g_MainThreadBatch.load(std::memory_order_relaxed);
    if (batch == nullptr || event == nullptr)
        return;
    uint32_t size = 0;
    std::memcpy(&size, static_cast<const uint8_t*>(event) + 4, sizeof size);
    // Checked on every path: a larger record would overrun the drain's copy
    // and one beyond the ring could never fit.
    if (size < kNativeInputEventMinSize || size > kNativeInputEventMaxSize)
        return;
    // The calling thread's handle is never 0, so it can equal the stored
    // main thread's only once that is stored: the same answer as IsMainThread.
    if (__builtin_expect(pthread_equal(CurrentThreadHandle(), GetMainThreadID()) != 0 && batch->HasRoomFor(size), 1))
    {
        batch->AppendInPlace(event, size);
        return;
    }
    NativeInputQueueing::QueueOffTheFastPath(*batch, event, size);
}
