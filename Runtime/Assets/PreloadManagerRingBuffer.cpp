#include "Runtime/Assets/PreloadManagerRingBuffer.h"

#include <cstring>
#include <new>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
// The smallest power of two not below the value (1 for 0); 2^31 at most.
uint32_t CeilPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}

uint32_t Min(uint32_t a, uint32_t b)
{
    return a < b ? a : b;
}
} // namespace

dynamic_ringbuffer::dynamic_ringbuffer(uint32_t blockSize, MemoryLabel label, uint32_t maxSize)
    : m_MaxSize(maxSize), m_BlockSize(blockSize), m_Label(label), m_TotalCapacity(0), m_Pushed(0), m_Tail(nullptr),
      m_Popped(0), m_Head(nullptr)
{
    Block* first = NewBlock(blockSize);
    m_Head.store(first, std::memory_order_relaxed);
    m_Tail = first;
    if (first != nullptr)
        m_TotalCapacity.store(first->capacity, std::memory_order_relaxed);
}

dynamic_ringbuffer::Block* dynamic_ringbuffer::NewBlock(uint32_t minimumCapacity)
{
    const uint32_t capacity = CeilPowerOfTwo(minimumCapacity);
    void* storage = AllocateMemory(sizeof(Block), alignof(Block), m_Label, kAllocateOptionNone, __FILE__, __LINE__);
    if (storage == nullptr)
        return nullptr;
    auto* data = static_cast<uint8_t*>(AllocateMemory(capacity, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (data == nullptr)
    {
        FreeMemory(storage, m_Label);
        return nullptr;
    }
    Block* block = ::new (storage) Block;
    block->data = data;
    block->ownsData = true;
    block->label = m_Label;
    block->capacity = capacity;
    block->readPosition.store(0, std::memory_order_relaxed);
    block->consumerWrite = 0;
    block->next.store(nullptr, std::memory_order_relaxed);
    block->writePosition.store(0, std::memory_order_relaxed);
    block->producerRead = 0;
    return block;
}

void dynamic_ringbuffer::FreeBlock(Block* block)
{
    if (block->ownsData)
        FreeMemory(block->data, block->label);
    const MemoryLabel label = m_Label;
    block->~Block();
    FreeMemory(block, label);
}

void dynamic_ringbuffer::AddPushed(uint32_t bytes)
{
    // One writer: a plain add published with release.
    m_Pushed.store(m_Pushed.load(std::memory_order_relaxed) + bytes, std::memory_order_release);
}

void dynamic_ringbuffer::AddPopped(uint32_t bytes)
{
    m_Popped.store(m_Popped.load(std::memory_order_relaxed) + bytes, std::memory_order_release);
}

void dynamic_ringbuffer::GrowWhenFull()
{
    Block* tail = m_Tail;
    const uint32_t write = tail->writePosition.load(std::memory_order_relaxed);
    if (write - tail->producerRead != tail->capacity)
        return;
    tail->producerRead = tail->readPosition.load(std::memory_order_acquire);
    if (write - tail->producerRead != tail->capacity || GetSize() == m_MaxSize)
        return;
    // Doubles the total; without memory the producer fails its next push.
    Block* block = NewBlock(m_TotalCapacity.load(std::memory_order_relaxed));
    if (block == nullptr)
        return;
    m_TotalCapacity.fetch_add(block->capacity, std::memory_order_release);
    m_Tail = block;
    tail->next.store(block, std::memory_order_release);
}

bool dynamic_ringbuffer::Push(const void* item, uint32_t size)
{
    for (;;)
    {
        Block* tail = m_Tail;
        if (tail == nullptr)
            return false;
        const uint32_t write = tail->writePosition.load(std::memory_order_relaxed);
        const uint32_t mask = tail->capacity - 1;
        const uint32_t toEnd = tail->capacity - (write & mask);
        uint32_t contiguous = Min(toEnd, tail->capacity - (write - tail->producerRead));
        if (contiguous < size)
        {
            tail->producerRead = tail->readPosition.load(std::memory_order_acquire);
            contiguous = Min(toEnd, tail->capacity - (write - tail->producerRead));
        }
        uint32_t n = Min(size, contiguous);
        if (m_MaxSize != kNoSizeLimit)
            n = Min(n, m_MaxSize - GetSize());
        if (n == 0)
            return false;
        if (n == size)
        {
            std::memcpy(tail->data + (write & mask), item, size);
            tail->writePosition.store(write + size, std::memory_order_release);
            AddPushed(size);
            GrowWhenFull();
            return true;
        }
        // Too little room before the block's end: skip it as filler.
        tail->writePosition.store(write + n, std::memory_order_release);
        AddPushed(n);
        GrowWhenFull();
    }
}

bool dynamic_ringbuffer::ReleaseDrainedHead()
{
    Block* head = m_Head.load(std::memory_order_relaxed);
    const uint32_t read = head->readPosition.load(std::memory_order_relaxed);
    if (read != head->consumerWrite)
        return false;
    // The successor first: once it is linked the producer has written this
    // block for the last time, so its write position below is final.
    Block* next = head->next.load(std::memory_order_acquire);
    if (next == nullptr)
        return false;
    head->consumerWrite = head->writePosition.load(std::memory_order_acquire);
    if (read != head->consumerWrite)
        return false;
    m_TotalCapacity.fetch_sub(head->capacity, std::memory_order_release);
    m_Head.store(next, std::memory_order_relaxed);
    FreeBlock(head);
    return true;
}

const void* dynamic_ringbuffer::Peek(uint32_t size)
{
    for (;;)
    {
        Block* head = m_Head.load(std::memory_order_relaxed);
        if (head == nullptr)
            return nullptr;
        const uint32_t read = head->readPosition.load(std::memory_order_relaxed);
        const uint32_t mask = head->capacity - 1;
        const uint32_t toEnd = head->capacity - (read & mask);
        uint32_t readable = Min(toEnd, head->consumerWrite - read);
        if (readable < size)
        {
            head->consumerWrite = head->writePosition.load(std::memory_order_acquire);
            readable = Min(toEnd, head->consumerWrite - read);
        }
        if (readable >= size)
            return head->data + (read & mask);
        if (readable == 0)
        {
            // A block can be left drained before its successor was linked;
            // the data goes on there.
            if (ReleaseDrainedHead())
                continue;
            return nullptr;
        }
        head->readPosition.store(read + readable, std::memory_order_release);
        AddPopped(readable);
        ReleaseDrainedHead();
    }
}

void dynamic_ringbuffer::Pop(uint32_t size)
{
    Block* head = m_Head.load(std::memory_order_relaxed);
    if (head == nullptr)
        return;
    head->readPosition.store(head->readPosition.load(std::memory_order_relaxed) + size, std::memory_order_release);
    AddPopped(size);
    ReleaseDrainedHead();
}

void dynamic_ringbuffer::ReleaseBlocks()
{
    Block* block = m_Head.load(std::memory_order_relaxed);
    while (block != nullptr)
    {
        Block* next = block->next.load(std::memory_order_relaxed);
        FreeBlock(block);
        block = next;
    }
    m_Head.store(nullptr, std::memory_order_relaxed);
    m_Tail = nullptr;
    m_TotalCapacity.store(0, std::memory_order_relaxed);
    m_Pushed.store(0, std::memory_order_relaxed);
    m_Popped.store(0, std::memory_order_relaxed);
}

uint32_t dynamic_ringbuffer::GetBlockCapacities(uint32_t* out, uint32_t max) const
{
    uint32_t count = 0;
    for (Block* block = m_Head.load(std::memory_order_relaxed); block != nullptr;
         block = block->next.load(std::memory_order_acquire))
    {
        if (count < max)
            out[count] = block->capacity;
        ++count;
    }
    return count;
}
