#include "Runtime/Threading/ConcurrentRingBuffer.h"

#include <sched.h>
#include <time.h>

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr int kCommitSpinTries = 64;
constexpr int kCommitYieldTries = 16;

void SleepOneMicrosecond()
{
    const timespec pause = {0, 1000};
    nanosleep(&pause, nullptr);
}
} // namespace

bool ConcurrentRingBuffer::Create(uint32_t size)
{
    Free();
    if (size < 8 || (size & (size - 1u)) != 0)
        return false;
    m_Storage = static_cast<uint8_t*>(AllocateMemory(size, 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Storage == nullptr)
        return false;
    m_StorageEnd = m_Storage + size;
    m_Size = size;
    m_ReadOffset.store(0, std::memory_order_relaxed);
    m_CommitOffset.store(0, std::memory_order_relaxed);
    m_ReserveOffset.store(0, std::memory_order_relaxed);
    return true;
}

void ConcurrentRingBuffer::Free()
{
    FreeMemory(m_Storage, kMemThread);
    m_Storage = nullptr;
    m_StorageEnd = nullptr;
    m_Size = 0;
}

void ConcurrentRingBuffer::CopyIn(uint32_t offset, const void* data, uint32_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const uint32_t start = Wrap(offset);
    const uint32_t first = length < m_Size - start ? length : m_Size - start;
    std::memcpy(m_Storage + start, bytes, first);
    if (first < length)
        std::memcpy(m_Storage, bytes + first, length - first);
}

void ConcurrentRingBuffer::CopyOut(uint32_t offset, void* data, uint32_t length) const
{
    uint8_t* bytes = static_cast<uint8_t*>(data);
    const uint32_t start = Wrap(offset);
    const uint32_t first = length < m_Size - start ? length : m_Size - start;
    std::memcpy(bytes, m_Storage + start, first);
    if (first < length)
        std::memcpy(bytes + first, m_Storage, length - first);
}

bool ConcurrentRingBuffer::Reserve(uint32_t length, Reservation& reservation)
{
    if (m_Storage == nullptr || length > m_Size)
        return false;
    const uint32_t total = RecordSize(length);
    // A record as large as the ring can never fit: refuse it at once rather
    // than let its producer wait for room that never comes.
    if (total >= m_Size)
        return false;
    uint32_t reserve = m_ReserveOffset.load(std::memory_order_relaxed);
    for (;;)
    {
        // Acquire: the consumer's copy out of the bytes we may now reuse is done.
        const uint32_t read = m_ReadOffset.load(std::memory_order_acquire);
        const uint32_t used = Wrap(reserve - read);
        if (total > m_Size - 1u - used)
            return false;
        // Relaxed: the claim orders nothing; the commit publishes the record.
        if (m_ReserveOffset.compare_exchange_weak(reserve, Wrap(reserve + total), std::memory_order_relaxed,
                                                  std::memory_order_relaxed))
            break;
    }
    CopyIn(reserve, &length, sizeof length);
    reservation.offset = reserve;
    reservation.length = length;
    return true;
}

void ConcurrentRingBuffer::Write(const Reservation& reservation, const void* data)
{
    if (reservation.length != 0)
        CopyIn(reservation.offset + 4u, data, reservation.length);
    const uint32_t next = Wrap(reservation.offset + RecordSize(reservation.length));
    uint32_t expected = reservation.offset;
    // Release: the length and payload written above are visible to the
    // consumer that acquires the commit offset. Records commit in
    // reservation order, so a later producer waits for the earlier ones.
    // The earlier producer is usually a few instructions from its commit, and a
    // sleep rounds up to the timer slack (tens of microseconds): spin a little,
    // then give the core away, and sleep only when the wait goes on.
    for (int tries = 0;
         !m_CommitOffset.compare_exchange_weak(expected, next, std::memory_order_release, std::memory_order_relaxed);
         ++tries)
    {
        if (expected != reservation.offset)
        {
            if (tries < kCommitSpinTries)
                __builtin_ia32_pause();
            else if (tries < kCommitSpinTries + kCommitYieldTries)
                sched_yield();
            else
                SleepOneMicrosecond();
        }
        expected = reservation.offset;
    }
}

bool ConcurrentRingBuffer::Read(void* destination, uint32_t capacity, uint32_t& length)
{
    if (m_Storage == nullptr)
        return false;
    const uint32_t read = m_ReadOffset.load(std::memory_order_relaxed);
    // Acquire: pairs with the producer's release commit.
    const uint32_t commit = m_CommitOffset.load(std::memory_order_acquire);
    if (read == commit)
        return false;
    uint32_t stored = 0;
    CopyOut(read, &stored, sizeof stored);
    length = stored;
    if (stored <= capacity)
        CopyOut(read + 4u, destination, stored);
    // Release: producers may reuse the bytes once they see the new offset.
    m_ReadOffset.store(Wrap(read + RecordSize(stored)), std::memory_order_release);
    return true;
}
