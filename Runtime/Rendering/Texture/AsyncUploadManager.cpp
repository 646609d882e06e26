#include "Runtime/Rendering/Texture/AsyncUploadManager.h"

#include <new>

#include "Runtime/Assets/PreloadManagerFrameCalls.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"

namespace
{
void FrameStepOfTheManager()
{
    GetAsyncUploadManager().FrameStep(AsyncUploadManager::kDefaultTimeSliceMs,
                                      AsyncUploadManager::kDefaultBufferSizeMB);
}

bool PendingUploadOfTheManager(Object& object, PendingUpload& out)
{
    return GetAsyncUploadManager().GetPendingUpload(object, out);
}

const PreloadUploadCalls kPreloadUploadCalls = {&FrameStepOfTheManager, &PendingUploadOfTheManager,
                                                &AsyncUploadManager::IsUploadComplete};

// The loading queue asks the uploads through these from the runtime's start.
void InstallPreloadUploadCalls(void*)
{
    SetPreloadUploadCalls(&kPreloadUploadCalls);
}

void RemovePreloadUploadCalls(void*)
{
    SetPreloadUploadCalls(nullptr);
}

RegisterRuntimeInitializeAndCleanup g_PreloadUploadRegistration(&InstallPreloadUploadCalls, &RemovePreloadUploadCalls,
                                                                0, nullptr);
} // namespace

AsyncUploadManager::AsyncUploadManager() : m_Entries(kMemGfxDevice), m_NextFence(1), m_HasQueued(false) {}

AsyncUploadManager::~AsyncUploadManager()
{
    for (Entry& entry : m_Entries)
        DeleteLabelled(entry.handle, kMemGfxDevice);
}

void AsyncUploadManager::QueueUpload(InstanceID texture)
{
    Mutex::AutoLock lock(m_Lock);
    AsyncUploadHandle* handle = nullptr;
    for (Entry& entry : m_Entries)
    {
        if (entry.texture == texture)
            handle = entry.handle;
    }
    if (handle == nullptr)
    {
        handle = new (kMemGfxDevice, 16, __FILE__, __LINE__) AsyncUploadHandle();
        if (handle == nullptr)
            return;
        m_Entries.push_back(Entry{texture, handle});
    }
    const int32_t fence = m_NextFence;
    // Fence 0 means "none"; the counter skips it when it wraps.
    m_NextFence = m_NextFence == 0x7fffffff ? 1 : m_NextFence + 1;
    handle->fence.store(fence, std::memory_order_release);
    m_HasQueued = true;
}

bool AsyncUploadManager::GetPendingUpload(const Object& object, PendingUpload& out)
{
    Mutex::AutoLock lock(m_Lock);
    for (const Entry& entry : m_Entries)
    {
        if (entry.texture != object.GetInstanceID())
            continue;
        const int32_t fence = entry.handle->fence.load(std::memory_order_acquire);
        if (fence == 0)
            return false;
        out.handle = entry.handle;
        out.fence = fence;
        return true;
    }
    return false;
}

bool AsyncUploadManager::IsUploadComplete(const void* handle, int32_t fence)
{
    if (handle == nullptr)
        return true;
    return static_cast<const AsyncUploadHandle*>(handle)->fence.load(std::memory_order_acquire) != fence;
}

void AsyncUploadManager::FrameStep(int32_t timeSliceMs, int32_t bufferSizeMB)
{
    if (IsGfxDeviceCreated())
        GetGfxDevice().ScheduleAsyncUpload(timeSliceMs, bufferSizeMB, 0);
    Mutex::AutoLock lock(m_Lock);
    if (!m_HasQueued)
        return;
    // The device takes the data within the step, so every queued upload
    // completes here.
    for (Entry& entry : m_Entries)
        entry.handle->fence.store(0, std::memory_order_release);
    m_HasQueued = false;
}

AsyncUploadManager& GetAsyncUploadManager()
{
    // Lives to process exit: the loading queue may ask it until then.
    static AsyncUploadManager* manager = new (kMemGfxDevice, 16, __FILE__, __LINE__) AsyncUploadManager();
    return *manager;
}
