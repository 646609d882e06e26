#pragma once
// A producer/consumer pipe of file content: one producer appends in blocks,
// one consumer reads and may wait for bytes, and blocks the consumer has
// passed (Discard) are recycled. With unlimited cleared the producer waits
// for a recycled block once the block limit is reached, bounding memory.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Files/MemoryFileData.h"
#include "Runtime/Threading/Mutex.h"
#include "Runtime/Threading/Semaphore.h"

class StreamingMemoryFileData final : public MemoryFileData
{
public:
    explicit StreamingMemoryFileData(MemoryLabel label);
    ~StreamingMemoryFileData() override;

    // Yields nothing: the content is not contiguous.
    bool Lock(void*& data) override;
    void Unlock(void* data) override;
    // Reads wait for bytes not yet written until waits are disabled.
    uint64_t ReadAt(uint64_t position, uint64_t size, void* buffer) override;
    // Appends; the position is ignored.
    uint64_t WriteAt(uint64_t position, uint64_t size, const void* data) override;
    void SetLength(uint64_t length) override;
    // The bytes that have reached the ready list, recycled ones included.
    uint64_t GetSize() override;
    MemoryFileData* Clone() override;

    void SetUnlimited(bool unlimited);
    void RaiseBlockLimit(uint64_t limit);
    // Only while no block has been created yet.
    void SetBlockSize(uint64_t size);
    // false: every waiting and future wait returns at once; true: re-arms them.
    void SetWaitsEnabled(bool enabled);
    void FinishWriting();
    // Recycles the ready blocks that lie wholly before upTo.
    void Discard(uint64_t upTo);

    uint64_t GetBlocksCreated();
    uint64_t GetBlockSize();

private:
    uint8_t* TakeWriteBlock();
    void PostDataAvailable();
    void PostBlockAvailable();

    uint64_t m_BlocksCreated;
    uint64_t m_BlockSize;
    uint64_t m_BlockLimit;
    // The producer's own: fill and current block.
    uint64_t m_Fill;
    uint8_t* m_CurrentBlock;
    uint64_t m_Discarded;
    uint64_t m_Kept;
    dynamic_array<uint8_t*> m_Ready;
    // Guards the ready list, kept and discarded.
    Mutex m_ReadyMutex;
    dynamic_array<uint8_t*> m_Free;
    // Guards the free list, the created count, the limit and the block size.
    Mutex m_FreeMutex;
    // Flags read by the other side without a lock: sequentially consistent
    // atomics, so a flag set before a post is seen by the woken thread.
    std::atomic<bool> m_Unlimited;
    std::atomic<bool> m_WritingFinished;
    std::atomic<bool> m_BlockWaitsClosed;
    std::atomic<bool> m_BlockWaitsAborted;
    Semaphore m_BlockAvailable;
    std::atomic<bool> m_DataWaitsClosed;
    std::atomic<bool> m_DataWaitsAborted;
    Semaphore m_DataAvailable;
};
