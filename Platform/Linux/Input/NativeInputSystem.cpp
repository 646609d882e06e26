#include "Platform/Linux/Input/NativeInputSystem.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Player/ElapsedWallClock.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Player/PlayerLoopSlotTable.h"
#include "Runtime/Threading/ConcurrentRingBuffer.h"
#include "Runtime/Threading/ReadWriteLock.h"
#include "Runtime/Threading/SleepSeconds.h"

namespace
{
constexpr char kInputModuleAssembly[] = "OrvixEngine.InputModule.dll";
constexpr char kInputModuleNamespace[] = "OrvixEngineInternal.Input";
constexpr char kInputModuleClass[] = "NativeInputSystem";
constexpr double kFullRingRetrySeconds = 0.001;
constexpr size_t kCacheLine = 64;

struct PendingDiscovery
{
    PendingDiscovery() = default;
    PendingDiscovery(int32_t deviceId, const EngineString& text, NativeInputDevice* nativeDevice)
        : id(deviceId), descriptor(text), device(nativeDevice)
    {
    }
    int32_t id = 0;
    EngineString descriptor{kMemInput};
    NativeInputDevice* device = nullptr;
};

struct NativeDeviceEntry
{
    int32_t id;
    NativeInputDevice* device;
};

using EventBatch = NativeInputEventBatch;

struct NativeInputState
{
    ConcurrentRingBuffer ring;
    // Events written to the ring and not yet drained. Acquire/release pairs
    // with the ring's own ordering; the count only bounds one drain. Every
    // producer writes it, so it has a line of its own.
    alignas(kCacheLine) std::atomic<int64_t> ringEventCount{0};
    // Relaxed: a hint to producers, read on every full-ring retry.
    alignas(kCacheLine) std::atomic<int64_t> dropFlag{0};
    // From here on the main thread's alone, away from the producers' lines.
    alignas(kCacheLine) EventBatch events;
    // Events the main thread queues while the managed side holds the batch.
    EventBatch lateEvents;
    bool delivering = false;
    // Guards lastDeviceId and both device lists.
    ReadWriteLock deviceLock;
    int32_t lastDeviceId = 0;
    // Written by the managed side on the main thread, read at delivery.
    bool hasDiscoveryCallback = false;
    dynamic_array<PendingDiscovery> pendingDiscoveries{kMemDynamicArray};
    dynamic_array<NativeDeviceEntry> nativeDevices{kMemDynamicArray};
    float pollingFrequency = 30.0f;
};

NativeInputState* g_State = nullptr;
const NativeInputCallbacks* g_CallbacksOverride = nullptr;

struct ManagedMethodCache
{
    MonoMethod* notifyDeviceDiscovered = nullptr;
    MonoMethod* notifyEvents = nullptr;
    MonoMethod* notifyUpdate = nullptr;
};
ManagedMethodCache* g_MethodCache = nullptr;

MonoMethod* FindInputModuleMethod(const char* method)
{
    ManagedCall lookup;
    lookup.InitForMethodByName(kInputModuleAssembly, kInputModuleNamespace, kInputModuleClass, method);
    MonoMethod* found = lookup.GetMethod();
    if (found == nullptr)
    {
        const EngineString message = PrintfToString("Unable to find method %s in [%s]%s.%s", method,
                                                    kInputModuleAssembly, kInputModuleNamespace, kInputModuleClass);
        LogMessage(message.c_str(), 0, "", 0, kLogModeError, 0, 0, 0);
    }
    return found;
}

const ManagedMethodCache* GetMethodCache()
{
    if (g_MethodCache == nullptr)
        RefillNativeInputMethodCache();
    return g_MethodCache;
}

// The record NotifyDeviceDiscovered takes by reference.
struct ManagedDiscoveryRecord
{
    int32_t deviceId;
    ManagedStringRef descriptor;
};

void ManagedNotifyDeviceDiscovered(int32_t deviceId, const EngineString& descriptor)
{
    const ManagedMethodCache* cache = GetMethodCache();
    if (cache == nullptr || cache->notifyDeviceDiscovered == nullptr)
        return;
    ManagedDiscoveryRecord record{deviceId,
                                  NewManagedStringLen(descriptor.c_str(), static_cast<int32_t>(descriptor.size()))};
    ManagedCall call;
    call.InitForMethod(cache->notifyDeviceDiscovered);
    call.AddValueRef(&record);
    call.Invoke();
}

void ManagedNotifyEvents(int32_t eventCount, const void* events)
{
    const ManagedMethodCache* cache = GetMethodCache();
    if (cache == nullptr || cache->notifyEvents == nullptr)
        return;
    ManagedCall call;
    call.InitForMethod(cache->notifyEvents);
    call.AddInt(eventCount);
    call.AddPointer(const_cast<void*>(events));
    call.Invoke();
}

void ManagedNotifyUpdate(int32_t updateMode)
{
    const ManagedMethodCache* cache = GetMethodCache();
    if (cache == nullptr || cache->notifyUpdate == nullptr)
        return;
    ManagedCall call;
    call.InitForMethod(cache->notifyUpdate);
    call.AddInt(updateMode);
    call.Invoke();
}

// The entries of the managed methods that exist now.
NativeInputCallbacks CurrentCallbacks()
{
    if (g_CallbacksOverride != nullptr)
        return *g_CallbacksOverride;
    NativeInputCallbacks callbacks;
    const ManagedMethodCache* cache = GetMethodCache();
    if (cache == nullptr)
        return callbacks;
    if (cache->notifyDeviceDiscovered != nullptr)
        callbacks.notifyDeviceDiscovered = &ManagedNotifyDeviceDiscovered;
    if (cache->notifyEvents != nullptr)
        callbacks.notifyEvents = &ManagedNotifyEvents;
    if (cache->notifyUpdate != nullptr)
        callbacks.notifyUpdate = &ManagedNotifyUpdate;
    return callbacks;
}

bool IsValidEventSize(uint32_t size)
{
    return size >= kNativeInputEventMinSize && size <= kNativeInputEventMaxSize;
}

void QueueFromOtherThread(const void* event, uint32_t size)
{
    NativeInputState* live = g_State;
    if (live == nullptr)
        return;
    NativeInputState& state = *live;
    ConcurrentRingBuffer::Reservation reservation;
    while (!state.ring.Reserve(size, reservation))
    {
        if (state.dropFlag.load(std::memory_order_relaxed) != 0)
            return;
        SleepSeconds(kFullRingRetrySeconds);
    }
    state.ring.Write(reservation, event);
    // Release: a drain that reads the count finds the record committed.
    state.ringEventCount.fetch_add(1, std::memory_order_release);
}

void FillHeader(uint8_t* event, uint32_t type, uint32_t size, int32_t deviceId, double time)
{
    NativeInputEventHeader header{type, size, deviceId, time};
    std::memcpy(event, &header, sizeof header);
}

template<class T> void Put(uint8_t* event, size_t offset, T value)
{
    std::memcpy(event + offset, &value, sizeof value);
}

void ReportConnection(uint32_t type, int32_t deviceId, double time)
{
    NativeInputState* state = g_State;
    if (state == nullptr || deviceId < 1)
        return;
    state->deviceLock.ReadLock();
    const int32_t last = state->lastDeviceId;
    state->deviceLock.ReadUnlock();
    if (deviceId > last)
        return;
    if (time < 0.0)
        time = GetNativeInputTime();
    uint8_t event[kNativeInputEventHeaderSize];
    FillHeader(event, type, sizeof event, deviceId, time);
    QueueNativeInputEvent(event);
}

NativeInputDevice* FindNativeDevice(int32_t deviceId)
{
    NativeInputState* state = g_State;
    if (state == nullptr)
        return nullptr;
    NativeInputDevice* found = nullptr;
    state->deviceLock.ReadLock();
    for (const NativeDeviceEntry& entry : state->nativeDevices)
    {
        if (entry.id == deviceId)
        {
            found = entry.device;
            break;
        }
    }
    state->deviceLock.ReadUnlock();
    return found;
}

void NativeInputUpdateA()
{
    NotifyNativeInputUpdate(kNativeInputBeforeFixedLoop);
}

void NativeInputFixedUpdate()
{
    SendNativeInputEvents();
    NotifyNativeInputUpdate(kNativeInputFixedUpdate);
}

void NativeInputFixedStepEnd()
{
    NotifyNativeInputUpdate(kNativeInputFixedStepEnd);
}

void NativeInputDynamicUpdate()
{
    SendNativeInputEvents();
    NotifyNativeInputUpdate(kNativeInputDynamicUpdate);
}

void NativeInputBeforeRenderHook()
{
    NotifyNativeInputUpdate(kNativeInputBeforeRender);
    SendNativeInputEvents();
    NotifyNativeInputUpdate(kNativeInputAfterBeforeRenderDelivery);
}

void InitializeState(void*)
{
    CreateNativeInputSystem();
}

void CleanupState(void*)
{
    DestroyNativeInputSystem();
}

const RegisterRuntimeInitializeAndCleanup s_NativeInputRegistration(&InitializeState, &CleanupState, 0);
} // namespace

void RefillNativeInputMethodCache()
{
    if (g_MethodCache == nullptr)
        g_MethodCache = new (kMemScriptManager, 16, __FILE__, __LINE__) ManagedMethodCache;
    if (g_MethodCache == nullptr)
        return;
    g_MethodCache->notifyDeviceDiscovered = FindInputModuleMethod("NotifyDeviceDiscovered");
    g_MethodCache->notifyEvents = FindInputModuleMethod("NotifyEvents");
    g_MethodCache->notifyUpdate = FindInputModuleMethod("NotifyUpdate");
}

void ClearNativeInputMethodCache()
{
    DeleteLabelled(g_MethodCache, kMemScriptManager);
    g_MethodCache = nullptr;
}

void SetNativeInputCallbacks(const NativeInputCallbacks* callbacks)
{
    g_CallbacksOverride = callbacks;
}

void CreateNativeInputSystem()
{
    if (g_State != nullptr)
        return;
    NativeInputState* state = new (kMemInput, alignof(NativeInputState), __FILE__, __LINE__) NativeInputState;
    if (state == nullptr)
        return;
    if (!state->ring.Create(kNativeInputRingSize) ||
        !state->events.bytes.resize_uninitialized(kNativeInputInitialBufferSize, true))
    {
        DeleteLabelled(state, kMemInput);
        return;
    }
    NativeInputQueueing::g_MainThreadBatch.store(&state->events, std::memory_order_relaxed);
    g_State = state;
}

void DestroyNativeInputSystem()
{
    NativeInputState* state = g_State;
    if (state == nullptr)
        return;
    // A producer still waiting for room gives up instead of waiting forever.
    state->dropFlag.store(1, std::memory_order_relaxed);
    g_State = nullptr;
    NativeInputQueueing::g_MainThreadBatch.store(nullptr, std::memory_order_relaxed);
    DeleteLabelled(state, kMemInput);
}

bool NativeInputSystemExists()
{
    return g_State != nullptr;
}

uint32_t GetNativeInputEventBufferSize()
{
    return g_State != nullptr ? static_cast<uint32_t>(g_State->events.bytes.size()) : 0;
}

int32_t GetNativeInputBufferedEventCount()
{
    return g_State != nullptr ? g_State->events.eventCount : 0;
}

int32_t ReportNativeInputDevice(const EngineString& descriptor, NativeInputDevice* device)
{
    NativeInputState* state = g_State;
    if (state == nullptr)
        return 0;
    state->deviceLock.WriteLock();
    const int32_t id = ++state->lastDeviceId;
    state->pendingDiscoveries.push_back(PendingDiscovery(id, descriptor, device));
    if (device != nullptr)
        state->nativeDevices.push_back(NativeDeviceEntry{id, device});
    state->deviceLock.WriteUnlock();
    return id;
}

void ForgetNativeInputDevice(const NativeInputDevice* device)
{
    NativeInputState* state = g_State;
    if (state == nullptr || device == nullptr)
        return;
    state->deviceLock.WriteLock();
    size_t kept = 0;
    for (size_t i = 0; i < state->nativeDevices.size(); ++i)
    {
        if (state->nativeDevices[i].device != device)
            state->nativeDevices[kept++] = state->nativeDevices[i];
    }
    state->nativeDevices.resize_uninitialized(kept);
    for (PendingDiscovery& pending : state->pendingDiscoveries)
    {
        if (pending.device == device)
            pending.device = nullptr;
    }
    state->deviceLock.WriteUnlock();
}

void ReportNativeInputDeviceDisconnect(int32_t deviceId, double time)
{
    ReportConnection(kNativeEventDisconnect, deviceId, time);
}

void ReportNativeInputDeviceReconnect(int32_t deviceId, double time)
{
    ReportConnection(kNativeEventReconnect, deviceId, time);
}

bool NativeInputEventBatch::Append(const void* event, uint32_t size)
{
    if (!HasRoomFor(size))
    {
        const size_t grown = bytes.size() + (size > kNativeInputBufferGrowth ? size : kNativeInputBufferGrowth);
        if (!bytes.resize_uninitialized(grown, true))
            return false;
    }
    AppendInPlace(event, size);
    return true;
}

std::atomic<NativeInputEventBatch*> NativeInputQueueing::g_MainThreadBatch{nullptr};

void NativeInputQueueing::QueueOffTheFastPath(NativeInputEventBatch& mainThreadBatch, const void* event,
                                              uint32_t size)
{
    if (IsMainThread())
        mainThreadBatch.Append(event, size);
    else
        QueueFromOtherThread(event, size);
}

void SendNativeInputEvent(const void* event)
{
    QueueNativeInputEvent(event);
}

void QueueNativeValueEvent(uint32_t type, int32_t deviceId, double time, int32_t value)
{
    uint8_t event[24] = {};
    FillHeader(event, type, sizeof event, deviceId, time);
    Put(event, 20, value);
    QueueNativeInputEvent(event);
}

void QueueNativeControlEvent(uint32_t type, int32_t deviceId, double time, int32_t control, int32_t intValue,
                             double floatValue)
{
    uint8_t event[36] = {};
    FillHeader(event, type, sizeof event, deviceId, time);
    Put(event, 20, control);
    Put(event, 24, intValue);
    Put(event, 28, floatValue);
    QueueNativeInputEvent(event);
}

void QueueNativeClickEvent(uint32_t type, int32_t deviceId, double time, bool pressed, int32_t button,
                           int32_t clickCount)
{
    uint8_t event[32] = {};
    FillHeader(event, type, sizeof event, deviceId, time);
    event[20] = pressed ? 1 : 0;
    Put(event, 24, button);
    Put(event, 28, clickCount);
    QueueNativeInputEvent(event);
}

void QueueNativePointerEvent(uint32_t type, int32_t deviceId, double time, float x, float y, float deltaX, float deltaY,
                             int32_t displayIndex)
{
    uint8_t event[80] = {};
    FillHeader(event, type, sizeof event, deviceId, time);
    Put(event, 24, x);
    Put(event, 28, y);
    Put(event, 36, deltaX);
    Put(event, 40, deltaY);
    Put(event, 76, displayIndex);
    QueueNativeInputEvent(event);
}

void QueueNativeTrackingEvent(uint32_t type, int32_t deviceId, double time, int32_t value,
                              const uint8_t (&trackingState)[80])
{
    uint8_t event[104] = {};
    FillHeader(event, type, sizeof event, deviceId, time);
    Put(event, 20, value);
    std::memcpy(event + 24, trackingState, sizeof trackingState);
    QueueNativeInputEvent(event);
}

double GetNativeInputTime()
{
    return ElapsedWallClockSeconds();
}

void SendNativeInputEvents()
{
    NativeInputState* state = g_State;
    if (state == nullptr || state->delivering)
        return;
    const NativeInputCallbacks callbacks = CurrentCallbacks();

    if (callbacks.notifyDeviceDiscovered != nullptr)
    {
        // The list is taken out under the lock and delivered after it: a
        // device the managed side reports from inside the call would
        // otherwise wait on the lock this delivery holds.
        dynamic_array<PendingDiscovery> discoveries(kMemDynamicArray);
        state->deviceLock.WriteLock();
        if (state->hasDiscoveryCallback && !state->pendingDiscoveries.empty())
        {
            for (const PendingDiscovery& pending : state->pendingDiscoveries)
                discoveries.push_back(pending);
            state->pendingDiscoveries.FreeStorage();
        }
        state->deviceLock.WriteUnlock();
        for (const PendingDiscovery& discovery : discoveries)
            callbacks.notifyDeviceDiscovered(discovery.id, discovery.descriptor);
    }

    if (callbacks.notifyEvents == nullptr)
        return;
    // Acquire: pairs with the producers' release increments.
    const int64_t ringEvents = state->ringEventCount.load(std::memory_order_acquire);
    if (ringEvents > 0)
    {
        uint8_t scratch[kNativeInputEventMaxSize];
        EventBatch& events = state->events;
        const uint32_t drained = state->ring.ReadBatch(
            static_cast<uint32_t>(ringEvents < INT32_MAX ? ringEvents : INT32_MAX), scratch, sizeof scratch,
            [&events](const void* record, uint32_t length) {
                if (record != nullptr && IsValidEventSize(length))
                    events.Append(record, length);
            });
        // One update for the whole drain: the producers increment the same line.
        state->ringEventCount.fetch_sub(drained, std::memory_order_relaxed);
    }
    state->delivering = true;
    NativeInputQueueing::g_MainThreadBatch.store(&state->lateEvents, std::memory_order_relaxed);
    const int32_t count = state->events.eventCount;
    callbacks.notifyEvents(count, count != 0 ? state->events.bytes.data() : nullptr);
    state->delivering = false;
    NativeInputQueueing::g_MainThreadBatch.store(&state->events, std::memory_order_relaxed);
    state->events.Empty();
    // What the main thread queued meanwhile opens the next batch.
    if (state->lateEvents.eventCount != 0)
    {
        const uint8_t* bytes = state->lateEvents.bytes.data();
        int32_t offset = 0;
        while (offset < state->lateEvents.usedBytes)
        {
            uint32_t size = 0;
            std::memcpy(&size, bytes + offset + 4, sizeof size);
            state->events.Append(bytes + offset, size);
            offset += static_cast<int32_t>(size);
        }
        state->lateEvents.Empty();
    }
}

void NotifyNativeInputUpdate(int32_t updateMode)
{
    const NativeInputCallbacks callbacks = CurrentCallbacks();
    if (callbacks.notifyUpdate != nullptr)
        callbacks.notifyUpdate(updateMode);
}

int64_t SendNativeDeviceOutput(int32_t deviceId, int32_t outputType, const void* data, int32_t size)
{
    NativeInputDevice* device = FindNativeDevice(deviceId);
    if (device == nullptr)
        return 0;
    return device->SendOutput(outputType, data, size);
}

bool GetNativeDeviceControlConfiguration(int32_t deviceId, int32_t controlIndex, EngineString& text)
{
    NativeInputDevice* device = FindNativeDevice(deviceId);
    if (device == nullptr)
        return false;
    return device->GetControlConfiguration(controlIndex, text);
}

void InitializeNativeInputSystem()
{
    LogPrintf("New input system (experimental) initialized\n");
    SetNativeInputDropFlag(false);
    NotifyNativeInputUpdate(kNativeInputFixedStepEnd);
}

void SetNativeInputHasDiscoveryCallback(bool has)
{
    if (g_State != nullptr)
        g_State->hasDiscoveryCallback = has;
}

void SetNativeInputPollingFrequency(float hertz)
{
    if (g_State != nullptr)
        g_State->pollingFrequency = hertz;
}

float GetNativeInputPollingFrequency()
{
    return g_State != nullptr ? g_State->pollingFrequency : 0.0f;
}

void SetNativeInputDropFlag(bool drop)
{
    if (g_State != nullptr)
        g_State->dropFlag.store(drop ? 1 : 0, std::memory_order_relaxed);
}

void StoreNativeInputPlayerLoopSteps()
{
    PlayerLoopStep* table = GetPlayerLoopSlotTable();
    table[kPlayerLoopNativeInputUpdateASlot] = &NativeInputUpdateA;
    table[kPlayerLoopNativeInputFixedUpdateSlot] = &NativeInputFixedUpdate;
    table[kPlayerLoopNativeInputFixedStepEndSlot] = &NativeInputFixedStepEnd;
    table[kPlayerLoopNativeInputDynamicUpdateSlot] = &NativeInputDynamicUpdate;
    table[kPlayerLoopNativeInputBeforeRenderHookSlot] = &NativeInputBeforeRenderHook;
}

void ClearNativeInputPlayerLoopSteps()
{
    PlayerLoopStep* table = GetPlayerLoopSlotTable();
    for (int32_t slot : {kPlayerLoopNativeInputUpdateASlot, kPlayerLoopNativeInputFixedUpdateSlot,
                         kPlayerLoopNativeInputFixedStepEndSlot, kPlayerLoopNativeInputDynamicUpdateSlot,
                         kPlayerLoopNativeInputBeforeRenderHookSlot})
        table[slot] = nullptr;
}
