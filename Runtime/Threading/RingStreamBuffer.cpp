#include "Runtime/Threading/RingStreamBuffer.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/MemoryFence.h"
#include "Runtime/Threading/Semaphore.h"

#include <cstdio>
#include <cstring>
#include <linux/membarrier.h>
#include <new>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
std::size_t AlignUp(std::size_t value, std::size_t alignment)
{
    // Every record and field pays for this: a mask for the usual powers of two.
    if ((alignment & (alignment - 1)) == 0)
        return (value + alignment - 1) & ~(alignment - 1);
    return (value + alignment - 1) / alignment * alignment;
}

// Records up to this size are copied into the ring a word at a time.
const std::size_t kWordCopyLimit = 256;

// The writer's caller has usually just filled the record. A load no wider
// than each of its stores takes the value from that pending store; one wide
// load across several of them must wait until every older store has drained,
// among them the stores to ring lines the reader still holds, so the writer
// would stall on the reader's cache once per record.
[[gnu::always_inline]] inline void CopyIntoRing(char* target, const char* source, std::size_t length)
{
    if (length > kWordCopyLimit)
    {
        std::memcpy(target, source, length);
        return;
    }
    std::size_t offset = 0;
    for (; offset + 8 <= length; offset += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, source + offset, 8);
        // Keeps the compiler from merging the words into wide vector moves.
        __asm__("" : "+r"(word));
        std::memcpy(target + offset, &word, 8);
    }
    if (offset < length)
        std::memcpy(target + offset, source + offset, length - offset);
}

// Pauses between two looks at the other side's total while spinning. Each
// look pulls the line away from the side that publishes into it, which must
// then fetch it back for its next publish; a reader that caught up and looked
// at every pause made the writer wait for that once per record. Looking every
// couple of microseconds, far less than a sleep costs, lets the waiting side
// find a batch of records (or of room) instead.
const int kPausesPerLook = 64;
// The reader looks this often while the writer sends a record now and then
// and waits for an answer: there each look's delay adds to the round trip.
// It doubles its pauses, up to kPausesPerLook, while each look finds the
// writer streaming, and halves them while it does not.
const int kFewestPausesPerLook = 2;
// A look that found this much beyond the bytes it waited for (a line, more
// than a short command's rest) means the writer streams.
const std::size_t kStreamingBytes = 64;
// A reader that caught up with a streaming writer waits for this much beyond
// its record before it reads on: reading right behind the writer takes each
// line while the writer still fills it, and the writer must fetch it back
// along with the line of its total, once per record.
const std::size_t kReaderBatchBytes = 1024;
const int kReaderBatchLooks = 4;

void PauseBetweenLooks(int pauses)
{
    for (int pause = 0; pause < pauses; ++pause)
        __builtin_ia32_pause();
}

// How far ahead of its cursor the writer claims lines, in bytes: far enough
// that taking each line back from the reader's cache overlaps the records
// written meanwhile.
const std::size_t kWriterClaimDistance = 16 * 64;

// Asks for the line at `address` in a state that lets this core store to it.
inline void ClaimLineForWriting(const char* address)
{
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("prefetchw %0" : : "m"(*address));
#else
    __builtin_prefetch(address, 1, 3);
#endif
}

// Available bytes from two wrapping totals: the signed difference is taken
// before clamping, so totals that crossed 2^32 still compare right.
std::size_t ClampedDifference(std::int64_t base, std::uint32_t later, std::uint32_t earlier, std::size_t size)
{
    const std::int64_t value = base + static_cast<std::int32_t>(later - earlier);
    if (value < 0)
        return 0;
    return static_cast<std::size_t>(value) > size ? size : static_cast<std::size_t>(value);
}

Semaphore* CreateStreamSemaphore()
{
    void* memory = AllocateMemory(sizeof(Semaphore), alignof(Semaphore), kMemThread, 0, __FILE__, __LINE__);
    return memory != nullptr ? new (memory) Semaphore() : nullptr;
}

void DestroyStreamSemaphore(Semaphore*& semaphore)
{
    DeleteLabelled(semaphore, kMemThread);
    semaphore = nullptr;
}

// Posts `semaphore` when this side wins the sleeper's flag from 1 to 0, so
// that every announced sleep is matched by exactly one post.
void WakeIfSleeping(std::atomic<int>& flag, Semaphore* semaphore)
{
    // A plain read first: the exchange is a locked instruction, and the other
    // side sleeps rarely.
    int expected = 1;
    if (semaphore != nullptr && flag.load(std::memory_order_seq_cst) == 1 &&
        flag.compare_exchange_strong(expected, 0, std::memory_order_seq_cst))
        semaphore->Signal();
}

// A side about to sleep stores its flag and then reads the other side's
// total; the other side stores its total and then reads the flag. One of
// them must see the other's store. A locked store on every publish would
// order that, but it stalls the publisher on every record while the other
// side holds the line. Instead the rare sleeper asks the kernel to run a
// full barrier on every running thread of the process: a publisher's flag
// read that came before that barrier had its total drained by it, one that
// came after it sees the flag.
bool RegisterProcessWideBarrier()
{
    const long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0);
    if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0)
        return false;
    return syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0) == 0;
}

bool ProcessWideBarrierAvailable()
{
    static const bool s_Available = RegisterProcessWideBarrier();
    return s_Available;
}

// The sleeper's half: a full barrier here and on every other running thread.
// A process that lost its registration (a forked child) registers again; the
// slow system-wide form, which needs none, is the last resort.
void SleeperBarrier(bool processWide)
{
    FullMemoryFence();
    if (!processWide || syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0) == 0)
        return;
    if (syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0) == 0 &&
        syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0) == 0)
        return;
    syscall(__NR_membarrier, MEMBARRIER_CMD_GLOBAL, 0);
}
} // namespace

RingStreamBuffer::RingStreamBuffer(int mode, std::size_t size, MemoryLabel label)
{
    ClearFields();
    m_Mode = mode;
    m_Label = label;
    if (size != 0)
    {
        m_Buffer = static_cast<char*>(AllocateMemory(size, 64, label, 0, __FILE__, __LINE__));
        if (m_Buffer != nullptr)
        {
            m_Reader.buffer = m_Buffer;
            m_Writer.buffer = m_Buffer;
            m_Writer.end = size;
            m_Writer.size = size;
            m_Reader.size = size;
        }
    }
    if (mode == kModeThreaded || mode == kModeBlockChain)
    {
        m_SpaceSemaphore = CreateStreamSemaphore();
        m_DataSemaphore = CreateStreamSemaphore();
        m_LightPublish = ProcessWideBarrierAvailable();
    }
}

RingStreamBuffer::RingStreamBuffer(const void* data, std::size_t size)
{
    ClearFields();
    m_Mode = kModeReadOnly;
    m_Reader.buffer = static_cast<char*>(const_cast<void*>(data));
    m_Reader.end = size;
    m_Reader.size = size;
    m_PublishedWrite.value.store(static_cast<std::uint32_t>(size), std::memory_order_relaxed);
}

RingStreamBuffer::~RingStreamBuffer()
{
    ReleaseBuffer();
    DestroyStreamSemaphore(m_SpaceSemaphore);
    DestroyStreamSemaphore(m_DataSemaphore);
}

void RingStreamBuffer::ClearFields()
{
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_Label = kMemThread;
    m_SpaceSemaphore = nullptr;
    m_DataSemaphore = nullptr;
    m_PublishedRead.value.store(0, std::memory_order_relaxed);
    m_PublishedWrite.value.store(0, std::memory_order_relaxed);
    m_Reader.buffer = nullptr;
    m_Reader.position = 0;
    m_Reader.end = 0;
    m_Reader.size = 0;
    m_Reader.consumedLaps = 0;
    m_Reader.commandStart = 0;
    m_Reader.hasCommandStart = false;
    m_Reader.pausesPerLook = kFewestPausesPerLook;
    m_Reader.writerSleeping.store(0, std::memory_order_relaxed);
    m_Writer.buffer = nullptr;
    m_Writer.position = 0;
    m_Writer.end = 0;
    m_Writer.size = 0;
    m_Writer.writtenLaps = 0;
    m_Writer.readerSleeping.store(0, std::memory_order_relaxed);
    m_WriterWaitHook = nullptr;
    m_WriterWaitData = nullptr;
    m_ReaderWaitHook = nullptr;
    m_ReaderWaitData = nullptr;
    m_ReaderPoll = nullptr;
    m_ReaderPollData = nullptr;
    m_LightPublish = false;
}

void RingStreamBuffer::InitializeEmptyReadOnly()
{
    ClearFields();
}

void RingStreamBuffer::ReleaseBuffer()
{
    if (m_Buffer != nullptr && m_Mode != kModeReadOnly)
        FreeMemory(m_Buffer, m_Label);
    m_Buffer = nullptr;
}

void RingStreamBuffer::SetWriterWaitHook(StreamWaitHook hook, void* userData)
{
    m_WriterWaitHook = hook;
    m_WriterWaitData = userData;
}

void RingStreamBuffer::SetReaderWaitHook(StreamWaitHook hook, void* userData)
{
    m_ReaderWaitHook = hook;
    m_ReaderWaitData = userData;
}

void RingStreamBuffer::SetReaderPollFunction(StreamPollFunction poll, void* userData)
{
    m_ReaderPoll = poll;
    m_ReaderPollData = userData;
}

void RingStreamBuffer::StartTotalsAt(std::uint32_t total)
{
    m_PublishedRead.value.store(total, std::memory_order_relaxed);
    m_PublishedWrite.value.store(total, std::memory_order_relaxed);
    m_Reader.consumedLaps = total;
    m_Writer.writtenLaps = total;
}

void RingStreamBuffer::SignalReader()
{
    if (m_DataSemaphore != nullptr)
        m_DataSemaphore->Signal();
}

void RingStreamBuffer::SignalWriter()
{
    if (m_SpaceSemaphore != nullptr)
        m_SpaceSemaphore->Signal();
}

void RingStreamBuffer::ResetWriter()
{
    m_Writer.position = 0;
    m_PublishedWrite.value.store(0, std::memory_order_release);
}

std::size_t RingStreamBuffer::GetDataSize() const
{
    return m_Mode == kModeGrowable ? m_Writer.position : m_Writer.size;
}

void RingStreamBuffer::PublishTotal(std::atomic<std::uint32_t>& total, std::uint32_t value, std::atomic<int>& sleeping,
                                    Semaphore* semaphore)
{
    if (m_LightPublish)
    {
        // Release orders the bytes before the total; the sleeper's barrier
        // orders the total before the flag read (the compiler must keep the
        // two in this order).
        total.store(value, std::memory_order_release);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (sleeping.load(std::memory_order_relaxed) == 0)
            return;
    }
    else
    {
        // A locked exchange: the total before the read of the flag.
        total.store(value, std::memory_order_seq_cst);
    }
    WakeIfSleeping(sleeping, semaphore);
}

void RingStreamBuffer::PublishWrite()
{
    PublishTotal(m_PublishedWrite.value, static_cast<std::uint32_t>(m_Writer.position) + m_Writer.writtenLaps,
                 m_Writer.readerSleeping, m_DataSemaphore);
}

void RingStreamBuffer::ReleaseBeforeCommandStart()
{
    if (m_Mode != kModeThreaded || !m_Reader.hasCommandStart)
        return;
    const std::uint32_t released = m_PublishedRead.value.load(std::memory_order_relaxed);
    // Only forward: a release inside the record may already have passed the mark.
    if (static_cast<std::int32_t>(m_Reader.commandStart - released) <= 0)
        return;
    m_PublishedRead.value.store(m_Reader.commandStart, std::memory_order_seq_cst);
}

void RingStreamBuffer::PublishRead()
{
    PublishTotal(m_PublishedRead.value, static_cast<std::uint32_t>(m_Reader.position) + m_Reader.consumedLaps,
                 m_Reader.writerSleeping, m_SpaceSemaphore);
}

bool RingStreamBuffer::RecordCanFit(std::size_t length, std::size_t alignment, std::size_t chunkSize) const
{
    if (m_Mode != kModeThreaded)
        return true; // the other modes fail only while making room, if at all
    // Every piece starts aligned after a wrap, and the first chunk is the largest.
    const std::size_t pad = alignment > 4 ? alignment : 4;
    const std::size_t largestChunk = length < chunkSize ? length : chunkSize;
    return m_Writer.size >= 4 && AlignUp(largestChunk, pad) <= m_Writer.size;
}

void RingStreamBuffer::CommitRecordSpace() {}

void RingStreamBuffer::AbandonRecordSpace() {}

bool RingStreamBuffer::RefuseRecord(std::size_t length)
{
    char message[128];
    std::snprintf(message, sizeof(message), "Stream buffer could not take a record of %zu bytes\n", length);
    LogMessage(message, 0, __FILE__, __LINE__, kLogModeError, 0, 0, 0);
    return false;
}

bool RingStreamBuffer::Write(const void* data, std::size_t length, std::size_t alignment, std::size_t chunkSize)
{
    // The usual record: one piece into room already known. With nothing to
    // undo, none of the state a failure restores is kept, so fewer stores
    // queue behind one that waits for its line (the queue fills, and the
    // writer stalls, while the reader holds that line).
    if (m_Mode == kModeThreaded && alignment <= 4 && (chunkSize == 0 || chunkSize >= length))
    {
        const std::size_t position = m_Writer.position;
        const std::size_t end = position + 4 + AlignUp(length, 4);
        if (end <= m_Writer.end)
        {
            const std::uint32_t lengthWord = static_cast<std::uint32_t>(length);
            std::memcpy(m_Writer.buffer + position, &lengthWord, sizeof(lengthWord));
            const std::size_t claim = end + kWriterClaimDistance;
            if (claim + 128 <= m_Writer.end)
            {
                ClaimLineForWriting(m_Writer.buffer + claim);
                ClaimLineForWriting(m_Writer.buffer + claim + 64);
            }
            CopyIntoRing(m_Writer.buffer + position + 4, static_cast<const char*>(data), length);
            m_Writer.position = end;
            PublishWrite();
            return true;
        }
    }
    return WriteRecord(data, length, alignment, chunkSize);
}

[[gnu::noinline]] bool RingStreamBuffer::WriteRecord(const void* data, std::size_t length, std::size_t alignment,
                                                     std::size_t chunkSize)
{
    if (chunkSize == 0)
        chunkSize = length;
    const std::size_t pad = alignment > 4 ? alignment : 4;
    const char* source = static_cast<const char*>(data);
    if (!RecordCanFit(length, alignment, chunkSize))
        return RefuseRecord(length);

    // A record is all or nothing: a failure while making room puts the writer
    // back where the record started. Only the threaded ring publishes chunk
    // by chunk (its reader must free room for the rest); nothing there can
    // fail once the record was found to fit.
    char* const savedBuffer = m_Writer.buffer;
    const std::size_t savedPosition = m_Writer.position;
    const std::size_t savedEnd = m_Writer.end;
    const std::size_t savedSize = m_Writer.size;
    const std::uint32_t savedLaps = m_Writer.writtenLaps;
    const bool publishEachChunk = m_Mode == kModeThreaded;

    std::size_t position = m_Writer.position;
    std::size_t end = position + 4;
    if (end > m_Writer.end && !WaitForSpace(position, end))
        return RefuseRecord(length);
    const std::uint32_t lengthWord = static_cast<std::uint32_t>(length);
    std::memcpy(m_Writer.buffer + position, &lengthWord, sizeof(lengthWord));
    m_Writer.position = end;

    std::size_t written = 0;
    while (written < length)
    {
        const std::size_t chunk = length - written < chunkSize ? length - written : chunkSize;
        position = alignment > 4 ? AlignUp(m_Writer.position, alignment) : m_Writer.position;
        end = position + AlignUp(chunk, pad);
        if (end > m_Writer.end && !WaitForSpace(position, end))
        {
            AbandonRecordSpace();
            if (m_Mode == kModeBlockChain)
            {
                // Back into the block the record started in.
                m_Writer.buffer = savedBuffer;
                m_Writer.end = savedEnd;
                m_Writer.size = savedSize;
            }
            // Nothing of the record was published: only the threaded ring
            // publishes early, and it never fails here.
            m_Writer.position = savedPosition;
            m_Writer.writtenLaps = savedLaps;
            return RefuseRecord(length);
        }
        // Only lines the reader has handed back: claiming one it still reads
        // would take it away from the reader.
        const std::size_t claim = end + kWriterClaimDistance;
        if (claim + 128 <= m_Writer.end)
        {
            ClaimLineForWriting(m_Writer.buffer + claim);
            ClaimLineForWriting(m_Writer.buffer + claim + 64);
        }
        CopyIntoRing(m_Writer.buffer + position, source + written, chunk);
        m_Writer.position = end;
        written += chunk;
        // The last chunk is published with the record below: the same total
        // twice would only cost a second fence.
        if (publishEachChunk && written < length)
            PublishWrite();
    }
    if (m_Mode == kModeBlockChain)
        CommitRecordSpace();
    PublishWrite();
    return true;
}

bool RingStreamBuffer::Read(void* destination, std::size_t length, std::size_t alignment, std::size_t chunkSize)
{
    if (chunkSize == 0)
        chunkSize = length;
    const std::size_t pad = alignment > 4 ? alignment : 4;
    char* target = static_cast<char*>(destination);

    std::size_t position = m_Reader.position;
    std::size_t end = position + 4;
    if (end > m_Reader.end && !WaitForData(position, end))
        return false;
    m_Reader.position = end;

    std::size_t consumed = 0;
    while (consumed < length)
    {
        const std::size_t chunk = length - consumed < chunkSize ? length - consumed : chunkSize;
        position = alignment > 4 ? AlignUp(m_Reader.position, alignment) : m_Reader.position;
        end = position + AlignUp(chunk, pad);
        if (end > m_Reader.end && !WaitForData(position, end))
            return false;
        if (target != nullptr)
            std::memcpy(target + consumed, m_Reader.buffer + position, chunk);
        m_Reader.position = end;
        consumed += chunk;
        if (consumed < length)
            PublishRead();
    }
    PublishRead();
    return true;
}

void* RingStreamBuffer::ReserveField(std::size_t size, std::size_t alignment)
{
    std::size_t position = alignment > 4 ? AlignUp(m_Writer.position, alignment) : m_Writer.position;
    std::size_t end = position + AlignUp(size, 4);
    if (end > m_Writer.end && !WaitForSpace(position, end))
        return nullptr;
    m_Writer.position = end;
    return m_Writer.buffer + position;
}

const void* RingStreamBuffer::ReadField(std::size_t size, std::size_t alignment)
{
    std::size_t position = alignment > 4 ? AlignUp(m_Reader.position, alignment) : m_Reader.position;
    std::size_t end = position + AlignUp(size, 4);
    if (end > m_Reader.end && !WaitForData(position, end))
        return nullptr;
    m_Reader.position = end;
    return m_Reader.buffer + position;
}

void RingStreamBuffer::PublishWritten()
{
    // Blocks chained by the fields are announced before the data that lies in them.
    if (m_Mode == kModeBlockChain)
        CommitRecordSpace();
    PublishWrite();
}

bool RingStreamBuffer::WaitForSpace(std::size_t& position, std::size_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        std::size_t size = m_Writer.size * 2;
        if (size < kMinimumGrowSize)
            size = kMinimumGrowSize;
        if (size < end)
            size = end;
        char* grown = static_cast<char*>(ReallocateMemory(m_Buffer, size, 64, m_Label, 0, __FILE__, __LINE__));
        if (grown == nullptr)
            return false;
        m_Buffer = grown;
        m_Reader.buffer = grown;
        m_Writer.buffer = grown;
        m_Writer.end = size;
        m_Writer.size = size;
        m_Reader.size = size;
        return true;
    }
    if (m_Mode != kModeThreaded || m_Writer.size == 0 || end - position > m_Writer.size)
        return false; // nothing will ever make room for it
    // The reader frees room only by reading: everything written so far must
    // be visible to it before the writer waits.
    PublishWrite();

    if (end > m_Writer.size)
    {
        end -= position;
        position = 0;
        m_Writer.position = 0;
        m_Writer.writtenLaps += static_cast<std::uint32_t>(m_Writer.size);
    }
    for (;;)
    {
        std::uint32_t readTotal = 0;
        for (int spin = 0; spin < kSpinsBeforeSleep; spin += kPausesPerLook)
        {
            readTotal = m_PublishedRead.value.load(std::memory_order_acquire);
            m_Writer.end = ClampedDifference(static_cast<std::int64_t>(m_Writer.size), readTotal, m_Writer.writtenLaps,
                                             m_Writer.size);
            if (m_Writer.end >= end)
                return true;
            PauseBetweenLooks(kPausesPerLook);
        }
        // Announce the sleep, then make sure no post is missed: when the
        // reader moved on meanwhile, take the post ourselves.
        m_Reader.writerSleeping.fetch_add(1, std::memory_order_seq_cst);
        SleeperBarrier(m_LightPublish);
        if (m_PublishedRead.value.load(std::memory_order_acquire) != readTotal)
            WakeIfSleeping(m_Reader.writerSleeping, m_SpaceSemaphore);
        WakeIfSleeping(m_Writer.readerSleeping, m_DataSemaphore);
        if (m_WriterWaitHook != nullptr)
            m_WriterWaitHook(m_WriterWaitData, 1);
        m_SpaceSemaphore->WaitForSignal();
        if (m_WriterWaitHook != nullptr)
            m_WriterWaitHook(m_WriterWaitData, 0);
    }
}

bool RingStreamBuffer::SpinThenSleepForData(std::size_t needed)
{
    // Only while the writer streams: a record now and then wants its answer.
    std::size_t wanted = needed;
    if (m_Reader.pausesPerLook >= kPausesPerLook)
        wanted = needed + kReaderBatchBytes < m_Reader.size ? needed + kReaderBatchBytes : m_Reader.size;
    int batchLooks = kReaderBatchLooks;
    for (;;)
    {
        std::uint32_t writeTotal = 0;
        bool waited = false;
        for (int spin = 0; spin < kSpinsBeforeSleep; spin += m_Reader.pausesPerLook)
        {
            const std::uint32_t previousTotal = writeTotal;
            writeTotal = m_PublishedWrite.value.load(std::memory_order_acquire);
            m_Reader.end = ClampedDifference(0, writeTotal, m_Reader.consumedLaps, m_Reader.size);
            // The record alone will do once the writer stopped (it may be
            // waiting for this reader) or after a few looks.
            if (m_Reader.end >= wanted ||
                (m_Reader.end >= needed && (--batchLooks < 0 || (waited && writeTotal == previousTotal))))
            {
                if (waited)
                    AdaptReaderLooks(m_Reader.end - needed);
                return true;
            }
            waited = true;
            if (m_ReaderPoll != nullptr && m_ReaderPoll(m_ReaderPollData))
                spin = -m_Reader.pausesPerLook;
            else
                PauseBetweenLooks(m_Reader.pausesPerLook);
        }
        // Never asleep for a batch: the record alone, from the last look on.
        wanted = needed;
        if (m_Reader.end >= needed)
            return true;
        if (m_Mode != kModeThreaded && m_Mode != kModeBlockChain)
            return false;
        ReleaseBeforeCommandStart();
        m_Writer.readerSleeping.fetch_add(1, std::memory_order_seq_cst);
        SleeperBarrier(m_LightPublish);
        if (m_PublishedWrite.value.load(std::memory_order_acquire) != writeTotal)
            WakeIfSleeping(m_Writer.readerSleeping, m_DataSemaphore);
        WakeIfSleeping(m_Reader.writerSleeping, m_SpaceSemaphore);
        if (m_ReaderWaitHook != nullptr)
            m_ReaderWaitHook(m_ReaderWaitData, 1);
        m_DataSemaphore->WaitForSignal();
        if (m_ReaderWaitHook != nullptr)
            m_ReaderWaitHook(m_ReaderWaitData, 0);
    }
}

void RingStreamBuffer::AdaptReaderLooks(std::size_t bytesBeyondNeed)
{
    if (bytesBeyondNeed >= kStreamingBytes)
    {
        if (m_Reader.pausesPerLook < kPausesPerLook)
            m_Reader.pausesPerLook *= 2;
    }
    else if (m_Reader.pausesPerLook > kFewestPausesPerLook)
        m_Reader.pausesPerLook /= 2;
}

bool RingStreamBuffer::WaitForData(std::size_t& position, std::size_t& end)
{
    if (m_Mode == kModeReadOnly || m_Mode == kModeGrowable)
    {
        // One thread, or no writer at all: waiting could never end.
        m_Reader.end = ClampedDifference(0, m_PublishedWrite.value.load(std::memory_order_acquire),
                                         m_Reader.consumedLaps, m_Reader.size);
        return m_Reader.end >= end;
    }
    if (m_Reader.size == 0 || end - position > m_Reader.size)
        return false;
    if (end > m_Reader.size)
    {
        end -= position;
        position = 0;
        m_Reader.position = 0;
        m_Reader.consumedLaps += static_cast<std::uint32_t>(m_Reader.size);
    }
    return SpinThenSleepForData(end);
}

BlockStreamBuffer::BlockStreamBuffer(MemoryLabel label)
    : RingStreamBuffer(kModeBlockChain, 0, label), m_LockCount(0), m_LockSemaphore(nullptr), m_BlockAvailable(nullptr),
      m_Blocks(nullptr), m_BlockCount(0), m_BlockCapacity(0), m_NextReaderBlock(0), m_RecordBlocks(0),
      m_MinimumBlockSize(0), m_Allocate(nullptr), m_Free(nullptr)
{
    m_BlockAvailable = CreateStreamSemaphore();
    m_LockSemaphore = CreateStreamSemaphore();
}

BlockStreamBuffer::~BlockStreamBuffer()
{
    FreeBlocks();
    DestroyStreamSemaphore(m_BlockAvailable);
    DestroyStreamSemaphore(m_LockSemaphore);
}

void BlockStreamBuffer::LockBlocks()
{
    if (m_LockCount.fetch_add(1, std::memory_order_acquire) > 0)
        m_LockSemaphore->WaitForSignal();
}

void BlockStreamBuffer::UnlockBlocks()
{
    if (m_LockCount.fetch_sub(1, std::memory_order_release) > 1)
        m_LockSemaphore->Signal();
}

void BlockStreamBuffer::FreeBlocks()
{
    for (std::size_t i = 0; i < m_BlockCount; ++i)
    {
        if (m_Free != nullptr)
            m_Free(m_Blocks[i].pointer, m_Blocks[i].size);
    }
    if (m_Blocks != nullptr)
        FreeMemory(m_Blocks, m_Label);
    m_Blocks = nullptr;
    m_BlockCount = 0;
    m_BlockCapacity = 0;
    m_NextReaderBlock = 0;
    m_RecordBlocks = 0;
}

void BlockStreamBuffer::Clear()
{
    FreeBlocks();
    m_Reader.buffer = m_Writer.buffer = nullptr;
    m_Reader.position = m_Reader.end = m_Reader.size = 0;
    m_Writer.position = m_Writer.end = m_Writer.size = 0;
    m_Reader.consumedLaps = m_Writer.writtenLaps = 0;
    m_PublishedRead.value.store(0, std::memory_order_relaxed);
    m_PublishedWrite.value.store(0, std::memory_order_relaxed);
}

void BlockStreamBuffer::Reset(std::size_t minimumBlockSize, StreamBlockAllocateFunction allocate,
                              StreamBlockFreeFunction release)
{
    Clear();
    m_MinimumBlockSize = minimumBlockSize;
    m_Allocate = allocate;
    m_Free = release;
    if (m_BlockAvailable == nullptr)
        m_BlockAvailable = CreateStreamSemaphore();
    if (m_LockSemaphore == nullptr)
        m_LockSemaphore = CreateStreamSemaphore();
}

bool BlockStreamBuffer::AppendBlock(char* pointer, std::size_t size)
{
    LockBlocks();
    bool appended = true;
    if (m_BlockCount == m_BlockCapacity)
    {
        const std::size_t capacity = m_BlockCapacity == 0 ? 1 : m_BlockCapacity * 2;
        Block* grown = static_cast<Block*>(
            ReallocateMemory(m_Blocks, capacity * sizeof(Block), alignof(Block), m_Label, 0, __FILE__, __LINE__));
        if (grown == nullptr)
            appended = false;
        else
        {
            m_Blocks = grown;
            m_BlockCapacity = capacity;
        }
    }
    if (appended)
        m_Blocks[m_BlockCount++] = Block{pointer, size};
    UnlockBlocks();
    return appended;
}

bool BlockStreamBuffer::WaitForSpace(std::size_t& position, std::size_t& end)
{
    if (m_Allocate == nullptr)
        return false;
    const std::size_t needed = end - position;
    const std::size_t size = needed > m_MinimumBlockSize ? needed : m_MinimumBlockSize;
    char* block = static_cast<char*>(m_Allocate(size));
    if (block == nullptr)
        return false;
    if (!AppendBlock(block, size))
    {
        if (m_Free != nullptr)
            m_Free(block, size);
        return false;
    }
    ++m_RecordBlocks; // announced to the reader when the record is complete
    m_Writer.writtenLaps += static_cast<std::uint32_t>(m_Writer.size);
    m_Writer.buffer = block;
    m_Writer.position = 0;
    m_Writer.end = size;
    m_Writer.size = size;
    position = 0;
    end = needed;
    return true;
}

void BlockStreamBuffer::CommitRecordSpace()
{
    if (m_RecordBlocks > 0)
        m_BlockAvailable->Signal(static_cast<int>(m_RecordBlocks));
    m_RecordBlocks = 0;
}

void BlockStreamBuffer::AbandonRecordSpace()
{
    // Not yet announced, so the reader has not taken any of them.
    LockBlocks();
    for (; m_RecordBlocks > 0; --m_RecordBlocks)
    {
        const Block block = m_Blocks[--m_BlockCount];
        if (m_Free != nullptr)
            m_Free(block.pointer, block.size);
    }
    UnlockBlocks();
}

bool BlockStreamBuffer::WaitForData(std::size_t& position, std::size_t& end)
{
    if (end > m_Reader.size)
    {
        // The writer left the current block at this record: follow it.
        m_BlockAvailable->WaitForSignal();
        LockBlocks();
        const bool haveBlock = m_NextReaderBlock < m_BlockCount;
        const Block next = haveBlock ? m_Blocks[m_NextReaderBlock++] : Block{nullptr, 0};
        UnlockBlocks();
        if (!haveBlock)
            return false;
        m_Reader.consumedLaps += static_cast<std::uint32_t>(m_Reader.size);
        m_Reader.buffer = next.pointer;
        m_Reader.size = next.size;
        m_Reader.position = 0;
        end -= position;
        position = 0;
    }
    return SpinThenSleepForData(end);
}
