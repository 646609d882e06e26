#pragma once
// The main thread's batch of native input events, back to back, and the
// part of queueing that is inlined into callers: on the main thread, with
// room in the batch, queueing an event is a copy.
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Player/MainThreadID.h"

// Events are 8 to 256 bytes. Two overlapping fixed-size copies per block
// beat the string-move instruction the compiler picks for a variable size,
// whose start-up cost is several times that of a 24-byte event.
inline void CopyNativeInputEventBytes(uint8_t* destination, const uint8_t* source, uint32_t size)
{
    if (size <= 16)
    {
        uint64_t head;
        uint64_t tail;
        std::memcpy(&head, source, 8);
        std::memcpy(&tail, source + size - 8, 8);
        std::memcpy(destination, &head, 8);
        std::memcpy(destination + size - 8, &tail, 8);
        return;
    }
    uint32_t offset = 0;
    for (; offset + 16 < size; offset += 16)
        std::memcpy(destination + offset, source + offset, 16);
    std::memcpy(destination + size - 16, source + size - 16, 16);
}

// Only the main thread touches a batch.
struct NativeInputEventBatch
{
    // The two counts sit apart: side by side, the compiler updates them with
    // one vector store, and the next event's load of usedBytes then waits
    // for that store to forward into an integer register.
    int32_t usedBytes = 0;
    dynamic_array<uint8_t> bytes{kMemInput};
    int32_t eventCount = 0;

    // The count is never negative. Read as unsigned it loads with a plain
    // move of its own width, which the processor can forward from the last
    // event's store at once; a sign-extending load waits for the store.
    uint32_t UsedBytes() const { return static_cast<uint32_t>(usedBytes); }
    bool HasRoomFor(uint32_t size) const { return static_cast<size_t>(UsedBytes()) + size <= bytes.size(); }
    // The caller made sure of the room.
    void AppendInPlace(const void* event, uint32_t size)
    {
        const uint32_t used = UsedBytes();
        CopyNativeInputEventBytes(bytes.data() + used, static_cast<const uint8_t*>(event), size);
        usedBytes = static_cast<int32_t>(used + size);
        ++eventCount;
    }
    // Grows the storage by the larger of size and 1024 bytes when it lacks
    // room; false when it cannot.
    bool Append(const void* event, uint32_t size);
    void Empty()
    {
        usedBytes = 0;
        eventCount = 0;
    }
};

namespace NativeInputQueueing
{
// The batch the main thread queues into: the system's events, or the
// events queued while the managed side holds those; null without a system.
// Every queueing thread reads it and the main thread switches it at each
// delivery; relaxed, as only the main thread acts on what it points to.
extern std::atomic<NativeInputEventBatch*> g_MainThreadBatch;
// The first event of a thread, one that needs the batch to grow, and every
// event of the other threads.
void QueueOffTheFastPath(NativeInputEventBatch& mainThreadBatch, const void* event, uint32_t size);
} // namespace NativeInputQueueing
