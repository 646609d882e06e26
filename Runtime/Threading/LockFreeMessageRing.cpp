#include "Runtime/Threading/LockFreeMessageRing.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/Thread.h"

#include <cstring>

namespace
{
const std::uint32_t kLengthWordSize = 4;

std::uint32_t PaddedLength(std::uint32_t length)
{
    return (length + 3u) & ~3u;
}
} // namespace

LockFreeMessageRing::LockFreeMessageRing()
    : m_Buffer(nullptr), m_BufferEnd(nullptr), m_Capacity(0), m_ReadOffset(0), m_CommitOffset(0), m_ReserveOffset(0)
{
}

bool LockFreeMessageRing::Initialize(std::uint32_t capacity)
{
    // Offsets are taken modulo the capacity; a record needs its length word.
    if (capacity < 2 * kLengthWordSize || (capacity & (capacity - 1)) != 0)
        return false;
    m_Buffer = static_cast<unsigned char*>(AllocateMemory(capacity, 16, kMemThread, 0, __FILE__, __LINE__));
    if (m_Buffer == nullptr)
        return false;
    m_BufferEnd = m_Buffer + capacity;
    m_Capacity = capacity;
    m_ReadOffset = 0;
    m_CommitOffset = 0;
    m_ReserveOffset = 0;
    return true;
}

void LockFreeMessageRing::Free()
{
    FreeMemory(m_Buffer, kMemThread);
    m_Buffer = nullptr;
    m_BufferEnd = nullptr;
    m_Capacity = 0;
}

void* LockFreeMessageRing::Reserve(int length)
{
    const std::uint32_t capacity = m_Capacity;
    // A record longer than the whole ring would wrap onto itself.
    if (length < 0 || static_cast<std::uint64_t>(length) + kLengthWordSize + 3 >= capacity)
        return nullptr;
    const std::uint32_t recordSize = kLengthWordSize + PaddedLength(static_cast<std::uint32_t>(length));

    std::uint32_t reserve = __atomic_load_n(&m_ReserveOffset, __ATOMIC_ACQUIRE);
    for (;;)
    {
        // Acquire pairs with the reader's release: the bytes it read are done
        // with before we overwrite them.
        const std::uint32_t read = __atomic_load_n(&m_ReadOffset, __ATOMIC_ACQUIRE);
        if (read - reserve == 1 || (read == 0 && reserve == capacity - 1))
            return nullptr;
        const std::uint32_t end = reserve + recordSize;
        // The reserve offset may never reach the read offset: equal means empty.
        if (end >= read && reserve < read)
            return nullptr;
        const std::uint32_t wrapped = end & (capacity - 1);
        if (reserve >= read && wrapped != end && wrapped >= read)
            return nullptr;
        if (__atomic_compare_exchange_n(&m_ReserveOffset, &reserve, wrapped, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        {
            const std::uint32_t payloadLength = static_cast<std::uint32_t>(length);
            std::memcpy(m_Buffer + reserve, &payloadLength, kLengthWordSize);
            return m_Buffer + reserve;
        }
    }
}

std::uint32_t LockFreeMessageRing::Commit(void* record, const void* data, int offset, int length)
{
    const std::uint32_t start = static_cast<std::uint32_t>(static_cast<unsigned char*>(record) - m_Buffer);
    std::uint32_t payloadLength = 0;
    std::memcpy(&payloadLength, record, kLengthWordSize);

    if (data != nullptr && length > 0 && offset >= 0 &&
        static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) <= payloadLength)
    {
        CopyIn((start + kLengthWordSize + static_cast<std::uint32_t>(offset)) & (m_Capacity - 1), data,
               static_cast<std::uint32_t>(length));
    }

    // Records become readable in reservation order: wait for the ones before.
    std::uint32_t expected = start;
    const std::uint32_t next = (start + kLengthWordSize + PaddedLength(payloadLength)) & (m_Capacity - 1);
    while (!__atomic_compare_exchange_n(&m_CommitOffset, &expected, next, false, __ATOMIC_RELEASE, __ATOMIC_ACQUIRE))
    {
        expected = start;
        SleepSeconds(0.000001);
    }
    return start;
}

bool LockFreeMessageRing::Read(void* destination)
{
    const std::uint32_t read = m_ReadOffset;
    // Acquire pairs with the committing writer's release.
    if (read == __atomic_load_n(&m_CommitOffset, __ATOMIC_ACQUIRE))
        return false;
    std::uint32_t payloadLength = 0;
    std::memcpy(&payloadLength, m_Buffer + read, kLengthWordSize);
    const std::uint32_t padded = PaddedLength(payloadLength);
    CopyOut((read + kLengthWordSize) & (m_Capacity - 1), destination, padded);
    // Release: our reads of the record finish before a writer may reuse it.
    __atomic_store_n(&m_ReadOffset, (read + kLengthWordSize + padded) & (m_Capacity - 1), __ATOMIC_RELEASE);
    return true;
}

std::uint32_t LockFreeMessageRing::PeekLength() const
{
    const std::uint32_t read = m_ReadOffset;
    if (read == __atomic_load_n(&m_CommitOffset, __ATOMIC_ACQUIRE))
        return 0;
    std::uint32_t payloadLength = 0;
    std::memcpy(&payloadLength, m_Buffer + read, kLengthWordSize);
    return payloadLength;
}

void LockFreeMessageRing::CopyIn(std::uint32_t position, const void* data, std::uint32_t size)
{
    if (size == 0)
        return;
    const std::uint32_t beforeEnd = m_Capacity - position;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (size <= beforeEnd)
    {
        std::memcpy(m_Buffer + position, bytes, size);
        return;
    }
    std::memcpy(m_Buffer + position, bytes, beforeEnd);
    std::memcpy(m_Buffer, bytes + beforeEnd, size - beforeEnd);
}

void LockFreeMessageRing::CopyOut(std::uint32_t position, void* destination, std::uint32_t size) const
{
    if (size == 0) // an empty record may be read into no buffer at all
        return;
    const std::uint32_t beforeEnd = m_Capacity - position;
    unsigned char* bytes = static_cast<unsigned char*>(destination);
    if (size <= beforeEnd)
    {
        std::memcpy(bytes, m_Buffer + position, size);
        return;
    }
    std::memcpy(bytes, m_Buffer + position, beforeEnd);
    std::memcpy(bytes + beforeEnd, m_Buffer, size - beforeEnd);
}
