#pragma once
// A lock-free ring of variable-length records shared by many producer
// threads and one consumer. A record is a 32-bit length and the payload
// padded to a multiple of 4; records wrap around the end of the storage and
// become readable in reservation order.
#include <atomic>
#include <cstddef>
#include <cstdint>

class ConcurrentRingBuffer
{
public:
    struct Reservation
    {
        uint32_t offset;
        uint32_t length;
    };

    ConcurrentRingBuffer() = default;
    ConcurrentRingBuffer(const ConcurrentRingBuffer&) = delete;
    ConcurrentRingBuffer& operator=(const ConcurrentRingBuffer&) = delete;
    ~ConcurrentRingBuffer() { Free(); }

    // size: a power of two. False when the storage cannot be allocated.
    bool Create(uint32_t size);
    void Free();
    bool IsCreated() const { return m_Storage != nullptr; }
    uint32_t GetSize() const { return m_Size; }

    // False when the record would reach the read offset (one byte stays
    // free), or when the record could never fit.
    bool Reserve(uint32_t length, Reservation& reservation);
    // Copies the payload, then waits for the records reserved earlier to be
    // committed and commits this one.
    void Write(const Reservation& reservation, const void* data);
    // One thread only. False when nothing is committed; a record longer than
    // capacity is skipped, its length still reported.
    bool Read(void* destination, uint32_t capacity, uint32_t& length);

    static uint32_t RecordSize(uint32_t length) { return ((length + 3u) & ~3u) + 4u; }

private:
    void CopyIn(uint32_t offset, const void* data, uint32_t length);
    void CopyOut(uint32_t offset, void* data, uint32_t length) const;
    uint32_t Wrap(uint32_t offset) const { return offset & (m_Size - 1u); }

    uint8_t* m_Storage = nullptr;
    uint8_t* m_StorageEnd = nullptr;
    uint32_t m_Size = 0;
    // The consumer's position; producers acquire it to know what is free.
    std::atomic<uint32_t> m_ReadOffset{0};
    // Everything before it is written; the consumer acquires it.
    std::atomic<uint32_t> m_CommitOffset{0};
    // Producers claim records by compare-and-swap on it.
    std::atomic<uint32_t> m_ReserveOffset{0};
};
