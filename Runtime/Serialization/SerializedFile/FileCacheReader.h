#pragma once
// The cache through which serialized files are read from disk: fixed-size
// blocks of one file in two 16-byte aligned buffers, each block read on
// demand on the calling thread and, with read-ahead, the next block queued
// on the read thread.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Serialization/CachedStream.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileAccess.h"
#include "Runtime/Threading/Semaphore.h"

// One block read. Status: 3 idle, 1 queued, 0 read in full, 2 failed or short.
struct FileCacheReadCommand
{
    enum Status : int32_t
    {
        kCompleted = 0,
        kQueued = 1,
        kFailed = 2,
        kIdle = 3,
    };

    // Reads on the calling thread and posts the semaphore when it was queued.
    void ReadNow();
    // Waits only while queued.
    void Wait();
    int32_t GetStatus() const { return status.load(std::memory_order_acquire); }

    SerializedFileHandle* file = nullptr;
    const EngineString* path = nullptr;
    char* destination = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    uint64_t bytesRead = 0;
    // Written by the read thread after the bytes (release), read before them (acquire).
    std::atomic<int32_t> status{kIdle};
    // Owner thread only: a queued read posts once, and Wait takes that post,
    // so no post is left over to end a later wait early.
    bool awaitingSignal = false;
    Semaphore done;
};

// The read thread's queue: performs the command later with ReadNow. Without
// one, a queued read is performed at once on the queueing thread.
using FileCacheReadQueue = void (*)(FileCacheReadCommand& command);
void SetFileCacheReadQueue(FileCacheReadQueue queue);

class FileCacheReader : public CacheReaderBase
{
public:
    FileCacheReader(MemoryLabel label, const EngineString& path, uint64_t blockSize, bool readAhead);
    ~FileCacheReader() override;
    FileCacheReader(const FileCacheReader&) = delete;
    FileCacheReader& operator=(const FileCacheReader&) = delete;

    void DirectRead(void* dst, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int32_t block, char*& start, char*& end) override;
    void UnlockCacheBlock(int32_t block) override;
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    EngineString GetPathName() const override
    {
        return EngineString(m_Path.c_str(), m_Path.size(), m_Path.GetMemoryLabel());
    }
    uint64_t GetFileLength() const override { return m_FileSize; }

    // For tests: which block each buffer holds (-1 none) and its command.
    int32_t GetBufferBlock(int buffer) const { return m_Buffers[buffer].block; }
    bool IsBufferLocked(int buffer) const { return m_Buffers[buffer].locked != 0; }
    const FileCacheReadCommand& GetCommand(int buffer) const { return m_Commands[buffer]; }

private:
    struct Buffer
    {
        char* data = nullptr;
        int32_t block = -1;
        int32_t locked = 0;
    };

    // False for a block at or past the end of the file.
    bool PrepareCommand(int buffer, int32_t block);
    void FinishBlock(int buffer);
    void QueueReadAhead(int other, int32_t block);

    MemoryLabel m_Label;
    uint64_t m_BlockSize;
    uint64_t m_FileSize = 0;
    EngineString m_Path;
    bool m_ReadAhead;
    SerializedFileHandle m_File;
    Buffer m_Buffers[2];
    FileCacheReadCommand m_Commands[2];
    FileCacheReadCommand m_DirectCommand;
};
