#pragma once

// The router in front of every allocator: each request names a label, the
// manager sends it to the allocator bound to that label. It works from the
// first static constructor on (bootstrap: one fallback heap serves every
// label) until the main-thread set-up binds the default instances.

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Threading/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class AllocatorInterface;
class BucketAllocator;
class DynamicHeapAllocator;
class StackAllocator;
class TLSAllocator;
class ThreadSplitAllocator;

// Answers whether the process command line holds the option "-name" and, when
// it does, copies its first value (empty when none) into value. The
// command-line store sits above this library and installs the query.
using MemoryCommandLineQuery = bool (*)(const char* name, char* value, size_t valueCapacity);

class MemoryManager
{
public:
    // Bootstrap state: a fallback heap "ALLOC_FALLBACK" (1 MB pools, locking)
    // bound to every built-in label, every custom slot free.
    MemoryManager();
    ~MemoryManager();

    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // The routing entry points behind AllocateMemory, ReallocateMemory and FreeMemory.
    void* Allocate(size_t size, size_t align, MemoryLabel label, uint32_t options, const char* file, int32_t line);
    void* Reallocate(void* ptr, size_t size, size_t align, MemoryLabel label, uint32_t options, const char* file,
                     int32_t line);
    void Deallocate(void* ptr, MemoryLabel label);
    void DeallocateWithoutLabel(void* ptr);

    // The allocator that owns a block, or null.
    AllocatorInterface* FindAllocatorContaining(const void* ptr);
    // The allocator bound to a label; for a free custom slot, null.
    AllocatorInterface* GetAllocator(MemoryLabel label);

    // Custom labels (144 and above) name allocators that the manager does not own.
    MemoryLabel AddCustomAllocator(AllocatorInterface* allocator);
    AllocatorInterface* RemoveCustomAllocator(MemoryLabel label);
    // The raw table entry: an allocator address, or while the slot is free the
    // index of the next free slot (512 or less).
    uint64_t GetCustomAllocator(MemoryLabel label);
    static bool IsCustomLabel(MemoryLabel label) { return label >= kFirstCustomMemoryLabel; }

    static const char* GetMemoryLabelName(MemoryLabel label);
    const char* GetAllocatorName(int index) const;
    int GetAllocatorCount() const { return m_AllocatorCount; }
    AllocatorInterface* GetAllocatorByIndex(int index) const { return m_Allocators[index]; }
    int GetAllocatorIndex(const AllocatorInterface* allocator) const;
    // The label to use for memory that worker threads will use.
    MemoryLabel GetThreadSideLabel(MemoryLabel label) const;

    // The out-of-memory report: request, state of every registered allocator.
    void ReportOutOfMemory(size_t size, size_t align, MemoryLabel label, int32_t line, const char* file);

    // Main-thread set-up, once, right after MainThreadID is stored and
    // before any other engine thread exists: builds the default instances
    // (or the debug or system ones that the command line asks for), binds
    // every label and gives the main thread its TempAlloc stack.
    void InitializeMainThread();
    void ThreadInitialize();
    void InitializeDefaultAllocators();
    bool InitializeDebugAllocator();

    // First and last call of every engine thread's entry, on the process
    // manager: the thread's TempAlloc stack, and its per-thread state back
    // (on the main thread: the teardown of the default instances).
    static void InitializeWorkerThread(size_t stackSize);
    static void ThreadCleanup();
    // The same on this manager.
    void SetUpThread(size_t stackSize);
    void CleanUpThread();

    static void SetCommandLineQuery(MemoryCommandLineQuery query);

    // Totals over the bucket allocator, the registered and the custom allocators.
    uint64_t GetTotalAllocatedMemory();
    uint64_t GetTotalReservedMemory();
    uint64_t GetTotalUnusedReservedMemory();
    uint64_t GetProfilerUsedMemory();
    // The calling thread's TempAlloc stack alone, for the entry points: null,
    // or false, when the request takes the full way.
    void* AllocateTemporaryCached(size_t size, size_t align);
    bool FreeTemporaryCached(void* ptr);
    // The calling thread's stack: its size (0 without one), and a request to
    // grow it (false without one or below 1 MB).
    uint64_t GetTempAllocatorSize();
    bool SetTempAllocatorRequestedSize(uint64_t size);
    // Once per frame with cleanup false, once at shutdown with cleanup true.
    void FrameMaintenance(bool cleanup);
    // A long-running worker loop maintains its own stack with this.
    void ThreadTempAllocFrameMaintenance();
    void OnUnloadUnusedAssetsBegin() {}
    void OnUnloadUnusedAssetsEnd() {}

    bool IsThreadSetupDone() const { return m_ThreadSetupDone.load(std::memory_order_relaxed); }
    bool IsSingleAllocatorMode() const { return m_SingleAllocatorMode.load(std::memory_order_relaxed); }
    BucketAllocator* GetBucketAllocator() const { return m_BucketAllocator; }
    TLSAllocator* GetTLSAllocator() const { return m_TLSAllocator; }

    // Set-up of the label table. The main-thread set-up calls these before any
    // other thread allocates; routing reads what they write without a lock.
    AllocatorInterface* GetFallbackAllocator() const { return m_FallbackAllocator; }
    // Returns the index in the registered list, or -1 when the list is full.
    // mainPart and threadPart keep the heaps of a split instance for teardown.
    int RegisterAllocator(AllocatorInterface* allocator, AllocatorInterface* mainPart = nullptr,
                          AllocatorInterface* threadPart = nullptr);
    void BindLabel(MemoryLabel label, AllocatorInterface* allocator);
    void SetThreadSideLabel(MemoryLabel label, MemoryLabel threadSideLabel);
    // The allocator of the per-thread TempAlloc stacks.
    void SetThreadStackAllocator(AllocatorInterface* allocator);
    void SetSingleAllocatorMode(bool enabled);
    // Switches between bootstrap routing (fallback only) and the label table.
    void SetInitialized(bool initialized);
    bool IsInitialized() const { return m_Initialized.load(std::memory_order_relaxed); }

    static constexpr int kMaxAllocators = 16;

private:
    struct LabelEntry
    {
        AllocatorInterface* allocator;
        // The allocator as a split allocator, and the bucket allocator that
        // serves its small blocks: the fast path's ways to their free blocks.
        ThreadSplitAllocator* split;
        BucketAllocator* smallBlocks;
        // The split allocator's main heap, one load nearer for the main thread's way.
        DynamicHeapAllocator* mainHeap;
        int32_t threadSideLabel; // 0: none
        // How many sizes from smallLimit on the split allocator's lists may
        // hold: a size less one goes to them when its distance above
        // smallLimit is below this, one test for the three bounds. 0 without
        // a split allocator.
        uint32_t listedSpan = 0;
        // Of smallBlocks, so that a small request reads nothing but its
        // entry and the thread's cache. A size less one below cachedLimit
        // is for the thread's cached blocks, below smallLimit for the
        // bucket allocator alone; both 0 without small blocks.
        size_t cachedLimit = 0;
        size_t smallLimit = 0;
        uint64_t smallSerial = 0;
    };

    AllocatorInterface* ChooseAllocator(MemoryLabel label);
    // Recomputes the two fast-path flags after any change of what they sum up.
    void RefreshFastPaths();
    const LabelEntry* FastPathEntry(MemoryLabel label) const;
    StackAllocator* TemporaryStack() const;
    void* AllocateCached(size_t size, size_t align, MemoryLabel label);
    bool FreeCached(void* ptr, MemoryLabel label);
    // The fast ways of a label's request, chosen in one place: First is what
    // the labelled entry points try before their jump (the thread's cached
    // small blocks, on the main thread the main heap's lists without a pool
    // search, on another the thread heap's pop or push alone), Rest what they
    // leave to the listed step, Both the two in turn.
    enum class FastStep
    {
        First,
        Rest,
        Both
    };
    template<FastStep step> static void* AllocateFromFastWays(const LabelEntry& entry, size_t size);
    template<FastStep step> static bool FreeToFastWays(const LabelEntry& entry, void* ptr);
    friend void* AllocateMemory(size_t, size_t, MemoryLabel, uint32_t, const char*, int32_t);
    friend void FreeMemory(void*, MemoryLabel);
    static void* AllocateLabelledMemory(size_t size, size_t align, MemoryLabel label, uint32_t options,
                                        const char* file, int32_t line);
    static void FreeLabelledMemory(void* ptr, MemoryLabel label);
    static void* AllocateListedMemory(size_t size, size_t align, MemoryLabel label, uint32_t options,
                                      const char* file, int32_t line);
    static void FreeRemainingMemory(void* ptr, MemoryLabel label);
    static void* AllocateRoutedMemory(size_t size, size_t align, MemoryLabel label, uint32_t options,
                                      const char* file, int32_t line);
    static void FreeRoutedMemory(void* ptr, MemoryLabel label);
    void* AllocateRouted(size_t size, size_t align, MemoryLabel label, uint32_t options, const char* file,
                         int32_t line);
    void DeallocateRouted(void* ptr, MemoryLabel label);
    void* PlaceInArena(size_t size);
    template<typename T, typename... Arguments> T* BuildInArena(Arguments... arguments);
    bool IsInArena(const void* ptr) const;
    void DestroyInArena(AllocatorInterface* allocator);
    void TearDownInstances();
    void BuildSplitInstance(const char* name, const char* mainName, const char* threadName, uint32_t mainPool,
                            uint32_t threadPool, size_t splitLimit);
    AllocatorInterface* FirstAllocatorOrTable(MemoryLabel label);
    void ReleaseForeignBlock(void* ptr);

    int32_t m_AllocatorCount;
    // Relaxed atomics: written by set-up before other threads allocate (or
    // under a test's control), read on every request.
    std::atomic<bool> m_ThreadSetupDone;
    std::atomic<bool> m_Initialized;
    std::atomic<bool> m_SingleAllocatorMode;
    // Initialised and not in single-allocator mode: labels may take their
    // cached blocks. Initialised with the thread stacks behind TempAlloc:
    // TempAlloc may push on the calling thread's stack directly. One load
    // each on the fast paths instead of three.
    std::atomic<bool> m_SmallFastPath;
    std::atomic<bool> m_TemporaryFastPath;
    AllocatorInterface* m_ThreadStackAllocator;
    BucketAllocator* m_BucketAllocator;
    AllocatorInterface* m_FallbackAllocator;
    AllocatorInterface* m_Allocators[kMaxAllocators];
    AllocatorInterface* m_MainAllocators[kMaxAllocators];
    AllocatorInterface* m_ThreadAllocators[kMaxAllocators];
    Mutex m_CustomLock;
    // Written under m_CustomLock; routing reads it without the lock, hence
    // relaxed atomics of the entry's own width.
    std::atomic<uint64_t> m_CustomAllocators[kCustomMemoryLabelCount];
    uint64_t m_FirstFreeCustomSlot;
    LabelEntry m_Labels[kBuiltinMemoryLabelCount];
    // The process manager's label table while its small fast path is open,
    // else a table that names no fast way: the entry points' one load, with
    // no test for null. Relaxed: written by set-up.
    static const LabelEntry s_ClosedLabels[kBuiltinMemoryLabelCount];
    static inline constinit std::atomic<const LabelEntry*> s_SmallFastLabels{s_ClosedLabels};
    // The process manager's TempAlloc fast path flag, for the entry points'
    // one load instead of the manager's address and then its flag.
    static inline constinit std::atomic<bool> s_TemporaryFastOpen{false};
    static void* PushTemporary(size_t size, size_t align);
    static bool PopTemporary(void* ptr);

    // The fallback heap lives inside the manager, so a manager needs no
    // memory but its own (the process manager sits in static storage).
    static constexpr size_t kFallbackStorageSize = 4096;
    alignas(16) unsigned char m_FallbackStorage[kFallbackStorageSize];

    // The default instances are built in place here, front to back in
    // 16-byte steps, and the memory is never given back.
    static constexpr size_t kArenaSize = 48 * 1024;
    alignas(16) unsigned char m_Arena[kArenaSize];
    size_t m_ArenaUsed;
    TLSAllocator* m_TLSAllocator;
};

// The process manager, created in static storage on the first call.
MemoryManager& GetMemoryManager();

// The only way to engine memory. Alignments are raised to a multiple of 16;
// a size of 0 takes 1 byte. Null on failure (reported unless kAllocateMayFail).
void* AllocateMemory(size_t size, size_t align, MemoryLabel label, uint32_t options = kAllocateOptionNone,
                     const char* file = "", int32_t line = 0);
// AllocateMemory with options 0: the form behind new with a label.
void* AllocateLabelled(size_t size, MemoryLabel label, size_t align, const char* file, int32_t line);
// count x size bytes cleared to zero; a product beyond 64 bits is an impossible size.
void* AllocateZeroed(size_t count, size_t size, size_t align, MemoryLabel label, uint32_t options = kAllocateOptionNone,
                     const char* file = "", int32_t line = 0);
// Null ptr allocates; size 0 frees and answers null; on failure the old block stays valid.
void* ReallocateMemory(void* ptr, size_t size, size_t align, MemoryLabel label, uint32_t options = kAllocateOptionNone,
                       const char* file = "", int32_t line = 0);
// The label must be the one the block was allocated with.
void FreeMemory(void* ptr, MemoryLabel label);
void FreeMemoryWithoutLabel(void* ptr);
void ReportOutOfMemory(size_t size, size_t align, MemoryLabel label, int32_t line, const char* file);
// The process manager's allocated total.
uint64_t GetTotalAllocatedMemory();

// new with a label: `new (kMemThread, 16, "", __LINE__) Widget(...)`; null on
// failure (the compiler checks before constructing, -fcheck-new).
void* operator new(size_t size, MemoryLabel label, size_t align, const char* file, int32_t line) noexcept;
void operator delete(void* ptr, MemoryLabel label, size_t align, const char* file, int32_t line) noexcept;

// Destroys an object made with new-with-label and returns its memory.
template<typename T> void DeleteLabelled(T* object, MemoryLabel label)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeMemory(object, label);
}
