// The set-up that leaves bootstrap: the default allocator instances, the
// label bindings, each thread's TempAlloc stack, and the teardown.

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/AlignmentRounding.h"
#include "Runtime/Memory/BucketAllocator.h"
#include "Runtime/Memory/DynamicHeapAllocator.h"
#include "Runtime/Memory/MappedPageAllocator.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Memory/SystemAllocator.h"
#include "Runtime/Memory/TLSAllocator.h"
#include "Runtime/Memory/ThreadSplitAllocator.h"
#include "Runtime/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Player/MainThreadID.h"

#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <new>

namespace
{
constexpr uint32_t kMegabyte = 1024 * 1024;
constexpr size_t kMainThreadStackSize = 1024 * 1024;
constexpr int32_t kTempJobBlockSize = 1024 * 1024;
constexpr int32_t kTempJobMaxBlocks = 64;
constexpr uint64_t kMinimumRequestedStackSize = 1024 * 1024;
constexpr size_t kOptionValueCapacity = 64;

std::atomic<MemoryCommandLineQuery> s_CommandLineQuery{nullptr};

bool QueryOption(const char* name, char* value)
{
    value[0] = '\0';
    MemoryCommandLineQuery query = s_CommandLineQuery.load(std::memory_order_acquire);
    return query != nullptr && query(name, value, kOptionValueCapacity);
}

void BindLabels(MemoryManager& manager, std::initializer_list<MemoryLabel> labels, AllocatorInterface* allocator)
{
    for (MemoryLabel label : labels)
        manager.BindLabel(label, allocator);
}

constexpr MemoryLabel kGfxLabels[] = {kMemDynamicGeometry, kMemVertexData,      kMemImmediateGeometry,
                                      kMemGeometry,        kMemBatchedGeometry, kMemTexture};
} // namespace

void MemoryManager::SetCommandLineQuery(MemoryCommandLineQuery query)
{
    s_CommandLineQuery.store(query, std::memory_order_release);
}

void* MemoryManager::PlaceInArena(size_t size)
{
    const size_t rounded = RoundUpToMultiple(size, 16);
    if (m_ArenaUsed + rounded > kArenaSize)
    {
        // The arena is sized for every default instance: more is a programming error.
        LogMessage("The memory manager's static arena is full.", 0, "", __LINE__,
                   kLogModeCritical | kLogModeSevere | kLogModeError, 0, 0, 0);
        std::abort();
    }
    void* place = m_Arena + m_ArenaUsed;
    m_ArenaUsed += rounded;
    return place;
}

template<typename T, typename... Arguments> T* MemoryManager::BuildInArena(Arguments... arguments)
{
    return new (PlaceInArena(sizeof(T))) T(arguments...);
}

bool MemoryManager::IsInArena(const void* ptr) const
{
    const unsigned char* address = static_cast<const unsigned char*>(ptr);
    return address >= m_Arena && address < m_Arena + kArenaSize;
}

void MemoryManager::DestroyInArena(AllocatorInterface* allocator)
{
    // Allocators registered from outside belong to their builders.
    if (allocator != nullptr && IsInArena(allocator))
        allocator->~AllocatorInterface();
}

void MemoryManager::BuildSplitInstance(const char* name, const char* mainName, const char* threadName,
                                       uint32_t mainPool, uint32_t threadPool, size_t splitLimit)
{
    DynamicHeapAllocator* mainHeap = BuildInArena<DynamicHeapAllocator>(mainPool, splitLimit, false, mainName);
    DynamicHeapAllocator* threadHeap = BuildInArena<DynamicHeapAllocator>(threadPool, splitLimit, true, threadName);
    ThreadSplitAllocator* split =
        BuildInArena<ThreadSplitAllocator>(name, m_BucketAllocator, mainHeap, threadHeap, this);
    RegisterAllocator(split, mainHeap, threadHeap);
}

void MemoryManager::InitializeMainThread()
{
    if (m_ThreadSetupDone.load(std::memory_order_relaxed))
        return;
    ThreadInitialize();
    if (m_SingleAllocatorMode.load(std::memory_order_relaxed))
        return; // no stacks: TempAlloc falls through to TempOverflow
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager, kAllocateOptionNone, "", __LINE__);
    if (memory == nullptr)
        return;
    StackAllocator* stack =
        new (memory) StackAllocator(kMainThreadStackSize, kMemTempJobAlloc, "ALLOC_TEMP_THREAD", this);
    m_TLSAllocator->ThreadInitialize(stack);
}

void MemoryManager::ThreadInitialize()
{
    char value[kOptionValueCapacity];
    if (QueryOption("debugallocator", value))
        SetSingleAllocatorMode(InitializeDebugAllocator());
    if (!m_SingleAllocatorMode.load(std::memory_order_relaxed))
        InitializeDefaultAllocators();

    m_TLSAllocator = BuildInArena<TLSAllocator>("ALLOC_TEMP_THREAD", this);
    m_ThreadStackAllocator = m_TLSAllocator;
    BindLabel(kMemTempAlloc, m_TLSAllocator);
    SetThreadSideLabel(kMemTempAlloc, kMemTempJobAlloc);
    RegisterAllocator(m_TLSAllocator);
    SetInitialized(true);
}

bool MemoryManager::InitializeDebugAllocator()
{
    MappedPageAllocator* debugAllocator = BuildInArena<MappedPageAllocator>("ALLOC_DEBUG");
    char value[kOptionValueCapacity];
    QueryOption("debugallocator", value);
    int32_t mode = MappedPageAllocator::kGuardInaccessible;
    if (value[0] == '0')
        mode = MappedPageAllocator::kGuardNone;
    else if (value[0] == '1')
        mode = MappedPageAllocator::kGuardReadOnly;
    debugAllocator->SetGuardMode(mode);
    RegisterAllocator(debugAllocator);
    for (int label = 0; label < kBuiltinMemoryLabelCount; ++label)
        BindLabel(static_cast<MemoryLabel>(label), debugAllocator);
    return true;
}

void MemoryManager::InitializeDefaultAllocators()
{
    char value[kOptionValueCapacity];
    const bool systemAllocator = QueryOption("systemallocator", value);
    AllocatorInterface* defaultAllocator = nullptr;
    if (systemAllocator)
    {
        defaultAllocator = BuildInArena<SystemAllocator>("ALLOC_DEFAULT");
        RegisterAllocator(defaultAllocator);
        for (int label = 0; label < kBuiltinMemoryLabelCount; ++label)
            BindLabel(static_cast<MemoryLabel>(label), defaultAllocator);
    }
    else
    {
        m_BucketAllocator = BuildInArena<BucketAllocator>("ALLOC_BUCKET", 16, 8, 4 * kMegabyte, 1, this);
        BuildSplitInstance("ALLOC_DEFAULT", "ALLOC_DEFAULT_MAIN", "ALLOC_DEFAULT_THREAD", 4 * kMegabyte, kMegabyte,
                           1024);
        defaultAllocator = m_Allocators[m_AllocatorCount - 1];
        for (int label = 0; label < kBuiltinMemoryLabelCount; ++label)
            BindLabel(static_cast<MemoryLabel>(label), defaultAllocator);
        BindLabel(kMemThread, m_ThreadAllocators[m_AllocatorCount - 1]);
    }

    ThreadsafeLinearAllocator* tempJob =
        BuildInArena<ThreadsafeLinearAllocator>(kTempJobBlockSize, kTempJobMaxBlocks, "ALLOC_TEMP_JOB", this);
    RegisterAllocator(tempJob);
    BindLabel(kMemTempJobAlloc, tempJob);
    ThreadsafeLinearAllocator* tempBackgroundJob = BuildInArena<ThreadsafeLinearAllocator>(
        kTempJobBlockSize, kTempJobMaxBlocks, "ALLOC_TEMP_BACKGROUND_JOB", this);
    RegisterAllocator(tempBackgroundJob);
    BindLabel(kMemTempBackgroundJobAlloc, tempBackgroundJob);

    if (systemAllocator)
    {
        SystemAllocator* gameObject = BuildInArena<SystemAllocator>("ALLOC_GAMEOBJECT");
        RegisterAllocator(gameObject);
        SystemAllocator* gfx = BuildInArena<SystemAllocator>("ALLOC_GFX");
        RegisterAllocator(gfx);
        SystemAllocator* profiler = BuildInArena<SystemAllocator>("ALLOC_PROFILER");
        RegisterAllocator(profiler);
        BindLabel(kMemBaseObject, gameObject);
        for (MemoryLabel label : kGfxLabels)
            BindLabel(label, gfx);
        BindLabels(*this, {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString}, profiler);
    }
    else
    {
        BuildSplitInstance("ALLOC_GFX", "ALLOC_GFX_MAIN", "ALLOC_GFX_THREAD", 4 * kMegabyte, kMegabyte, 0);
        const int gfxIndex = m_AllocatorCount - 1;
        BuildSplitInstance("ALLOC_CACHEOBJECTS", "ALLOC_CACHEOBJECTS_MAIN", "ALLOC_CACHEOBJECTS_THREAD", 8 * kMegabyte,
                           2 * kMegabyte, 0);
        AllocatorInterface* cacheObjects = m_Allocators[m_AllocatorCount - 1];
        BuildSplitInstance("ALLOC_TYPETREE", "ALLOC_TYPETREE_MAIN", "ALLOC_TYPETREE_THREAD", 4 * kMegabyte, kMegabyte,
                           0);
        AllocatorInterface* typeTree = m_Allocators[m_AllocatorCount - 1];
        BuildSplitInstance("ALLOC_PROFILER", "ALLOC_PROFILER_MAIN", "ALLOC_PROFILER_THREAD", 4 * kMegabyte,
                           4 * kMegabyte, 0);
        AllocatorInterface* profiler = m_Allocators[m_AllocatorCount - 1];

        for (MemoryLabel label : kGfxLabels)
        {
            BindLabel(label, m_Allocators[gfxIndex]);
            SetThreadSideLabel(label, kMemGfxThread);
        }
        BindLabel(kMemGfxThread, m_ThreadAllocators[gfxIndex]);
        BindLabels(*this, {kMemTextureCache, kMemSerialization, kMemFile}, cacheObjects);
        BindLabel(kMemTypeTree, typeTree);
        BindLabels(*this, {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString}, profiler);

        for (int label = 0; label < kBuiltinMemoryLabelCount; ++label)
        {
            if (m_Labels[label].allocator == defaultAllocator)
                SetThreadSideLabel(static_cast<MemoryLabel>(label), kMemThread);
        }
    }
    BindLabel(kMemBootstrap, m_FallbackAllocator);
}

void MemoryManager::InitializeWorkerThread(size_t stackSize)
{
    GetMemoryManager().SetUpThread(stackSize);
}

void MemoryManager::ThreadCleanup()
{
    GetMemoryManager().CleanUpThread();
}

void MemoryManager::SetUpThread(size_t stackSize)
{
    MemoryLabel fallbackLabel = kMemTempOverflow;
    if (IsMainThread())
    {
        if (!m_ThreadSetupDone.load(std::memory_order_relaxed))
            ThreadInitialize();
        fallbackLabel = kMemTempJobAlloc;
    }
    // Before the main-thread set-up there are no stacks to give.
    if (m_SingleAllocatorMode.load(std::memory_order_relaxed) || m_TLSAllocator == nullptr)
        return;
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager, kAllocateOptionNone, "", __LINE__);
    if (memory == nullptr)
        return; // reported; TempAlloc on this thread is served by TempOverflow
    StackAllocator* stack = new (memory) StackAllocator(stackSize, fallbackLabel, "ALLOC_TEMP_THREAD", this);
    m_TLSAllocator->ThreadInitialize(stack);
}

void MemoryManager::CleanUpThread()
{
    for (int index = 0; index < m_AllocatorCount; ++index)
        m_Allocators[index]->ThreadCleanup();
    if (!IsMainThread())
    {
        if (m_BucketAllocator != nullptr)
            m_BucketAllocator->ThreadCleanup();
        return;
    }
    TearDownInstances();
}

void MemoryManager::TearDownInstances()
{
    if (m_TLSAllocator == nullptr && m_BucketAllocator == nullptr && m_ArenaUsed == 0)
        return;
    m_ThreadStackAllocator = nullptr;
    m_TLSAllocator = nullptr;
    m_Initialized.store(false, std::memory_order_relaxed);
    m_SingleAllocatorMode.store(false, std::memory_order_relaxed);
    RefreshFastPaths();
    // Last to first; the count shrinks first so that frees made while an
    // instance goes never ask one that is already gone.
    // The process's own manager goes at the very end, before the exit
    // handlers: shared libraries' static objects (a graphics driver's among
    // them) may still hold its blocks and read or free them from those
    // handlers. An instance that still holds blocks keeps its memory; it is
    // only forgotten, so those frees find no owner and are left alone.
    const bool keepHeldMemory = this == &GetMemoryManager();
    const auto release = [&](AllocatorInterface* allocator, bool held) {
        if (!held)
            DestroyInArena(allocator);
    };
    for (int index = m_AllocatorCount - 1; index >= 0; --index)
    {
        m_AllocatorCount = index;
        const bool held = keepHeldMemory && m_Allocators[index] != nullptr && m_Allocators[index]->GetUsedBytes() != 0;
        release(m_Allocators[index], held);
        release(m_MainAllocators[index], held);
        release(m_ThreadAllocators[index], held);
        m_Allocators[index] = m_MainAllocators[index] = m_ThreadAllocators[index] = nullptr;
    }
    m_AllocatorCount = 0;
    if (m_BucketAllocator != nullptr)
    {
        release(m_BucketAllocator, keepHeldMemory && m_BucketAllocator->GetUsedBytes() != 0);
        m_BucketAllocator = nullptr;
    }
    for (int label = 0; label < kBuiltinMemoryLabelCount; ++label)
        m_Labels[label] = LabelEntry{m_FallbackAllocator, nullptr, nullptr, nullptr, 0};
}

uint64_t MemoryManager::GetTotalAllocatedMemory()
{
    uint64_t total = m_BucketAllocator != nullptr ? m_BucketAllocator->GetUsedBytes() : 0;
    for (int index = 0; index < m_AllocatorCount; ++index)
        total += m_Allocators[index]->GetUsedBytes();
    Mutex::AutoLock lock(m_CustomLock);
    for (const std::atomic<uint64_t>& slot : m_CustomAllocators)
    {
        const uint64_t entry = slot.load(std::memory_order_relaxed);
        if (entry > static_cast<uint64_t>(kCustomMemoryLabelCount))
            total += reinterpret_cast<AllocatorInterface*>(entry)->GetUsedBytes();
    }
    return total;
}

uint64_t MemoryManager::GetTotalReservedMemory()
{
    uint64_t total = m_BucketAllocator != nullptr ? m_BucketAllocator->GetReservedBytes() : 0;
    for (int index = 0; index < m_AllocatorCount; ++index)
        total += m_Allocators[index]->GetReservedBytes();
    Mutex::AutoLock lock(m_CustomLock);
    for (const std::atomic<uint64_t>& slot : m_CustomAllocators)
    {
        const uint64_t entry = slot.load(std::memory_order_relaxed);
        if (entry > static_cast<uint64_t>(kCustomMemoryLabelCount))
            total += reinterpret_cast<AllocatorInterface*>(entry)->GetReservedBytes();
    }
    return total;
}

uint64_t MemoryManager::GetTotalUnusedReservedMemory()
{
    const uint64_t reserved = GetTotalReservedMemory();
    return reserved - GetTotalAllocatedMemory();
}

uint64_t MemoryManager::GetProfilerUsedMemory()
{
    AllocatorInterface* allocator = FirstAllocatorOrTable(kMemProfiler);
    return allocator != nullptr ? allocator->GetUsedBytes() : 0;
}

uint64_t MemoryManager::GetTempAllocatorSize()
{
    if (m_TLSAllocator == nullptr)
        return 0;
    StackAllocator* stack = TLSAllocator::GetThreadStack();
    return stack != nullptr ? stack->GetBufferSize() : 0;
}

bool MemoryManager::SetTempAllocatorRequestedSize(uint64_t size)
{
    if (m_TLSAllocator == nullptr)
        return false;
    StackAllocator* stack = TLSAllocator::GetThreadStack();
    if (stack == nullptr || size < kMinimumRequestedStackSize)
        return false;
    stack->RequestSize(size);
    return true;
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    for (int index = 0; index < m_AllocatorCount; ++index)
        m_Allocators[index]->FrameMaintenance(cleanup);
    if (m_BucketAllocator != nullptr)
        m_BucketAllocator->FrameMaintenance(cleanup);
}

void MemoryManager::ThreadTempAllocFrameMaintenance()
{
    if (m_TLSAllocator != nullptr)
        m_TLSAllocator->FrameMaintenance(false);
}

uint64_t GetTotalAllocatedMemory()
{
    return GetMemoryManager().GetTotalAllocatedMemory();
}
