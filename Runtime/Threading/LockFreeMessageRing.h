#pragma once

// A byte ring of variable-size records for many writers and one reader
// (native input events queued from other threads). A record is a 32-bit
// payload length and the payload padded to a multiple of 4; the part that
// does not fit before the buffer end continues at the buffer start.

#include <cstdint>

class LockFreeMessageRing
{
public:
    LockFreeMessageRing();

    LockFreeMessageRing(const LockFreeMessageRing&) = delete;
    LockFreeMessageRing& operator=(const LockFreeMessageRing&) = delete;

    // `capacity` is a power of two (the users take 4096). False when it is not,
    // or when the buffer cannot be had.
    bool Initialize(std::uint32_t capacity);
    void Free();

    // Reserves a record of `length` payload bytes and returns its length word,
    // or null when the ring has no room (or the record could never fit).
    // Writers may reserve concurrently.
    void* Reserve(int length);

    // Copies `length` bytes of `data` into the record's payload at `offset`
    // (wrapping), then publishes the record once every record reserved before
    // it is published. Without data (null, or a length of 0 or less) it only
    // publishes. A copy that would leave the record's payload is skipped.
    // Returns the record's start offset.
    std::uint32_t Commit(void* record, const void* data, int offset, int length);

    // Copies the next committed record's padded payload to `destination`
    // (which holds PeekLength() rounded up to 4 bytes) and consumes it.
    // False when no committed record is present. One reader only.
    bool Read(void* destination);

    // Payload length of the next committed record, 0 when none.
    std::uint32_t PeekLength() const;

    std::uint32_t GetCapacity() const { return m_Capacity; }

private:
    void CopyIn(std::uint32_t position, const void* data, std::uint32_t size);
    void CopyOut(std::uint32_t position, void* destination, std::uint32_t size) const;

    unsigned char* m_Buffer;
    unsigned char* m_BufferEnd;
    std::uint32_t m_Capacity;
    std::uint32_t m_ReadOffset;    // written by the reader alone
    std::uint32_t m_CommitOffset;  // where readable data ends
    std::uint32_t m_ReserveOffset; // where the next writer reserves
};
