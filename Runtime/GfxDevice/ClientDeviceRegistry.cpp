#include "Runtime/GfxDevice/ClientDeviceRegistry.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecorder.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/GfxJobClientDevices.h"
#include "Runtime/GfxDevice/threaded/GfxStreamBlockPool.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/Mutex.h"

namespace
{
struct DeviceLists
{
    // Guards both lists: the main thread takes devices, the worker gives them back.
    Mutex lock;
    // In the order they were handed out.
    dynamic_array<GfxCommandRecorder*> inUse{kMemDynamicArray};
    // Reused last in, first out.
    dynamic_array<GfxCommandRecorder*> free{kMemDynamicArray};
};
DeviceLists gClientDevices;

bool RemoveKeepingOrder(dynamic_array<GfxCommandRecorder*>& list, GfxCommandRecorder* device)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] != device)
            continue;
        for (size_t j = i + 1; j < list.size(); ++j)
            list[j - 1] = list[j];
        list.pop_back();
        return true;
    }
    return false;
}

void DestroyClientDevice(GfxCommandRecorder* device, GfxCommandRecorder* main)
{
    device->CleanUpThroughStreamOf(main);
    DeleteLabelled(device, kMemGfxDevice);
}
} // namespace

GfxCommandRecorder* ClientDeviceRegistry::AcquireClientDevice(GfxDeviceWorker* worker)
{
    GfxCommandRecorder* device = nullptr;
    {
        Mutex::AutoLock lock(gClientDevices.lock);
        if (!gClientDevices.free.empty())
        {
            device = gClientDevices.free.back();
            gClientDevices.free.pop_back();
        }
    }
    if (device == nullptr)
    {
        device = new (kMemGfxDevice, 32, __FILE__, __LINE__) GfxCommandRecorder(kMemGfxDevice, 1, 0);
        device->BorrowWorker(worker);
        device->AttachRealDevice(worker != nullptr ? worker->GetRealDevice() : nullptr);
    }
    Mutex::AutoLock lock(gClientDevices.lock);
    gClientDevices.inUse.push_back(device);
    return device;
}

void ClientDeviceRegistry::ReleaseClientDevice(GfxCommandRecorder* device)
{
    if (IsMainThread())
        return;
    Mutex::AutoLock lock(gClientDevices.lock);
    if (device == nullptr || !RemoveKeepingOrder(gClientDevices.inUse, device))
    {
        LogMessage("Didn't find device in ReleaseClientDevice()", 0, __FILE__, __LINE__, kLogModeError, 0, 0, 0);
        return;
    }
    // The job has published its last command and the worker has read it.
    if (SecondaryCommandStream* stream = device->GetSecondaryStream())
        stream->ReleaseBlocks();
    gClientDevices.free.push_back(device);
}

void ClientDeviceRegistry::ReleaseAll(GfxDevice* mainDevice)
{
    bool any = false;
    {
        Mutex::AutoLock lock(gClientDevices.lock);
        any = !gClientDevices.inUse.empty() || !gClientDevices.free.empty();
    }
    // No job may still write a stream, nor the worker still read one, when
    // the devices go: the jobs end, then the worker passes every job stream.
    if (any && mainDevice != nullptr)
    {
        mainDevice->SyncAsyncJobs();
        mainDevice->FinishRendering();
    }
    auto* main = dynamic_cast<GfxCommandRecorder*>(mainDevice);
    Mutex::AutoLock lock(gClientDevices.lock);
    for (GfxCommandRecorder* device : gClientDevices.free)
        DestroyClientDevice(device, main);
    for (GfxCommandRecorder* device : gClientDevices.inUse)
        DestroyClientDevice(device, main);
    gClientDevices.free.FreeStorage();
    gClientDevices.inUse.FreeStorage();
    StreamBlockPool::Trim();
}

std::size_t ClientDeviceRegistry::GetInUseCount()
{
    Mutex::AutoLock lock(gClientDevices.lock);
    return gClientDevices.inUse.size();
}

std::size_t ClientDeviceRegistry::GetFreeCount()
{
    Mutex::AutoLock lock(gClientDevices.lock);
    return gClientDevices.free.size();
}
