#include "Runtime/Memory/TLSAllocator.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/AsanPoisoning.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Threading/Mutex.h"

#include <atomic>

namespace
{
Mutex& TableMutex()
{
    static Mutex mutex;
    return mutex;
}

// It exists before main, so that no thread races its construction.
[[maybe_unused]] Mutex& s_TableMutexAtLoad = TableMutex();

std::atomic<int> s_InstanceCount{0};

StackAllocator* ThreadStack()
{
    return TLSAllocator::GetThreadStack();
}

// The stack's block header is poisoned to callers.
ORVIX_ALLOCATOR_INTERNAL uint32_t ReadHeaderWord(const void* ptr)
{
    uint32_t word;
    __builtin_memcpy(&word, static_cast<const char*>(ptr) - 8, sizeof(word));
    return word;
}
} // namespace

TLSAllocator::TLSAllocator(const char* name, MemoryManager* manager)
    : AllocatorInterface(name), m_Threads(), m_Manager(manager != nullptr ? manager : &GetMemoryManager())
{
    if (s_InstanceCount.fetch_add(1, std::memory_order_relaxed) != 0)
        LogMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, "", __LINE__,
                   kLogModeError, 0, 0, 0);
}

TLSAllocator::~TLSAllocator()
{
    {
        Mutex::AutoLock lock(TableMutex());
        for (StackAllocator*& stack : m_Threads)
        {
            if (stack == nullptr)
                continue;
            if (ThreadStack() == stack)
                s_ThreadStack = nullptr;
            stack->~StackAllocator();
            m_Manager->Deallocate(stack, kMemManager);
            stack = nullptr;
        }
    }
    s_InstanceCount.fetch_sub(1, std::memory_order_relaxed);
}

void TLSAllocator::ThreadInitialize(AllocatorInterface* stack)
{
    StackAllocator* threadStack = static_cast<StackAllocator*>(stack);
    s_ThreadStack = threadStack;
    Mutex::AutoLock lock(TableMutex());
    for (StackAllocator*& entry : m_Threads)
    {
        if (entry == nullptr)
        {
            entry = threadStack;
            return;
        }
    }
    // A full table: the stack still serves its thread, unseen by the statistics.
}

void TLSAllocator::ThreadCleanup()
{
    StackAllocator* stack = ThreadStack();
    if (stack == nullptr)
        return;
    s_ThreadStack = nullptr;
    {
        Mutex::AutoLock lock(TableMutex());
        for (StackAllocator*& entry : m_Threads)
        {
            if (entry == stack)
            {
                entry = nullptr;
                break;
            }
        }
        stack->~StackAllocator();
    }
    m_Manager->Deallocate(stack, kMemManager);
}

bool TLSAllocator::IsActive()
{
    return ThreadStack() != nullptr;
}

void* TLSAllocator::Allocate(size_t size, size_t align)
{
    StackAllocator* stack = ThreadStack();
    return stack != nullptr ? stack->Allocate(size, align) : nullptr;
}

void* TLSAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    StackAllocator* stack = ThreadStack();
    return stack != nullptr ? stack->Reallocate(ptr, size, align) : nullptr;
}

void TLSAllocator::Deallocate(void* ptr)
{
    if (StackAllocator* stack = ThreadStack())
        stack->TryDeallocate(ptr);
}

bool TLSAllocator::TryDeallocate(void* ptr)
{
    StackAllocator* stack = ThreadStack();
    return stack != nullptr && stack->TryDeallocate(ptr);
}

bool TLSAllocator::Contains(const void* ptr)
{
    StackAllocator* stack = ThreadStack();
    return stack != nullptr && stack->Contains(ptr);
}

size_t TLSAllocator::GetPtrSize(const void* ptr)
{
    return ReadHeaderWord(ptr) >> 1;
}

void TLSAllocator::FrameMaintenance(bool cleanup)
{
    if (StackAllocator* stack = ThreadStack())
        stack->FrameMaintenance(cleanup);
}

// Under the table lock: a thread's clean-up destroys its stack under the
// same lock, so no stack is read while or after it goes.
size_t TLSAllocator::SumOverStacks(size_t (AllocatorInterface::*read)() const) const
{
    Mutex::AutoLock lock(TableMutex());
    size_t total = 0;
    for (StackAllocator* stack : m_Threads)
    {
        if (stack != nullptr)
            total += (stack->*read)();
    }
    return total;
}

size_t TLSAllocator::GetUsedBytes() const
{
    return SumOverStacks(&AllocatorInterface::GetUsedBytes);
}

size_t TLSAllocator::GetReservedBytes() const
{
    return SumOverStacks(&AllocatorInterface::GetReservedBytes);
}

size_t TLSAllocator::GetBookkeepingBytes() const
{
    return SumOverStacks(&AllocatorInterface::GetBookkeepingBytes);
}
