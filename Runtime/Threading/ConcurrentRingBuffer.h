#pragma once
// A lock-free ring of variable-length records shared by many producer
// threads and one consumer. A record is a 32-bit length word followed by
// the payload padded to a multiple of 4; records wrap around the end of the
// storage and become readable in reservation order.
//
// A producer claims its record by compare-and-swap on the reserve offset and
// commits it by storing the record's length word last, with a flag; the
// reader stops at the first record whose word is not yet stored. Producers
// therefore never wait for one another: with one commit offset in
// reservation order, a producer that lost the processor between its claim
// and its commit made every later producer wait for it to run again, and
// each of those in turn, so that once they slept every record cost a wake-up.
// The reader zeroes what it has read before handing it back, so that a
// length word of the next lap reads zero until its producer stores it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

    // size: a power of two from 8 to 2^31. False when the storage cannot be allocated.
    bool Create(uint32_t size);
    void Free();
    bool IsCreated() const { return m_Storage != nullptr; }
    uint32_t GetSize() const { return m_Size; }

    // False when the record would reach the read offset (one byte stays
    // free), or when the record could never fit.
    bool Reserve(uint32_t length, Reservation& reservation);
    // Copies the payload and commits the record. Records reserved earlier and
    // not yet written hold it back from the reader, not this producer.
    void Write(const Reservation& reservation, const void* data);
    // One thread only. False when the next record is not committed; a record
    // longer than capacity is skipped, its length still reported.
    bool Read(void* destination, uint32_t capacity, uint32_t& length);

    // One thread only, the reader's: visit(payload, length) for each of at
    // most maxRecords committed records, in order; returns how many were
    // visited. The payload lies in the ring, or, for a record that wraps, in
    // scratch; it is null for a wrapping record longer than scratchCapacity.
    // It is valid during the call only. The space is handed back to the
    // producers in large steps rather than after every record: each hand-back
    // moves a cache line that every producer reads.
    template<class Visit>
    uint32_t ReadBatch(uint32_t maxRecords, void* scratch, uint32_t scratchCapacity, Visit visit);

    static uint32_t RecordSize(uint32_t length) { return ((length + 3u) & ~3u) + 4u; }

private:
    static constexpr uint32_t kCommitted = 0x80000000u;
    static constexpr size_t kCacheLine = 64;

    void CopyIn(uint32_t offset, const void* data, uint32_t length);
    void CopyOut(uint32_t offset, void* data, uint32_t length) const;
    // Zeroes the bytes from one offset to another, which may wrap.
    void Clear(uint32_t from, uint32_t to);
    uint32_t Wrap(uint32_t offset) const { return offset & (m_Size - 1u); }
    // Offsets and sizes are multiples of 4, so a length word never wraps.
    // Acquire: pairs with the producer's release store of the word.
    uint32_t CommittedWordAt(uint32_t offset) const
    {
        return __atomic_load_n(reinterpret_cast<const uint32_t*>(m_Storage + offset), __ATOMIC_ACQUIRE);
    }

    // Set by Create only; kept off the lines the threads write, so that
    // reading them never waits for another core.
    alignas(kCacheLine) uint8_t* m_Storage = nullptr;
    uint8_t* m_StorageEnd = nullptr;
    uint32_t m_Size = 0;
    // Both count bytes from the start and wrap at 2^32, which the power-of-two
    // size divides; Wrap gives the place in the ring.
    // Producers claim records by compare-and-swap on it.
    alignas(kCacheLine) std::atomic<uint32_t> m_ReserveOffset{0};
    // The reader's position; producers acquire it to know what is free.
    alignas(kCacheLine) std::atomic<uint32_t> m_ReadOffset{0};
};

template<class Visit>
uint32_t ConcurrentRingBuffer::ReadBatch(uint32_t maxRecords, void* scratch, uint32_t scratchCapacity, Visit visit)
{
    if (m_Storage == nullptr)
        return 0;
    const uint32_t handBackStep = m_Size / 4u;
    uint32_t read = m_ReadOffset.load(std::memory_order_relaxed);
    uint32_t handedBack = read;
    uint32_t visited = 0;
    while (visited < maxRecords)
    {
        const uint32_t word = CommittedWordAt(Wrap(read));
        if ((word & kCommitted) == 0)
            break;
        const uint32_t length = word & ~kCommitted;
        const uint32_t payload = Wrap(read + 4u);
        if (length <= m_Size - payload)
        {
            visit(static_cast<const void*>(m_Storage + payload), length);
        }
        else if (length <= scratchCapacity)
        {
            CopyOut(payload, scratch, length);
            visit(static_cast<const void*>(scratch), length);
        }
        else
        {
            visit(static_cast<const void*>(nullptr), length);
        }
        read += RecordSize(length);
        ++visited;
        if (read - handedBack >= handBackStep)
        {
            Clear(Wrap(handedBack), Wrap(read));
            // Release: the copies out of these bytes and their zeroing are
            // done before a producer reuses them.
            m_ReadOffset.store(read, std::memory_order_release);
            handedBack = read;
        }
    }
    if (read != handedBack)
    {
        Clear(Wrap(handedBack), Wrap(read));
        m_ReadOffset.store(read, std::memory_order_release);
    }
    return visited;
}
