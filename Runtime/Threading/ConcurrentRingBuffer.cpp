#include "Runtime/Threading/ConcurrentRingBuffer.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Records are mostly a few dozen bytes: fixed-size blocks, the last one
// overlapping, cost less than the library call and its start-up.
void CopySmall(uint8_t* destination, const uint8_t* source, uint32_t length)
{
    if (length >= 16 && length <= 256)
    {
        uint32_t offset = 0;
        for (; offset + 16 < length; offset += 16)
            std::memcpy(destination + offset, source + offset, 16);
        std::memcpy(destination + length - 16, source + length - 16, 16);
        return;
    }
    if (length >= 8 && length < 16)
    {
        uint64_t head;
        uint64_t tail;
        std::memcpy(&head, source, 8);
        std::memcpy(&tail, source + length - 8, 8);
        std::memcpy(destination, &head, 8);
        std::memcpy(destination + length - 8, &tail, 8);
        return;
    }
    std::memcpy(destination, source, length);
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
    // Every length word reads as not committed until its producer stores it.
    std::memset(m_Storage, 0, size);
    m_StorageEnd = m_Storage + size;
    m_Size = size;
    m_ReadOffset.store(0, std::memory_order_relaxed);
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
    if (length <= m_Size - start)
    {
        CopySmall(m_Storage + start, bytes, length);
        return;
    }
    const uint32_t first = m_Size - start;
    std::memcpy(m_Storage + start, bytes, first);
    std::memcpy(m_Storage, bytes + first, length - first);
}

void ConcurrentRingBuffer::Clear(uint32_t from, uint32_t to)
{
    if (from <= to)
    {
        std::memset(m_Storage + from, 0, to - from);
        return;
    }
    std::memset(m_Storage + from, 0, m_Size - from);
    std::memset(m_Storage, 0, to);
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
        // Running totals, not offsets in the ring: a producer that lost the
        // processor between this read and its claim, while the others went
        // a whole lap round, fails its claim instead of taking room that the
        // reader has not handed back.
        const uint32_t used = reserve - read;
        if (total > m_Size - 1u - used)
            return false;
        // Relaxed: the claim orders nothing; the commit publishes the record.
        if (m_ReserveOffset.compare_exchange_weak(reserve, reserve + total, std::memory_order_relaxed,
                                                  std::memory_order_relaxed))
            break;
    }
    reservation.offset = reserve;
    reservation.length = length;
    return true;
}

void ConcurrentRingBuffer::Write(const Reservation& reservation, const void* data)
{
    if (reservation.length != 0)
        CopyIn(reservation.offset + 4u, data, reservation.length);
    // Release: the payload is visible to the reader that acquires the word.
    __atomic_store_n(reinterpret_cast<uint32_t*>(m_Storage + Wrap(reservation.offset)), reservation.length | kCommitted,
                     __ATOMIC_RELEASE);
}

bool ConcurrentRingBuffer::Read(void* destination, uint32_t capacity, uint32_t& length)
{
    if (m_Storage == nullptr)
        return false;
    const uint32_t read = m_ReadOffset.load(std::memory_order_relaxed);
    const uint32_t word = CommittedWordAt(Wrap(read));
    if ((word & kCommitted) == 0)
        return false;
    length = word & ~kCommitted;
    if (length <= capacity)
        CopyOut(read + 4u, destination, length);
    const uint32_t next = read + RecordSize(length);
    Clear(Wrap(read), Wrap(next));
    // Release: producers may reuse the bytes once they see the new offset.
    m_ReadOffset.store(next, std::memory_order_release);
    return true;
}
