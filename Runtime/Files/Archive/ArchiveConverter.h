#pragma once
// Turns an archive arriving in pieces (a download) into a file: copied as it
// is when its blocks already suit the target kind, else recompressed through
// an archive writer, while the bytes still arrive. The work runs on the
// thread that appends, or on a worker thread of the converter's own.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/Archive/CompressionKind.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Threading/Thread.h"

class ArchiveConverter;
class ArchiveReader;
class ArchiveWriter;
class FileSystemEntry;
class StreamingMemoryFileData;

class ArchiveConverterCallbacks
{
public:
    virtual ~ArchiveConverterCallbacks() = default;
    // Once, right after the incoming archive opened; false aborts.
    virtual bool OnOpened(ArchiveConverter& converter, ArchiveReader& reader) = 0;
    // Once, when the directory is complete; false aborts.
    virtual bool OnDirectoryKnown(ArchiveConverter& converter, ArchiveReader& reader) = 0;
};

class ArchiveConverter
{
public:
    static constexpr uint64_t kCopyPieceSize = 65536;

    // Threaded: the worker does the work and the callbacks run on it.
    explicit ArchiveConverter(ArchiveConverterCallbacks* callbacks, bool threaded = false);
    ~ArchiveConverter();
    ArchiveConverter(const ArchiveConverter&) = delete;
    ArchiveConverter& operator=(const ArchiveConverter&) = delete;

    // 0 or 1: fine so far (1: more data needed); -1: failed.
    int AppendData(const void* data, uint64_t size);
    // After OnOpened: copy mode when no block needs conversion, else recompression.
    bool SetTarget(const EngineString& path, CompressionKind kind, uint32_t chunkSize);
    bool Finish(uint32_t* crc);
    bool NeedsConversion(CompressionKind kind) const;
    float GetProgress() const;
    uint64_t GetExpectedSize() const;
    void SetWorkerPriority(int priority);
    bool IsOpened() const { return m_Opened; }
    uint64_t GetProcessed() const { return m_Processed; }
    ArchiveReader* GetReader() const { return m_Opened ? m_Reader : nullptr; }

private:
    static void* ArchiveConverterWorker(void* converter);
    int Process();
    int TryOpen();
    // An entry over the incoming bytes whose accessor owns its own stream.
    bool MakeIncomingEntry(FileSystemEntry& entry);
    // The uncompressed bytes from `from` whose stored blocks have all arrived.
    uint64_t AvailableUncompressed(uint64_t from, uint64_t want) const;
    // Where the stored block holding the uncompressed position starts.
    uint64_t StoredStartOfBlockAt(uint64_t position) const;
    void WaitForMoreData();
    // Threaded only: a producer that runs ahead waits for recycled blocks.
    void LimitBuffer(uint32_t chunkSize);
    void StopWorker();

    ArchiveConverterCallbacks* m_Callbacks;
    StreamingMemoryFileData* m_Buffer;
    // Written by the appending thread after the start bytes, read by the
    // worker: sequentially consistent, so the start bytes it covers are seen.
    std::atomic<uint64_t> m_Received;
    ArchiveReader* m_Reader;
    // What opening reads, from the header; 0 until the header has been parsed.
    uint64_t m_BytesNeeded = 0;
    // Progress and state are written by the thread doing the work and read by
    // the owner: atomics; the reader pointer is published by m_Opened.
    std::atomic<uint64_t> m_Processed;
    std::atomic<uint64_t> m_Total;
    std::atomic<bool> m_Opened;
    bool m_DirectoryReported;
    bool m_Failed;
    OpenFileAccess* m_Output;
    ArchiveWriter* m_Writer;
    dynamic_array<uint8_t> m_Work;
    uint32_t m_ChunkSize;
    uint8_t m_Start[13];
    uint32_t m_StartSize;
    Thread m_Worker;
    bool m_Threaded;
    bool m_WorkerStarted;
    // Set by the worker, read by the owner's appends: a lone flag.
    std::atomic<bool> m_WorkerFailed;
    // Set by the owner before it aborts the buffer's waits, so a worker woken
    // by that abort sees it and leaves.
    std::atomic<bool> m_StopWorker;
};
