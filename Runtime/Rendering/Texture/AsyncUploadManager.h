#pragma once
// Texture data that reaches the graphics device after the texture was
// loaded: the loading thread queues an upload, a per-frame step hands the
// queued uploads to the device, and whoever integrates the texture waits for
// its fence to move on.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/ObjectTypes.h"
#include "Runtime/Threading/Mutex.h"

class Object;
struct PendingUpload;

// One per texture, kept for the manager's life so that a recorded handle
// stays valid for every later completion test.
struct AsyncUploadHandle
{
    // The fence of the upload in flight; 0 when none is.
    std::atomic<int32_t> fence{0};
};

class AsyncUploadManager
{
public:
    // The time slice and buffer size of a step (milliseconds, megabytes)
    // while the quality settings give none.
    static constexpr int32_t kDefaultTimeSliceMs = 2;
    static constexpr int32_t kDefaultBufferSizeMB = 4;

    AsyncUploadManager();
    ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    // Any thread: the texture's data goes to the device in a later step.
    void QueueUpload(InstanceID texture);
    // Any thread: the handle and fence of the texture's upload in flight;
    // false when it has none (every object that is not a queued texture).
    bool GetPendingUpload(const Object& object, PendingUpload& out);
    // True when the handle's fence is no longer the recorded one.
    static bool IsUploadComplete(const void* handle, int32_t fence);
    // Main thread: runs the device's upload and completes what was queued.
    void FrameStep(int32_t timeSliceMs, int32_t bufferSizeMB);

private:
    struct Entry
    {
        InstanceID texture;
        AsyncUploadHandle* handle;
    };

    // Guards the entries and the fence counter; the fences themselves are
    // atomic so that completion tests take no lock.
    Mutex m_Lock;
    dynamic_array<Entry> m_Entries;
    int32_t m_NextFence;
    bool m_HasQueued;
};

AsyncUploadManager& GetAsyncUploadManager();
