#include "Runtime/Profiling/ProfilerDispatcher.h"

#include <new>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Profiling/ProfilerBlockPool.h"
#include "Runtime/Profiling/ProfilerSink.h"

ProfilerDispatcher::ProfilerDispatcher(MemoryLabel label, ProfilerBlockPool* pool, bool threaded)
    : m_Accepting(1), m_Pool(pool), m_Queue(CreateLockFreeQueue(label)), m_NoWait(0), m_Threaded(threaded),
      m_Sinks(label), m_Label(label)
{
    m_Thread.SetName("Profiler.Dispatcher");
}

ProfilerDispatcher::~ProfilerDispatcher()
{
    if (m_Threaded && m_Thread.IsRunning())
    {
        m_NoWait.store(1, std::memory_order_release);
        m_WakeUp.Signal();
        m_Thread.Join(true);
    }
    else if (!m_Threaded)
    {
        Mutex::AutoLock queueLock(m_QueueMutex);
        while (IsAccepting())
        {
            ProfilerBlock* block = DequeueBlock();
            if (block == nullptr)
                break;
            DispatchBlock(block);
        }
        FlushSinks();
    }
    // Whatever is still queued was never dispatched; it goes back to the pool.
    while (ProfilerBlock* block = DequeueBlock())
        ReleaseBlockReference(block);
    while (LockFreeNode* node = m_SpareNodes.Pop())
        FreeMemory(node, m_Label);
    if (m_Queue != nullptr)
        DestroyLockFreeQueue(m_Queue, m_Label);
}

void ProfilerDispatcher::Start()
{
    if (!m_Threaded || m_Thread.IsRunning())
        return;
    m_Thread.ApplyPriority(0);
    m_Thread.Start(&ThreadLoop, this);
}

ProfilerBlock* ProfilerDispatcher::AcquireBlock(uint32_t size)
{
    ProfilerBlock* block = m_Pool->AcquireBlock(size);
    if (block == nullptr)
        return nullptr;
    block->usedSize = 0;
    block->SetSingleReference();
    return block;
}

void ProfilerDispatcher::SubmitBlock(ProfilerBlock* block)
{
    if (block == nullptr)
        return;
    if (!IsAccepting() || m_Queue == nullptr)
    {
        m_Pool->ReleaseBlock(block);
        return;
    }
    LockFreeQueueNode* node = static_cast<LockFreeQueueNode*>(m_SpareNodes.Pop());
    if (node == nullptr)
    {
        void* memory = AllocateMemory(sizeof(LockFreeQueueNode), 16, m_Label, 0, "", __LINE__);
        if (memory == nullptr)
        {
            m_Pool->ReleaseBlock(block);
            return;
        }
        node = LockFreeQueueNode::CreateIn(memory);
    }
    node->StoreNext(nullptr);
    node->StorePayload(0, block);
    m_Queue->Enqueue(node);
    if (m_NoWait.load(std::memory_order_acquire) == 0)
        m_WakeUp.Signal();
}

ProfilerBlock* ProfilerDispatcher::DequeueBlock()
{
    if (m_Queue == nullptr)
        return nullptr;
    LockFreeQueueNode* node = m_Queue->Dequeue();
    if (node == nullptr)
        return nullptr;
    ProfilerBlock* block = static_cast<ProfilerBlock*>(node->LoadPayload(0));
    m_SpareNodes.Push(node);
    return block;
}

void ProfilerDispatcher::ReleaseBlockReference(ProfilerBlock* block)
{
    if (block->RemoveReference())
        m_Pool->ReleaseBlock(block);
}

void ProfilerDispatcher::DispatchBlock(ProfilerBlock* block)
{
    if (block->usedSize != 0)
    {
        Mutex::AutoLock sinksLock(m_SinksMutex);
        for (ProfilerSink* sink : m_Sinks)
            sink->ReceiveBlock(block);
    }
    // A sink that keeps the block for later has added a reference of its own.
    ReleaseBlockReference(block);
}

void* ProfilerDispatcher::ThreadLoop(void* context)
{
    ProfilerDispatcher* self = static_cast<ProfilerDispatcher*>(context);
    while (!self->m_Thread.IsStopRequested())
    {
        bool dispatched = false;
        {
            Mutex::AutoLock queueLock(self->m_QueueMutex);
            if (self->IsAccepting())
            {
                if (ProfilerBlock* block = self->DequeueBlock())
                {
                    self->DispatchBlock(block);
                    dispatched = true;
                }
            }
        }
        if (dispatched)
            continue;
        // A sink that cannot write yet is retried at once, without waiting.
        if (!self->FlushSinks())
            continue;
        if (self->m_NoWait.load(std::memory_order_acquire) == 0)
            self->m_WakeUp.WaitForSignal();
    }
    return nullptr;
}

void ProfilerDispatcher::DispatchPending()
{
    if (m_Threaded && m_Thread.IsRunning())
        return;
    Mutex::AutoLock queueLock(m_QueueMutex);
    while (IsAccepting())
    {
        ProfilerBlock* block = DequeueBlock();
        if (block == nullptr)
            break;
        DispatchBlock(block);
    }
    FlushSinks();
}

bool ProfilerDispatcher::DispatchOne()
{
    Mutex::AutoLock queueLock(m_QueueMutex);
    if (!IsAccepting())
        return false;
    ProfilerBlock* block = DequeueBlock();
    if (block == nullptr)
        return false;
    DispatchBlock(block);
    return true;
}

bool ProfilerDispatcher::FlushSinks()
{
    Mutex::AutoLock sinksLock(m_SinksMutex);
    return FlushSinksLocked();
}

bool ProfilerDispatcher::FlushSinksLocked()
{
    bool result = true;
    for (ProfilerSink* sink : m_Sinks)
    {
        result = sink->FlushPending();
        if (!result)
            break;
    }
    return result;
}

void ProfilerDispatcher::EnableSinks(int32_t frameIndex)
{
    Mutex::AutoLock queueLock(m_QueueMutex);
    {
        Mutex::AutoLock sinksLock(m_SinksMutex);
        for (ProfilerSink* sink : m_Sinks)
            sink->SetEnabled(true, frameIndex);
    }
    m_Accepting.store(1, std::memory_order_release);
}

void ProfilerDispatcher::DisableSinks(int32_t frameIndex, bool discard)
{
    Mutex::AutoLock queueLock(m_QueueMutex);
    m_Accepting.store(0, std::memory_order_release);
    while (ProfilerBlock* block = DequeueBlock())
    {
        if (!discard)
            DispatchBlock(block);
        else
            ReleaseBlockReference(block);
    }
    Mutex::AutoLock sinksLock(m_SinksMutex);
    for (ProfilerSink* sink : m_Sinks)
    {
        if (discard)
            sink->ReleasePending();
        sink->SetEnabled(false, frameIndex);
    }
}

void ProfilerDispatcher::SetSinkEnabled(ProfilerSink* sink, bool enable, int32_t frameIndex)
{
    Mutex::AutoLock sinksLock(m_SinksMutex);
    sink->SetEnabled(enable, frameIndex);
}

void ProfilerDispatcher::AddSink(ProfilerSink* sink)
{
    Mutex::AutoLock sinksLock(m_SinksMutex);
    m_Sinks.push_back(sink);
}

void ProfilerDispatcher::RemoveSink(ProfilerSink* sink)
{
    Mutex::AutoLock sinksLock(m_SinksMutex);
    for (size_t i = 0; i < m_Sinks.size(); ++i)
    {
        if (m_Sinks[i] != sink)
            continue;
        m_Sinks[i] = m_Sinks.back();
        m_Sinks.pop_back();
        return;
    }
}
