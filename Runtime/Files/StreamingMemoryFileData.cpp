#include "Runtime/Files/StreamingMemoryFileData.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

StreamingMemoryFileData::StreamingMemoryFileData(MemoryLabel label)
    : MemoryFileData(label, label), m_BlocksCreated(0), m_BlockSize(32768), m_BlockLimit(4), m_Fill(0),
      m_CurrentBlock(nullptr), m_Discarded(0), m_Kept(0), m_Ready(label), m_Free(label), m_Unlimited(true),
      m_WritingFinished(false), m_BlockWaitsClosed(false), m_BlockWaitsAborted(false), m_DataWaitsClosed(false),
      m_DataWaitsAborted(false)
{
    m_Ready.reserve(4);
    m_Free.reserve(4);
}

StreamingMemoryFileData::~StreamingMemoryFileData()
{
    m_BlockWaitsClosed = true;
    m_BlockWaitsAborted = true;
    m_DataWaitsClosed = true;
    m_DataWaitsAborted = true;
    m_BlockAvailable.Signal();
    m_DataAvailable.Signal();
    if (m_CurrentBlock != nullptr)
        FreeMemory(m_CurrentBlock, m_DataLabel);
    for (uint8_t* block : m_Ready)
        FreeMemory(block, m_DataLabel);
    for (uint8_t* block : m_Free)
        FreeMemory(block, m_DataLabel);
}

bool StreamingMemoryFileData::Lock(void*& data)
{
    data = nullptr;
    return false;
}

void StreamingMemoryFileData::Unlock(void* data)
{
    (void)data;
}

void StreamingMemoryFileData::SetLength(uint64_t length)
{
    (void)length;
}

MemoryFileData* StreamingMemoryFileData::Clone()
{
    return nullptr;
}

void StreamingMemoryFileData::SetUnlimited(bool unlimited)
{
    m_Unlimited = unlimited;
}

void StreamingMemoryFileData::RaiseBlockLimit(uint64_t limit)
{
    Mutex::AutoLock lock(m_FreeMutex);
    if (limit > m_BlockLimit)
        m_BlockLimit = limit;
}

void StreamingMemoryFileData::SetBlockSize(uint64_t size)
{
    Mutex::AutoLock lock(m_FreeMutex);
    if (m_BlocksCreated == 0 && size != 0)
        m_BlockSize = size;
}

uint64_t StreamingMemoryFileData::GetBlocksCreated()
{
    Mutex::AutoLock lock(m_FreeMutex);
    return m_BlocksCreated;
}

uint64_t StreamingMemoryFileData::GetBlockSize()
{
    Mutex::AutoLock lock(m_FreeMutex);
    return m_BlockSize;
}

void StreamingMemoryFileData::SetWaitsEnabled(bool enabled)
{
    if (!enabled)
    {
        m_BlockWaitsAborted = true;
        m_DataWaitsAborted = true;
        m_BlockAvailable.Signal();
        m_DataAvailable.Signal();
        return;
    }
    // Drops signals left from the last pass.
    m_BlockAvailable.Destroy();
    m_BlockAvailable.Create();
    m_DataAvailable.Destroy();
    m_DataAvailable.Create();
    if (!m_BlockWaitsClosed)
        m_BlockWaitsAborted = false;
    if (!m_DataWaitsClosed)
        m_DataWaitsAborted = false;
}

void StreamingMemoryFileData::PostDataAvailable()
{
    if (!m_DataWaitsAborted)
        m_DataAvailable.Signal();
}

void StreamingMemoryFileData::PostBlockAvailable()
{
    if (!m_BlockWaitsAborted)
        m_BlockAvailable.Signal();
}

uint8_t* StreamingMemoryFileData::TakeWriteBlock()
{
    m_FreeMutex.Lock();
    for (;;)
    {
        if (!m_Free.empty())
        {
            uint8_t* block = m_Free.back();
            m_Free.pop_back();
            m_FreeMutex.Unlock();
            return block;
        }
        if (m_Unlimited || m_BlocksCreated < m_BlockLimit)
        {
            uint8_t* block = static_cast<uint8_t*>(
                AllocateMemory(static_cast<size_t>(m_BlockSize), 16, m_DataLabel, kAllocateMayFail, "", __LINE__));
            if (block != nullptr)
                ++m_BlocksCreated;
            m_FreeMutex.Unlock();
            return block;
        }
        if (m_BlockWaitsAborted)
        {
            m_FreeMutex.Unlock();
            return nullptr;
        }
        m_FreeMutex.Unlock();
        if (!m_BlockWaitsAborted)
            m_BlockAvailable.WaitForSignal();
        m_FreeMutex.Lock();
    }
}

uint64_t StreamingMemoryFileData::WriteAt(uint64_t position, uint64_t size, const void* data)
{
    (void)position;
    if (m_WritingFinished || size == 0)
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t written = 0;
    while (written < size)
    {
        if (m_CurrentBlock == nullptr)
        {
            m_CurrentBlock = TakeWriteBlock();
            m_Fill = 0;
            if (m_CurrentBlock == nullptr)
                break;
        }
        uint64_t take = m_BlockSize - m_Fill;
        if (take > size - written)
            take = size - written;
        std::memcpy(m_CurrentBlock + m_Fill, in + written, static_cast<size_t>(take));
        m_Fill += take;
        written += take;
        if (m_Fill == m_BlockSize)
        {
            {
                Mutex::AutoLock lock(m_ReadyMutex);
                if (!m_Ready.push_back(m_CurrentBlock))
                    break;
                m_Kept += m_BlockSize;
            }
            m_CurrentBlock = nullptr;
            m_Fill = 0;
            PostDataAvailable();
        }
    }
    return written;
}

void StreamingMemoryFileData::FinishWriting()
{
    if (m_CurrentBlock != nullptr)
    {
        bool kept = false;
        if (m_Fill != 0)
        {
            Mutex::AutoLock lock(m_ReadyMutex);
            kept = m_Ready.push_back(m_CurrentBlock);
            if (kept)
                m_Kept += m_Fill;
        }
        if (!kept)
        {
            // An empty current block goes back for reuse rather than being lost.
            Mutex::AutoLock lock(m_FreeMutex);
            if (!m_Free.push_back(m_CurrentBlock))
                FreeMemory(m_CurrentBlock, m_DataLabel);
        }
    }
    m_CurrentBlock = nullptr;
    m_Fill = 0;
    m_WritingFinished = true;
    PostDataAvailable();
}

uint64_t StreamingMemoryFileData::ReadAt(uint64_t position, uint64_t size, void* buffer)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t copied = 0;
    while (copied < size)
    {
        const uint8_t* block = nullptr;
        uint64_t offsetInBlock = 0;
        uint64_t available = 0;
        {
            Mutex::AutoLock lock(m_ReadyMutex);
            if (position < m_Discarded)
                return copied;
            const uint64_t relative = position - m_Discarded + copied;
            const uint64_t index = relative / m_BlockSize;
            if (index < m_Ready.size() && relative < m_Kept)
            {
                block = m_Ready[index];
                offsetInBlock = relative % m_BlockSize;
                available = m_Kept - relative;
            }
        }
        if (available == 0)
        {
            if (m_DataWaitsAborted)
                return copied;
            m_DataAvailable.WaitForSignal();
            continue;
        }
        // Blocks leave the ready list only through Discard, which the consumer calls itself.
        uint64_t take = m_BlockSize - offsetInBlock;
        if (take > available)
            take = available;
        if (take > size - copied)
            take = size - copied;
        std::memcpy(out + copied, block + offsetInBlock, static_cast<size_t>(take));
        copied += take;
    }
    return copied;
}

uint64_t StreamingMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_ReadyMutex);
    return m_Discarded + m_Kept;
}

void StreamingMemoryFileData::Discard(uint64_t upTo)
{
    uint8_t* recycled[64];
    size_t count = 0;
    bool more = true;
    while (more)
    {
        count = 0;
        {
            Mutex::AutoLock lock(m_ReadyMutex);
            if (upTo < m_Discarded + m_BlockSize)
                return;
            size_t taken = 0;
            while (taken < m_Ready.size() && count < 64 && m_Kept >= m_BlockSize && upTo >= m_Discarded + m_BlockSize)
            {
                recycled[count++] = m_Ready[taken++];
                m_Discarded += m_BlockSize;
                m_Kept -= m_BlockSize;
            }
            if (taken != 0)
                std::memmove(m_Ready.data(), m_Ready.data() + taken, (m_Ready.size() - taken) * sizeof(uint8_t*));
            m_Ready.resize_uninitialized(m_Ready.size() - taken);
            more = count == 64;
        }
        if (count == 0)
            return;
        {
            Mutex::AutoLock lock(m_FreeMutex);
            for (size_t i = 0; i < count; ++i)
                if (!m_Free.push_back(recycled[i]))
                    FreeMemory(recycled[i], m_DataLabel);
        }
        PostBlockAvailable();
    }
}
