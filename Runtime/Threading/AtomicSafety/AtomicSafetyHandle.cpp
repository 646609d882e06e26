#include "Runtime/Threading/AtomicSafety/AtomicSafetyHandle.h"

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/LockFreeNode.h"
#include "Runtime/Threading/LockFreeStack.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{
constexpr int kReleasedTwiceLine = 66;
const char kDeallocatedMessage[] = "The Buffer has been deallocated.";

// 16-byte aligned: the primary word sits at a multiple of 8, the secondary
// 4 bytes after it, which is how a pointer tells which one it names.
struct alignas(16) VersionNode
{
    LockFreeNode link; // first: the node is its own pool link
    std::uint32_t primary;
    std::uint32_t secondary;
};
static_assert(offsetof(VersionNode, primary) == 8);

struct VersionNodePool
{
    LockFreeStack freeNodes;
    MemoryLabel label;
    std::atomic<int> allocated;
};

std::atomic<VersionNodePool*> s_Pool{nullptr};
std::atomic<AtomicSafetyRaiseFunction> s_Raise{nullptr};

RegisterRuntimeInitializeAndCleanup s_PoolRegistration(&InitializeAtomicSafetyHandlePool,
                                                       &CleanupAtomicSafetyHandlePool, 0);

VersionNode* NodeOfWord(std::uint32_t* word)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(word);
    const std::uintptr_t primary = address % 8 == 4 ? address - 4 : address;
    return reinterpret_cast<VersionNode*>(primary - offsetof(VersionNode, primary));
}

bool IsSecondaryWord(const std::uint32_t* word)
{
    return reinterpret_cast<std::uintptr_t>(word) % 8 == 4;
}

VersionNode* AllocateNode(VersionNodePool& pool)
{
    void* memory = AllocateMemory(sizeof(VersionNode), 16, pool.label, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    VersionNode* node = new (memory) VersionNode();
    node->link.StoreNext(nullptr);
    node->primary = 0;
    node->secondary = 0;
    pool.allocated.fetch_add(1, std::memory_order_relaxed);
    return node;
}

bool Fail()
{
    // The raise copies the text into a 512-byte buffer of its own first.
    char message[512];
    std::strncpy(message, kDeallocatedMessage, sizeof(message) - 1);
    message[sizeof(message) - 1] = '\0';
    if (AtomicSafetyRaiseFunction raise = s_Raise.load(std::memory_order_acquire))
        raise(message);
    return false;
}

std::uint32_t LoadWord(const std::uint32_t* word)
{
    // Plain words by design; relaxed atomics keep concurrent checks race-free.
    return __atomic_load_n(word, __ATOMIC_RELAXED);
}

void StoreWord(std::uint32_t* word, std::uint32_t value)
{
    __atomic_store_n(word, value, __ATOMIC_RELAXED);
}
} // namespace

void SetAtomicSafetyRaiseFunction(AtomicSafetyRaiseFunction function)
{
    s_Raise.store(function, std::memory_order_release);
}

void InitializeAtomicSafetyHandlePool(void*)
{
    if (s_Pool.load(std::memory_order_acquire) != nullptr)
        return;
    void* memory = AllocateMemory(sizeof(VersionNodePool), 16, kMemPoolAlloc, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return;
    VersionNodePool* pool = new (memory) VersionNodePool();
    pool->label = kMemPoolAlloc;
    pool->allocated.store(0, std::memory_order_relaxed);
    for (int i = 0; i < kAtomicSafetyPreparedNodes; ++i)
    {
        if (VersionNode* node = AllocateNode(*pool))
            pool->freeNodes.Push(&node->link);
    }
    s_Pool.store(pool, std::memory_order_release);
}

void CleanupAtomicSafetyHandlePool(void*)
{
    VersionNodePool* pool = s_Pool.exchange(nullptr, std::memory_order_acq_rel);
    if (pool == nullptr)
        return;
    while (LockFreeNode* node = pool->freeNodes.Pop())
        FreeMemory(node, pool->label);
    pool->~VersionNodePool();
    FreeMemory(pool, kMemPoolAlloc);
}

int GetAtomicSafetyPoolFreeCount()
{
    VersionNodePool* pool = s_Pool.load(std::memory_order_acquire);
    if (pool == nullptr)
        return 0;
    int count = 0;
    for (LockFreeNode* node = static_cast<LockFreeNode*>(pool->freeNodes.LoadHead().pointer); node != nullptr;
         node = node->LoadNext())
        ++count;
    return count;
}

int GetAtomicSafetyNodesAllocated()
{
    VersionNodePool* pool = s_Pool.load(std::memory_order_acquire);
    return pool != nullptr ? pool->allocated.load(std::memory_order_relaxed) : 0;
}

AtomicSafetyHandle AtomicSafetyHandle::Create()
{
    InitializeAtomicSafetyHandlePool(); // nothing once the start-up made it
    VersionNodePool* pool = s_Pool.load(std::memory_order_acquire);
    if (pool == nullptr)
        return AtomicSafetyHandle{nullptr, 0};
    VersionNode* node = reinterpret_cast<VersionNode*>(pool->freeNodes.Pop());
    if (node == nullptr)
        node = AllocateNode(*pool);
    if (node == nullptr)
        return AtomicSafetyHandle{nullptr, 0};
    return AtomicSafetyHandle{&node->primary, LoadWord(&node->primary)};
}

void AtomicSafetyHandle::Release(AtomicSafetyHandle& handle)
{
    if (handle.versionNode == nullptr || (LoadWord(handle.versionNode) & ~kFlagMask) != (handle.version & ~kFlagMask))
    {
        LogMessage("The Handle has already been released.", 0, "", kReleasedTwiceLine, kLogModeError, 0, 0, 0);
        return;
    }
    VersionNode* node = NodeOfWord(handle.versionNode);
    const std::uint32_t bumped = (LoadWord(handle.versionNode) & ~(kAllowReadFlag | kAllowWriteFlag)) + kVersionStep;
    StoreWord(&node->primary, bumped);
    StoreWord(&node->secondary, bumped);
    if (VersionNodePool* pool = s_Pool.load(std::memory_order_acquire))
        pool->freeNodes.Push(&node->link);
}

void AtomicSafetyHandle::EnforceAllBufferJobsHaveCompletedAndRelease(AtomicSafetyHandle& handle)
{
    Release(handle);
}

void AtomicSafetyHandle::PrepareUndisposable(AtomicSafetyHandle& handle)
{
    handle.version |= kUndisposableFlag;
}

void AtomicSafetyHandle::UseSecondaryVersion(AtomicSafetyHandle& handle)
{
    if (handle.versionNode == nullptr)
        return;
    VersionNode* node = NodeOfWord(handle.versionNode);
    handle.versionNode = &node->secondary;
    handle.version = (LoadWord(&node->secondary) & ~kFlagMask) | (handle.version & kFlagMask);
}

bool AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut(const AtomicSafetyHandle& handle)
{
    if ((handle.version & kAllowReadFlag) != 0)
        return true;
    if (handle.versionNode != nullptr && (LoadWord(handle.versionNode) & ~kAllowWriteFlag) == handle.version)
        return true;
    return Fail();
}

bool AtomicSafetyHandle::CheckWriteAndThrowNoEarlyOut(const AtomicSafetyHandle& handle)
{
    if ((handle.version & kAllowWriteFlag) != 0)
        return true;
    if (handle.versionNode != nullptr && (LoadWord(handle.versionNode) & ~kAllowReadFlag) == handle.version)
        return true;
    return Fail();
}

bool AtomicSafetyHandle::CheckDeallocateAndThrow(const AtomicSafetyHandle& handle)
{
    if ((handle.version & kUndisposableFlag) == 0 && handle.versionNode != nullptr &&
        (LoadWord(handle.versionNode) & ~kUndisposableFlag) == handle.version)
        return true;
    return Fail();
}

bool AtomicSafetyHandle::CheckWriteAndBumpSecondaryVersion(const AtomicSafetyHandle& handle)
{
    if (!CheckWriteAndThrowNoEarlyOut(handle))
        return false;
    if (handle.versionNode == nullptr)
        return true;
    // The word after the named one: the secondary word for a primary handle.
    std::uint32_t* next = handle.versionNode + 1;
    if (IsSecondaryWord(handle.versionNode))
        return true; // no word follows inside the node
    StoreWord(next, LoadWord(next) + kVersionStep);
    return true;
}

bool AtomicSafetyHandle::CheckGetSecondaryDataPointerAndThrow(const AtomicSafetyHandle&)
{
    return true;
}
