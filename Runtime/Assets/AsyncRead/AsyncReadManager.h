#pragma once
// Reads byte ranges of files on the "AsyncReadManager" thread, or at once on
// the caller's thread, keeping up to ten files open between reads so that
// consecutive reads of one archive or resource file do not reopen it.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Threading/Mutex.h"
#include "Runtime/Threading/Semaphore.h"
#include "Runtime/Threading/Thread.h"

class File;

enum AsyncReadStatus : int32_t
{
    kAsyncReadDone = 0,
    kAsyncReadQueued = 1,
    kAsyncReadFailed = 2,
    // Owners' mark for a command never requested; the manager never writes it.
    kAsyncReadNeverRequested = 3,
};

// Owned by its requester and reused for many reads; the manager only points
// to it while it is queued.
struct AsyncReadCommand
{
    AsyncReadCommand()
        : path(kMemString), buffer(nullptr), size(0), offset(0), status(kAsyncReadNeverRequested), cancel(0),
          waiting(false)
    {
    }
    AsyncReadCommand(const AsyncReadCommand&) = delete;
    AsyncReadCommand& operator=(const AsyncReadCommand&) = delete;

    EngineString path;
    // At least size bytes.
    void* buffer;
    uint64_t size;
    uint64_t offset;
    // Written under the manager's queue lock while queued; read without it by
    // waiters: atomic so the unlocked first look is well defined.
    std::atomic<int32_t> status;
    // Non-zero when the worker takes the command: it fails without being read.
    std::atomic<int32_t> cancel;
    // Set under the manager's queue lock; cleared by the waiter after its wait
    // without the lock, since the manager may be gone by then.
    std::atomic<bool> waiting;
    Semaphore completion;
};

// Ten open files with least-recently-used replacement.
class AsyncReadFileCache
{
public:
    static constexpr int kSlotCount = 10;

    AsyncReadFileCache();
    ~AsyncReadFileCache();
    AsyncReadFileCache(const AsyncReadFileCache&) = delete;
    AsyncReadFileCache& operator=(const AsyncReadFileCache&) = delete;

    // The open file of the path, opening it in a free or least recently used
    // slot; null (with a message) when it cannot be opened.
    File* GetFile(const EngineString& path);
    void CloseFile(const EngineString& path);
    void CloseAll();

private:
    struct Slot
    {
        File* file;
        EngineString path;
        uint32_t stamp;
    };

    void CloseSlot(Slot& slot);

    Slot m_Slots[kSlotCount];
    uint32_t m_Clock;
};

class AsyncReadManager
{
public:
    AsyncReadManager();
    // Stops the worker; commands still queued complete with status 2.
    ~AsyncReadManager();
    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

    // The command belongs to the manager until its status leaves 1.
    void Request(AsyncReadCommand& command);
    // Returns once the status has left 1; at once when it is not 1.
    void WaitForCompletion(AsyncReadCommand& command);
    // Reads on the calling thread; never on a queued command.
    void SyncRead(AsyncReadCommand& command);
    void CloseFile(const EngineString& path);
    void CloseAllFiles();
    // Stores a status and wakes a waiter, as the worker does at completion.
    void SetStatus(AsyncReadCommand& command, int32_t status);

private:
    static void* WorkerEntry(void* manager);
    void WorkerLoop();
    // Under the open-files lock: 0 when exactly size bytes were read, else 2.
    int32_t ReadThroughCache(AsyncReadCommand& command);
    void CompleteUnderLock(AsyncReadCommand& command, int32_t status);

    dynamic_array<AsyncReadCommand*> m_Queue;
    // Guards the queue and every queued command's status and waiting flag.
    Mutex m_QueueLock;
    Thread m_Worker;
    Semaphore m_WakeUp;
    AsyncReadFileCache m_OpenFiles;
    // Guards the open files and every read through them; never held with the queue lock.
    Mutex m_OpenFilesLock;
};

void CreateAsyncReadManager();
void DestroyAsyncReadManager();
AsyncReadManager* GetAsyncReadManager();
