#pragma once
// The base of every record writer (thread streams and sinks): fills blocks
// with records, closes a full block with its footer and hands it on.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Profiling/SpinLockWord.h"

struct ProfilerBlock;

class ProfilerStreamWriter
{
public:
    ProfilerStreamWriter(uint64_t threadId, bool disabled, bool needsLock);
    virtual ~ProfilerStreamWriter();
    ProfilerStreamWriter(const ProfilerStreamWriter&) = delete;
    ProfilerStreamWriter& operator=(const ProfilerStreamWriter&) = delete;

    virtual ProfilerBlock* AcquireBlock(uint32_t size) = 0;
    virtual void SubmitBlock(ProfilerBlock* block) = 0;

    // Closes the current block and opens one with room for `size` bytes;
    // false (and no current block) when none could be had.
    bool EnsureSpace(uint32_t size);
    // Closes the current block and leaves the writer without one.
    void SubmitCurrentBlock();
    // SubmitCurrentBlock when the block holds records.
    void Flush();
    bool HoldsRecords() const { return m_Block != nullptr && m_Cursor != m_PayloadStart; }

    // The disabled and needs-lock bytes are read by other threads (the main
    // thread writing frame boundaries): relaxed atomics keep that race-free.
    bool IsDisabled() const { return m_Disabled.load(std::memory_order_relaxed) != 0; }
    void SetDisabled(bool disabled) { m_Disabled.store(disabled ? 1 : 0, std::memory_order_relaxed); }
    bool NeedsLock() const { return m_NeedsLock.load(std::memory_order_relaxed) != 0; }
    void SetNeedsLock(bool needsLock) { m_NeedsLock.store(needsLock ? 1 : 0, std::memory_order_relaxed); }
    uint64_t GetThreadId() const { return m_ThreadId; }
    uint32_t GetBlockCounter() const { return m_BlockCounter; }

    // Takes the spin lock only when other threads may write here too.
    class WriteGuard
    {
    public:
        explicit WriteGuard(ProfilerStreamWriter& writer) : m_Writer(writer), m_Locked(writer.NeedsLock())
        {
            if (m_Locked)
                m_Writer.m_SpinLock.Lock();
        }
        ~WriteGuard()
        {
            if (m_Locked)
                m_Writer.m_SpinLock.Unlock();
        }
        WriteGuard(const WriteGuard&) = delete;
        WriteGuard& operator=(const WriteGuard&) = delete;

    private:
        ProfilerStreamWriter& m_Writer;
        bool m_Locked;
    };

    // The record writers below expect the caller to hold a WriteGuard.
    // Each reserves its whole record first and writes nothing without room.
    bool Reserve(uint32_t size)
    {
        if (m_Block != nullptr && static_cast<size_t>(m_BlockEnd - m_Cursor) >= size)
            return true;
        return EnsureSpace(size);
    }
    template<typename T> void Put(const T& value)
    {
        std::memcpy(m_Cursor, &value, sizeof(T));
        m_Cursor += sizeof(T);
    }
    void PutBytes(const void* bytes, size_t size)
    {
        if (size != 0)
            std::memcpy(m_Cursor, bytes, size);
        m_Cursor += size;
    }
    // Bytes of a text or blob: each piece fills the block to its end, then
    // the copy continues after the next block's header.
    bool PutBytesAcrossBlocks(const void* bytes, size_t size);

    void WriteSampleRecord(uint16_t type, uint8_t flag, int32_t samplerId, uint64_t time);
    void WriteStateRecord(bool enabled, uint64_t time, uint32_t frameIndex);
    void WriteThreadRecord(uint64_t threadId, uint32_t flag, const char* group, size_t groupLength, const char* name,
                           size_t nameLength);
    void WriteFrameRecordInOwnBlock(int32_t frameIndex, uint64_t time);

protected:
    std::atomic<uint8_t> m_Disabled;
    std::atomic<uint8_t> m_NeedsLock;
    SpinLockWord m_SpinLock;
    uint8_t* m_Cursor;
    uint8_t* m_BlockEnd;
    uint8_t* m_PayloadStart;
    ProfilerBlock* m_Block;
    uint64_t m_ThreadId;
    uint32_t m_BlockCounter;
};
