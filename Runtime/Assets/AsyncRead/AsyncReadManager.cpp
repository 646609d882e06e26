#include "Runtime/Assets/AsyncRead/AsyncReadManager.h"

#include <new>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileAccessInterface.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
AsyncReadManager* g_AsyncReadManager = nullptr;

// Engine initialisation creates the manager before any file is read through
// it; the runtime clean-ups, run before the file system goes, destroy it.
void CreateAsyncReadManagerAtStart(void*)
{
    CreateAsyncReadManager();
}

void DestroyAsyncReadManagerAtStop(void*)
{
    DestroyAsyncReadManager();
}

const RegisterRuntimeInitializeAndCleanup s_AsyncReadManagerRegistration(&CreateAsyncReadManagerAtStart,
                                                                         &DestroyAsyncReadManagerAtStop, 0);
} // namespace

AsyncReadFileCache::AsyncReadFileCache() : m_Clock(0)
{
    for (Slot& slot : m_Slots)
    {
        slot.file = nullptr;
        slot.path = EngineString(kMemFile);
        slot.stamp = 0;
    }
}

AsyncReadFileCache::~AsyncReadFileCache()
{
    CloseAll();
}

void AsyncReadFileCache::CloseSlot(Slot& slot)
{
    if (slot.file != nullptr)
    {
        slot.file->Close();
        DeleteLabelled(slot.file, kMemFile);
    }
    slot.file = nullptr;
    slot.path.clear();
    slot.stamp = 0;
}

File* AsyncReadFileCache::GetFile(const EngineString& path)
{
    ++m_Clock;
    for (Slot& slot : m_Slots)
    {
        if (slot.file != nullptr && slot.path == path)
        {
            slot.stamp = m_Clock;
            return slot.file;
        }
    }
    // Free slots carry stamp 0 and are taken first; ties go to the lowest index.
    Slot* chosen = &m_Slots[0];
    for (Slot& slot : m_Slots)
        if (slot.stamp < chosen->stamp)
            chosen = &slot;
    CloseSlot(*chosen);
    chosen->file = new (kMemFile, 16, "", __LINE__) File();
    if (chosen->file == nullptr || !chosen->file->Open(path, kFileRead, 0))
    {
        CloseSlot(*chosen);
        const EngineString message = PrintfToString("Could not open file %s for read", path.c_str());
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return nullptr;
    }
    chosen->stamp = m_Clock;
    chosen->path = path;
    return chosen->file;
}

void AsyncReadFileCache::CloseFile(const EngineString& path)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.file != nullptr && slot.path == path)
        {
            CloseSlot(slot);
            return;
        }
    }
}

void AsyncReadFileCache::CloseAll()
{
    for (Slot& slot : m_Slots)
        CloseSlot(slot);
}

AsyncReadManager::AsyncReadManager() : m_Queue(kMemFile)
{
    m_Queue.reserve(16);
    m_Worker.SetName("AsyncReadManager");
    m_Worker.Start(&AsyncReadManager::WorkerEntry, this);
}

AsyncReadManager::~AsyncReadManager()
{
    m_Worker.RequestStop();
    m_WakeUp.Signal();
    m_Worker.Join(false);
    m_OpenFilesLock.Lock();
    m_OpenFiles.CloseAll();
    m_OpenFilesLock.Unlock();
    // Commands still queued would leave their waiters blocked for good: fail them.
    Mutex::AutoLock lock(m_QueueLock);
    for (AsyncReadCommand* command : m_Queue)
        CompleteUnderLock(*command, kAsyncReadFailed);
    m_Queue.clear();
}

void* AsyncReadManager::WorkerEntry(void* manager)
{
    static_cast<AsyncReadManager*>(manager)->WorkerLoop();
    return nullptr;
}

void AsyncReadManager::Request(AsyncReadCommand& command)
{
    {
        Mutex::AutoLock lock(m_QueueLock);
        command.status.store(kAsyncReadQueued, std::memory_order_relaxed);
        if (!m_Queue.push_back(&command))
        {
            CompleteUnderLock(command, kAsyncReadFailed);
            return;
        }
    }
    m_WakeUp.Signal();
}

void AsyncReadManager::CompleteUnderLock(AsyncReadCommand& command, int32_t status)
{
    // Once the status leaves 1 the owner may reuse or destroy the command, so
    // the waiting flag is read first. A waiter that set it is blocked until the
    // post below and keeps the command alive; a later waiter needs the lock,
    // held here, and then sees the new status.
    const bool wake = command.waiting;
    // Release: a waiter that sees the status also sees the filled buffer.
    command.status.store(status, std::memory_order_release);
    if (wake)
        command.completion.Signal();
}

void AsyncReadManager::SetStatus(AsyncReadCommand& command, int32_t status)
{
    Mutex::AutoLock lock(m_QueueLock);
    CompleteUnderLock(command, status);
}

void AsyncReadManager::WaitForCompletion(AsyncReadCommand& command)
{
    if (command.status.load(std::memory_order_acquire) != kAsyncReadQueued)
        return;
    {
        Mutex::AutoLock lock(m_QueueLock);
        // A completion between the first look and the lock is seen here, so no post is lost.
        if (command.status.load(std::memory_order_acquire) != kAsyncReadQueued)
            return;
        command.waiting = true;
    }
    command.completion.WaitForSignal();
    // Only the command is touched after the wait: the manager may be destroyed by now.
    command.waiting = false;
}

int32_t AsyncReadManager::ReadThroughCache(AsyncReadCommand& command)
{
    File* file = m_OpenFiles.GetFile(command.path);
    if (file == nullptr)
        return kAsyncReadFailed;
    const uint64_t read = file->Read(command.offset, command.buffer, command.size);
    return read == command.size ? kAsyncReadDone : kAsyncReadFailed;
}

void AsyncReadManager::SyncRead(AsyncReadCommand& command)
{
    Mutex::AutoLock lock(m_OpenFilesLock);
    command.status.store(ReadThroughCache(command), std::memory_order_release);
}

void AsyncReadManager::CloseFile(const EngineString& path)
{
    Mutex::AutoLock lock(m_OpenFilesLock);
    m_OpenFiles.CloseFile(path);
}

void AsyncReadManager::CloseAllFiles()
{
    Mutex::AutoLock lock(m_OpenFilesLock);
    m_OpenFiles.CloseAll();
}

void AsyncReadManager::WorkerLoop()
{
    dynamic_array<AsyncReadCommand*> batch(kMemFile);
    batch.reserve(16);
    while (!m_Worker.IsStopRequested())
    {
        m_WakeUp.WaitForSignal();
        {
            Mutex::AutoLock lock(m_QueueLock);
            if (batch.reserve(m_Queue.size()))
            {
                for (AsyncReadCommand* command : m_Queue)
                    batch.push_back(command);
                m_Queue.clear();
            }
        }
        // Reads happen without the queue lock, so requesters are never blocked by file access.
        for (AsyncReadCommand* command : batch)
        {
            int32_t result = kAsyncReadFailed;
            if (command->cancel.load(std::memory_order_relaxed) == 0)
            {
                Mutex::AutoLock lock(m_OpenFilesLock);
                result = ReadThroughCache(*command);
            }
            Mutex::AutoLock lock(m_QueueLock);
            CompleteUnderLock(*command, result);
        }
        batch.clear();
    }
}

void CreateAsyncReadManager()
{
    if (g_AsyncReadManager == nullptr)
        g_AsyncReadManager = new (kMemFile, 16, "", __LINE__) AsyncReadManager();
}

void DestroyAsyncReadManager()
{
    DeleteLabelled(g_AsyncReadManager, kMemFile);
    g_AsyncReadManager = nullptr;
}

AsyncReadManager* GetAsyncReadManager()
{
    return g_AsyncReadManager;
}
