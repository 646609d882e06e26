// The process-wide device pointers, the per-thread device slot, and the
// shut-down order of the devices.

#include <pthread.h>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/GfxDevice/ClientDeviceRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureHandleTable.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/2D/GPUFencePool.h"
#include "Runtime/Rendering/RenderTextureLookup.h"
#include "Runtime/Rendering/TransientGeometryFrame.h"
#include "Runtime/Threading/Mutex.h"

namespace
{
// Written only while no other thread uses a device (creation, shut-down),
// read without a lock.
GfxDevice* gMainDevice = nullptr;
GfxDevice* gRealDevice = nullptr;
int gThreadingMode = 0;

// One key for every thread's device; made and destroyed with the process.
struct DeviceSlotKey
{
    DeviceSlotKey() { pthread_key_create(&key, nullptr); }
    ~DeviceSlotKey() { pthread_key_delete(key); }
    pthread_key_t key;
};
DeviceSlotKey gSlot;

// Static initialisation runs on the main thread: it owns the real device
// until a creator hands it over.
ThreadId gRealDeviceThread = CurrentThreadId();

Mutex gTransientGeometryCreationMutex;

// Recreating the key empties every thread's slot when the engine cleans up.
void ResetDeviceSlots(void*)
{
    pthread_key_delete(gSlot.key);
    pthread_key_create(&gSlot.key, nullptr);
}
RegisterRuntimeInitializeAndCleanup gResetDeviceSlots(nullptr, ResetDeviceSlots, -1000000);

GfxDevice* GetThreadSlot()
{
    return static_cast<GfxDevice*>(pthread_getspecific(gSlot.key));
}

void SetThreadSlot(GfxDevice* device)
{
    pthread_setspecific(gSlot.key, device);
}
} // namespace

GfxDevice& GetGfxDevice()
{
    return *GetThreadSlot();
}

GfxDevice* GetGfxDeviceForThread()
{
    GfxDevice* device = GetThreadSlot();
    return device != nullptr ? device : gMainDevice;
}

bool IsGfxDeviceCreated()
{
    return gMainDevice != nullptr;
}

void SetGfxDevice(GfxDevice* device)
{
    gMainDevice = device;
    SetThreadSlot(device);
}

void SetGfxDeviceForThread(GfxDevice* device)
{
    SetThreadSlot(device);
}

GfxDevice* GetGfxDeviceInThreadSlot()
{
    return GetThreadSlot();
}

GfxDevice* GetRealGfxDevice()
{
    return gRealDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    gRealDevice = device;
}

void SetRealGfxDeviceThread(ThreadId thread)
{
    gRealDeviceThread = thread;
    if (gRealDevice != nullptr)
        gRealDevice->SetRenderThread(thread);
}

bool IsRealGfxDeviceThread()
{
    return pthread_equal(gRealDeviceThread, CurrentThreadId()) != 0;
}

int GetGfxThreadingMode()
{
    return gThreadingMode;
}

void SetGfxThreadingMode(int mode)
{
    gThreadingMode = mode;
}

Mutex& GetTransientGeometryCreationMutex()
{
    return gTransientGeometryCreationMutex;
}

void DestroyRealGfxDevice()
{
    if (gRealDevice == nullptr)
        return;
    AnnounceDeviceShutdownToPlugins();
    DeleteLabelled(gRealDevice, kMemGfxDevice);
    gRealDevice = nullptr;
}

void DestroyMainGfxDevice()
{
    ClientDeviceRegistry::ReleaseAll(gMainDevice);
    if (gMainDevice == nullptr)
        return;
    // Nothing may keep reaching the freed device: the calling thread's slot,
    // and the real-device pointer when the main device was the real one.
    const bool slotHoldsMain = GetThreadSlot() == gMainDevice;
    const bool mainIsReal = gRealDevice == gMainDevice;
    AnnounceDeviceShutdownToPlugins();
    DeleteLabelled(gMainDevice, kMemGfxDevice);
    gMainDevice = nullptr;
    if (slotHoldsMain)
        SetThreadSlot(nullptr);
    if (mainIsReal)
        gRealDevice = nullptr;
    ResetGraphicsCaps();
    DestroyTextureHandleTable();
    DestroyRenderTextureLookup();
    DestroyGPUFencePool();
}

void SyncAsyncGfxJobs()
{
    GetGfxDevice().SyncAsyncJobs();
}

void GfxDeviceUpdate()
{
    GfxDevice& device = GetGfxDevice();
    if (device.DoesEndOfFrameUpdate())
        return;
    device.SyncAsyncJobs();
    device.AdvanceTransientGeometryFrame(NextTransientGeometryFrame());
    if (IsGPUFencePoolCreated())
        ProcessGPUFencePool();
}
