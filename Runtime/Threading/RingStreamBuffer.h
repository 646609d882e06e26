#pragma once

// A single-producer, single-consumer byte stream of records between two
// threads. Each side spins, then sleeps on a semaphore, and is posted by the
// other side only after it announced its sleep. The same class reads a
// finished block of memory (read-only) and serves as a growable one-thread
// buffer; BlockStreamBuffer chains fresh blocks so that its writer never waits.

#include "Runtime/Memory/MemoryLabel.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class Semaphore;

typedef void (*StreamWaitHook)(void* userData, int waiting); // 1 before the sleep, 0 after
typedef bool (*StreamPollFunction)(void* userData);          // true when it did useful work

class RingStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
        kModeBlockChain = 3,
    };

    // Pauses a waiting side spins before it sleeps: a few times what a sleep
    // and its wake-up cost, no more, since a longer spin only keeps a partner
    // that shares the processor from running.
    static constexpr int kSpinsBeforeSleep = 2500;
    static constexpr std::size_t kMinimumGrowSize = 4096;

    RingStreamBuffer(int mode, std::size_t size, MemoryLabel label);
    // Read-only view of `size` bytes that stay the caller's.
    RingStreamBuffer(const void* data, std::size_t size);
    virtual ~RingStreamBuffer();

    RingStreamBuffer(const RingStreamBuffer&) = delete;
    RingStreamBuffer& operator=(const RingStreamBuffer&) = delete;

    // Clears every field without releasing anything.
    virtual void InitializeEmptyReadOnly();

    // One record: a 32-bit length, then the data in chunks of at most
    // `chunkSize` bytes, each aligned to `alignment` when that is above 4.
    // False, with a message and nothing written, when the record can never fit
    // (a chunk beyond the ring) or no room could be made (no block, no memory).
    bool Write(const void* data, std::size_t length, std::size_t alignment = 4, std::size_t chunkSize = 0);
    // Consumes one record of `length` bytes written with the same alignment and
    // chunk size; copies it unless `destination` is null. False when a buffer
    // that cannot wait (read-only, growable) holds less than the record.
    bool Read(void* destination, std::size_t length, std::size_t alignment = 4, std::size_t chunkSize = 0);

    // Fields written and read in place. A field of `size` bytes (padded to 4)
    // starts at the cursor aligned to `alignment` (4 or 8) and never straddles
    // the end of the buffer: it moves to the start of the next lap (or block)
    // instead, waiting for room or data as a record does. Null when the field
    // can never fit or no room could be made.
    void* ReserveField(std::size_t size, std::size_t alignment);
    const void* ReadField(std::size_t size, std::size_t alignment);
    // Makes everything written so far visible to the reader.
    void PublishWritten();
    // Hands everything read so far back to the writer.
    void ReleaseRead() { PublishRead(); }
    // The reader is about to read a record whose fields it uses in place:
    // when it must sleep for the rest of it, everything before the mark goes
    // back to the writer first, so a writer waiting for room is never left
    // waiting on bytes the reader has finished with.
    void MarkReadCommandStart()
    {
        m_Reader.commandStart = static_cast<std::uint32_t>(m_Reader.position) + m_Reader.consumedLaps;
        m_Reader.hasCommandStart = true;
    }
    // Half of the reader's current buffer (0 for a read-only view): the
    // reader's side of the choice between inline and streamed data.
    std::size_t GetReaderHalfSize() const { return m_Mode == kModeReadOnly ? 0 : m_Reader.size / 2; }

    void SignalReader();
    void SignalWriter();
    void ResetWriter();

    std::size_t GetDataSize() const;
    const void* GetReadBuffer() const { return m_Reader.buffer; }
    std::size_t GetHalfSize() const { return m_Writer.size / 2; }
    int GetMode() const { return m_Mode; }
    std::size_t GetBufferSize() const { return m_Writer.size; }

    void SetWriterWaitHook(StreamWaitHook hook, void* userData);
    void SetReaderWaitHook(StreamWaitHook hook, void* userData);
    void SetReaderPollFunction(StreamPollFunction poll, void* userData);

    // Both totals, as wrapping 32-bit values; for diagnostics and for tests
    // that start them near the wrap (only while both sides are idle at 0).
    std::uint32_t GetPublishedReadPosition() const { return m_PublishedRead.value.load(std::memory_order_acquire); }
    std::uint32_t GetPublishedWritePosition() const { return m_PublishedWrite.value.load(std::memory_order_acquire); }
    void StartTotalsAt(std::uint32_t total);

protected:
    // Reader: make [position, end) readable, wrapping or following blocks.
    // False when no writer can ever provide it.
    virtual bool WaitForData(std::size_t& position, std::size_t& end);
    virtual bool WaitForSpace(std::size_t& position, std::size_t& end);
    // Room taken while writing one record: handed on when it is complete,
    // given back when it fails.
    virtual void CommitRecordSpace();
    virtual void AbandonRecordSpace();

    // Every record that the inline path in Write does not take.
    bool WriteRecord(const void* data, std::size_t length, std::size_t alignment, std::size_t chunkSize);
    bool RecordCanFit(std::size_t length, std::size_t alignment, std::size_t chunkSize) const;
    static bool RefuseRecord(std::size_t length);

    void ClearFields();
    void ReleaseBuffer();
    bool SpinThenSleepForData(std::size_t needed);
    void AdaptReaderLooks(std::size_t bytesBeyondNeed);
    void PublishWrite();
    void PublishRead();
    void PublishTotal(std::atomic<std::uint32_t>& total, std::uint32_t value, std::atomic<int>& sleeping,
                      Semaphore* semaphore);
    void ReleaseBeforeCommandStart();

    struct alignas(64) PublishedTotal
    {
        // Wrapping unsigned: differences stay right across 2^32.
        std::atomic<std::uint32_t> value;
    };

    struct alignas(64) ReaderBlock
    {
        char* buffer;
        std::size_t position;
        std::size_t end;
        std::size_t size;
        std::uint32_t consumedLaps;
        std::uint32_t commandStart;
        bool hasCommandStart;
        int pausesPerLook; // while it waits for data; follows how the writer streams
        std::atomic<int> writerSleeping;
    };

    struct alignas(64) WriterBlock
    {
        char* buffer;
        std::size_t position;
        std::size_t end;
        std::size_t size;
        std::uint32_t writtenLaps;
        std::atomic<int> readerSleeping;
    };

    int m_Mode;
    char* m_Buffer;
    MemoryLabel m_Label;
    Semaphore* m_SpaceSemaphore;
    Semaphore* m_DataSemaphore;
    // A line of space between the lines each side writes: processors that
    // fetch lines in pairs would otherwise hand one side's line to the other
    // with its own. (The owner may place the object at 64 bytes only.)
    struct alignas(64) LineGap
    {
        char unused[64];
    };

    PublishedTotal m_PublishedRead;
    LineGap m_GapAfterRead;
    PublishedTotal m_PublishedWrite;
    LineGap m_GapAfterWrite;
    ReaderBlock m_Reader;
    LineGap m_GapAfterReader;
    WriterBlock m_Writer;
    LineGap m_GapAfterWriter;
    StreamWaitHook m_WriterWaitHook;
    void* m_WriterWaitData;
    StreamWaitHook m_ReaderWaitHook;
    void* m_ReaderWaitData;
    StreamPollFunction m_ReaderPoll;
    void* m_ReaderPollData;
    // Publishes are plain stores: the sleeping side issues the barrier that
    // pairs them with its flag (unavailable without the kernel's help).
    bool m_LightPublish;
};

typedef void* (*StreamBlockAllocateFunction)(std::size_t size);
typedef void (*StreamBlockFreeFunction)(void* block, std::size_t size);

class BlockStreamBuffer : public RingStreamBuffer
{
public:
    explicit BlockStreamBuffer(MemoryLabel label);
    ~BlockStreamBuffer() override;

    // Frees every block, stores the new settings.
    void Reset(std::size_t minimumBlockSize, StreamBlockAllocateFunction allocate, StreamBlockFreeFunction release);
    void Clear();

    std::size_t GetBlockCount() const { return m_BlockCount; }

protected:
    bool WaitForData(std::size_t& position, std::size_t& end) override;
    bool WaitForSpace(std::size_t& position, std::size_t& end) override;
    void CommitRecordSpace() override;
    void AbandonRecordSpace() override;

private:
    struct Block
    {
        char* pointer;
        std::size_t size;
    };

    void LockBlocks();
    void UnlockBlocks();
    void FreeBlocks();
    bool AppendBlock(char* pointer, std::size_t size);

    // Counts holders and waiters; only contention touches the semaphore.
    std::atomic<int> m_LockCount;
    Semaphore* m_LockSemaphore;
    Semaphore* m_BlockAvailable;
    Block* m_Blocks;
    std::size_t m_BlockCount;
    std::size_t m_BlockCapacity;
    std::size_t m_NextReaderBlock;
    std::size_t m_RecordBlocks; // appended by the record being written
    std::size_t m_MinimumBlockSize;
    StreamBlockAllocateFunction m_Allocate;
    StreamBlockFreeFunction m_Free;
};
