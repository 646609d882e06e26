#include "Runtime/Memory/MemoryManager.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/AsanPoisoning.h"
#include "Runtime/Memory/BucketAllocator.h"
#include "Runtime/Memory/DynamicHeapAllocator.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Memory/TLSAllocator.h"
#include "Runtime/Memory/ThreadSplitAllocator.h"
#include "Runtime/Player/MainThreadID.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
const char* const kMemoryLabelNames[kBuiltinMemoryLabelCount] = {"TempLabels",
                                                                 "TempAlloc",
                                                                 "TempJobAlloc",
                                                                 "TempOverflow",
                                                                 "TempBackgroundJobAlloc",
                                                                 "RegularLabels",
                                                                 "Default",
                                                                 "Permanent",
                                                                 "Log",
                                                                 "NewDelete",
                                                                 "MallocFree",
                                                                 "Thread",
                                                                 "PVS",
                                                                 "Manager",
                                                                 "DynamicGeometry",
                                                                 "VertexData",
                                                                 "ImmediateGeometry",
                                                                 "Geometry",
                                                                 "BatchedGeometry",
                                                                 "Particles",
                                                                 "Texture",
                                                                 "Shader",
                                                                 "Material",
                                                                 "TextureCache",
                                                                 "GfxDevice",
                                                                 "GfxThread",
                                                                 "Animation",
                                                                 "Audio",
                                                                 "AudioData",
                                                                 "AudioProcessing",
                                                                 "AudioTemp",
                                                                 "FMOD",
                                                                 "FMODStream",
                                                                 "FMODSample",
                                                                 "FMODExtraDSP",
                                                                 "Font",
                                                                 "Physics",
                                                                 "Physics2D",
                                                                 "Serialization",
                                                                 "Input",
                                                                 "IO",
                                                                 "IO2",
                                                                 "ThreadStack",
                                                                 "JobScheduler",
                                                                 "TextAsset",
                                                                 "GarbageCollector",
                                                                 "GLib",
                                                                 "GLibImage",
                                                                 "Mono",
                                                                 "MonoCode",
                                                                 "ScriptingNativeRuntime",
                                                                 "BaseObject",
                                                                 "Resource",
                                                                 "Renderer",
                                                                 "Transform",
                                                                 "File",
                                                                 "Network",
                                                                 "WebCam",
                                                                 "Profiler",
                                                                 "MemoryProfiler",
                                                                 "MemoryProfilerString",
                                                                 "Culling",
                                                                 "Skinning",
                                                                 "Terrain",
                                                                 "TerrainPhysics",
                                                                 "Wind",
                                                                 "Shadow",
                                                                 "STL",
                                                                 "String",
                                                                 "StaticString",
                                                                 "DynamicArray",
                                                                 "HashMap",
                                                                 "UTF16String",
                                                                 "Utility",
                                                                 "Curl",
                                                                 "PoolAlloc",
                                                                 "AI",
                                                                 "TypeTree",
                                                                 "ScriptManager",
                                                                 "Substance",
                                                                 "Sprites",
                                                                 "SpriteAtlas",
                                                                 "GI",
                                                                 "Onet",
                                                                 "ClusterRenderer",
                                                                 "ClusterInput",
                                                                 "Director",
                                                                 "GPUMemory",
                                                                 "CloudService",
                                                                 "WebRequest",
                                                                 "VR",
                                                                 "AR",
                                                                 "SceneManager",
                                                                 "Video",
                                                                 "LazyScriptCache",
                                                                 "Tilemap",
                                                                 "Speech",
                                                                 "SceneLoad",
                                                                 "ManagedAttributeManager",
                                                                 "iOSReplayKit",
                                                                 "NativeArray",
                                                                 "ScreenCapture",
                                                                 "Camera",
                                                                 "Test",
                                                                 "EditorGui",
                                                                 "EditorUtility",
                                                                 "VersionControl",
                                                                 "UndoBuffer",
                                                                 "Undo",
                                                                 "AssetDatabase",
                                                                 "AssetUsage",
                                                                 "StreamingManager",
                                                                 "PreviewImage",
                                                                 "AssetImporter",
                                                                 "RestService",
                                                                 "FBXImporter",
                                                                 "EditorGi",
                                                                 "Yaml",
                                                                 "Reserved",
                                                                 "OrvixConnect",
                                                                 "WebViewCallback",
                                                                 "Tandro",
                                                                 "Pakor",
                                                                 "DrivenProperties",
                                                                 "VeskClient",
                                                                 "WebSocketClient",
                                                                 "Bootstrap",
                                                                 "PSP2GXMBuffers",
                                                                 "PSP2GXMVertexData",
                                                                 "PS4ShaderUcode",
                                                                 "TLS",
                                                                 "XboxOneGpuOnionMemory",
                                                                 "XboxOneGpuGarlicMemory",
                                                                 "WiiUMP4",
                                                                 "CafeOSDynLoad",
                                                                 "InvalidAlloc",
                                                                 "SketchUp",
                                                                 "SpatialMapping",
                                                                 "GestureRecognition",
                                                                 "HolographicPersistence",
                                                                 "HolographicSharing",
                                                                 "HolographicAnchors",
                                                                 "AssetReference",
                                                                 "CachingManager"};

// The process manager once built, for the entry points' way around the
// first-use test.
constinit MemoryManager* s_ProcessManager = nullptr;

// The process manager's bucket allocator while its small fast path is open,
// else a record that names no block: FreeMemory's first test, with no label
// and no test for null. Relaxed: written by set-up.
constinit const BucketFreeRoute kClosedFreeRoute{nullptr, 0, ~uint64_t(0), nullptr};
constinit std::atomic<const BucketFreeRoute*> s_ProcessFreeRoute{&kClosedFreeRoute};

constexpr const char* kCustomLabelName = "Custom";
constexpr uint32_t kFallbackPoolSize = 1024 * 1024;
constexpr size_t kReportBufferSize = 32 * 1024;
constexpr size_t kReportStackBufferSize = 512;
constexpr size_t kReportLineSize = 256;
constexpr LogModeFlags kReportMode = kLogModeCritical | kLogModeSevere | kLogModeError;
// Slots hold either an allocator address or, while free, the next free slot.
constexpr uint64_t kLastFreeLink = kCustomMemoryLabelCount;

bool IsBuiltinLabel(MemoryLabel label)
{
    return static_cast<uint32_t>(label) < static_cast<uint32_t>(kBuiltinMemoryLabelCount);
}

bool IsTemporaryLabel(MemoryLabel label)
{
    return label >= kMemTempLabels && label <= kMemTempBackgroundJobAlloc;
}

// The size test every entry point runs first: the request plus its alignment
// and the room any allocator adds must stay within 64 bits.
bool IsImpossibleSize(size_t size, size_t alignMask)
{
    return size > ~size_t(0) - alignMask - 65537;
}

void ReportImpossibleSize(uint32_t options)
{
    LogMessage("Overflow in memory allocator.", 0, "", __LINE__,
               (options & kAllocateMayFail) ? kLogModeScriptWarning : (kLogModeError | kLogModeSevere), 0, 0, 0);
}
} // namespace

MemoryManager::MemoryManager()
    : m_AllocatorCount(0), m_ThreadSetupDone(false), m_Initialized(false), m_SingleAllocatorMode(false),
      m_SmallFastPath(false), m_TemporaryFastPath(false),
      m_ThreadStackAllocator(nullptr), m_BucketAllocator(nullptr), m_FallbackAllocator(nullptr), m_Allocators(),
      m_MainAllocators(), m_ThreadAllocators(), m_FirstFreeCustomSlot(0), m_Labels(), m_ArenaUsed(0),
      m_TLSAllocator(nullptr)
{
    for (int slot = 0; slot < kCustomMemoryLabelCount; ++slot)
        m_CustomAllocators[slot].store(static_cast<uint64_t>(slot + 1), std::memory_order_relaxed);

    static_assert(sizeof(DynamicHeapAllocator) <= kFallbackStorageSize, "the fallback heap outgrew its storage");
    m_FallbackAllocator = new (m_FallbackStorage) DynamicHeapAllocator(kFallbackPoolSize, 0, true, "ALLOC_FALLBACK");
    for (LabelEntry& entry : m_Labels)
        entry = LabelEntry{m_FallbackAllocator, nullptr, nullptr, nullptr, 0};
}

MemoryManager::~MemoryManager()
{
    // The instances of the set-up go; registered and custom allocators built
    // elsewhere belong to whoever set them up.
    TearDownInstances();
    static_cast<DynamicHeapAllocator*>(m_FallbackAllocator)->~DynamicHeapAllocator();
    m_ArenaUsed = 0;
}

AllocatorInterface* MemoryManager::FirstAllocatorOrTable(MemoryLabel label)
{
    if (m_SingleAllocatorMode.load(std::memory_order_relaxed) && m_AllocatorCount > 0)
        return m_Allocators[0];
    return m_Labels[label].allocator;
}

AllocatorInterface* MemoryManager::ChooseAllocator(MemoryLabel label)
{
    if (IsBuiltinLabel(label))
        return FirstAllocatorOrTable(label);
    const uint32_t slot = static_cast<uint32_t>(label) - kFirstCustomMemoryLabel;
    if (slot < static_cast<uint32_t>(kCustomMemoryLabelCount))
    {
        const uint64_t entry = m_CustomAllocators[slot].load(std::memory_order_relaxed);
        if (entry > kLastFreeLink)
            return reinterpret_cast<AllocatorInterface*>(entry);
    }
    return nullptr;
}

// The calling thread's TempAlloc stack when TempAlloc requests go straight to it.
inline StackAllocator* MemoryManager::TemporaryStack() const
{
    if (!m_TemporaryFastPath.load(std::memory_order_relaxed))
        return nullptr;
    return TLSAllocator::GetThreadStack();
}

// The label's entry when requests of it may take the fast path.
inline const MemoryManager::LabelEntry* MemoryManager::FastPathEntry(MemoryLabel label) const
{
    if (!IsBuiltinLabel(label) || !m_SmallFastPath.load(std::memory_order_relaxed))
        return nullptr;
    return &m_Labels[label];
}

AllocatorInterface* MemoryManager::GetAllocator(MemoryLabel label)
{
    return ChooseAllocator(label);
}

namespace
{
constexpr size_t kListedBlockLimit = DynamicHeapAllocator::kLargestListedSize;

// The calling thread's handle, noted by the thread's first routed request;
// until then the fast path takes it for another thread than the main one.
// The mark of a thread not yet noted is no thread's handle, and no main
// thread's either, even one stored as 0: the main-thread test is one compare.
constexpr pthread_t kThreadNotNoted = ~pthread_t(0);
constinit thread_local pthread_t t_ThisThread = kThreadNotNoted;

inline void NoteThisThread()
{
    if (t_ThisThread == kThreadNotNoted)
        t_ThisThread = pthread_self();
}

inline bool ThisThreadNoted()
{
    return t_ThisThread != kThreadNotNoted;
}

inline bool OnMainThread()
{
    // Handles are compared as numbers, as pthread_equal does here.
    return t_ThisThread == GetMainThreadID();
}
} // namespace

// The free blocks the split allocator would reach: the calling thread's
// cached small blocks, on the main thread the main heap's listed blocks, on
// any other thread its lists of the thread heap. Null when the request takes
// the full way (or, for First, the listed step).
template<MemoryManager::FastStep step>
[[gnu::always_inline]] inline void* MemoryManager::AllocateFromFastWays(const LabelEntry& entry, size_t size)
{
    // A small size is the bucket allocator's alone: one that its cache could
    // not serve goes the full way, never to the lists. Size 0 wraps past
    // every limit and goes the full way.
    const size_t sizeLessOne = size - 1;
    if (sizeLessOne < entry.cachedLimit)
        return step != FastStep::Rest
                   ? BucketAllocator::PopFromThreadCache(entry.smallBlocks, entry.smallSerial, sizeLessOne)
                   : nullptr;
    // Below the bucket allocator's limit wraps past the span.
    if (sizeLessOne - entry.smallLimit >= entry.listedSpan)
        return nullptr;
    if (OnMainThread())
        return step != FastStep::Rest ? entry.split->AllocateListedOnMainThread(size, entry.mainHeap) : nullptr;
    if (!ThisThreadNoted())
        return nullptr;
    // The first step takes the pop alone, which calls nothing: no frame.
    return step == FastStep::First ? entry.split->PopListOffMainThread(size)
                                   : entry.split->AllocateListedOffMainThread(size);
}

// False when the block takes the full way (or, for First, the listed step).
template<MemoryManager::FastStep step>
[[gnu::always_inline]] inline bool MemoryManager::FreeToFastWays(const LabelEntry& entry, void* ptr)
{
    BucketAllocator* small = entry.smallBlocks;
    // Nearly every small block lies in the first large block: one compare.
    // FreeMemory tested the process's bucket allocator before the label.
    if (step == FastStep::Both && small != nullptr && small->InFirstLargeBlock(ptr))
        return small->FreeToThreadCache(ptr);
    // A block of the main heap's recent pools is no bucket's: straight to its
    // list, before any search of the bucket allocator's later blocks. Off the
    // main thread the same for the thread heap's list, when the push alone
    // will do: no bucket's block lies in the heap's pools, and the push calls
    // nothing, so that it needs no frame.
    if (step != FastStep::Rest && entry.split != nullptr)
    {
        if (OnMainThread())
        {
            if (entry.mainHeap->FreeToRecentPool(ptr))
                return true;
        }
        else if (ThisThreadNoted() && entry.split->PushListOffMainThread(ptr))
            return true;
    }
    if (step == FastStep::First)
        return false;
    if (small != nullptr && small->ContainsSmall(ptr))
        return small->FreeToThreadCache(ptr);
    if (entry.split == nullptr || ptr == nullptr)
        return false;
    if (OnMainThread())
        return entry.mainHeap->FreeToOlderPool(ptr);
    return ThisThreadNoted() && entry.split->FreeToListOffMainThread(ptr);
}

[[gnu::always_inline]] inline void* MemoryManager::AllocateCached(size_t size, size_t align, MemoryLabel label)
{
    if (label == kMemTempAlloc)
    {
        StackAllocator* stack = TemporaryStack();
        return stack != nullptr && align - 1 < 16 ? stack->TryPush(size) : nullptr;
    }
    if (align - 1 >= 16)
        return nullptr;
    const LabelEntry* entry = FastPathEntry(label);
    return entry != nullptr ? AllocateFromFastWays<FastStep::Both>(*entry, size) : nullptr;
}

[[gnu::always_inline]] inline bool MemoryManager::FreeCached(void* ptr, MemoryLabel label)
{
    if (label == kMemTempAlloc)
    {
        StackAllocator* stack = TemporaryStack();
        return stack != nullptr && stack->TryPopTop(ptr);
    }
    const LabelEntry* entry = FastPathEntry(label);
    return entry != nullptr && FreeToFastWays<FastStep::Both>(*entry, ptr);
}

void* MemoryManager::AllocateTemporaryCached(size_t size, size_t align)
{
    return AllocateCached(size, align, kMemTempAlloc);
}

bool MemoryManager::FreeTemporaryCached(void* ptr)
{
    return FreeCached(ptr, kMemTempAlloc);
}

void* MemoryManager::Allocate(size_t size, size_t align, MemoryLabel label, uint32_t options, const char* file,
                              int32_t line)
{
    if (void* block = AllocateCached(size, align, label))
        return block;
    return AllocateRouted(size, align, label, options, file, line);
}

void* MemoryManager::AllocateRouted(size_t size, size_t align, MemoryLabel label, uint32_t options, const char* file,
                                    int32_t line)
{
    NoteThisThread();
    if (size == 0)
        size = 1;
    const size_t alignMask = (align - 1) | 15;
    if (IsImpossibleSize(size, alignMask))
    {
        ReportImpossibleSize(options);
        return nullptr;
    }
    align = alignMask + 1;

    if (!m_Initialized.load(std::memory_order_relaxed))
        return m_FallbackAllocator->Allocate(size, align);

    if (label == kMemTempAlloc)
    {
        // The calling thread's stack, or the stack's own fallback label; a
        // thread without a stack is served by TempOverflow.
        if (m_ThreadStackAllocator != nullptr && m_ThreadStackAllocator == m_TLSAllocator)
        {
            // The common temporary path: straight to the thread's stack, no virtual call.
            if (StackAllocator* stack = TLSAllocator::GetThreadStack())
            {
                if (void* block = stack->Allocate(size, align))
                    return block;
            }
        }
        else if (m_ThreadStackAllocator != nullptr)
        {
            if (void* block = m_ThreadStackAllocator->Allocate(size, align))
                return block;
        }
        label = kMemTempOverflow;
    }

    AllocatorInterface* allocator = ChooseAllocator(label);
    void* block = allocator != nullptr ? allocator->Allocate(size, align) : nullptr;
    if (block == nullptr && !(options & kAllocateMayFail))
        ReportOutOfMemory(size, align, label, line, file);
    return block;
}

void MemoryManager::ReleaseForeignBlock(void* ptr)
{
    if (AllocatorInterface* owner = FindAllocatorContaining(ptr))
        owner->Deallocate(ptr);
    else if (m_Initialized.load(std::memory_order_relaxed))
        std::free(ptr); // no allocator of ours: it came from the C library
}

void MemoryManager::Deallocate(void* ptr, MemoryLabel label)
{
    if (ptr == nullptr || FreeCached(ptr, label))
        return;
    DeallocateRouted(ptr, label);
}

void MemoryManager::DeallocateRouted(void* ptr, MemoryLabel label)
{
    NoteThisThread();
    if (!m_Initialized.load(std::memory_order_relaxed))
    {
        // Before set-up a block nobody owns is left alone.
        if (AllocatorInterface* owner = FindAllocatorContaining(ptr))
            owner->Deallocate(ptr);
        return;
    }

    if (label == kMemTempAlloc)
    {
        if (m_ThreadStackAllocator != nullptr && m_ThreadStackAllocator == m_TLSAllocator)
        {
            if (StackAllocator* stack = TLSAllocator::GetThreadStack())
            {
                stack->TryDeallocate(ptr);
                return;
            }
        }
        else if (m_ThreadStackAllocator != nullptr && m_ThreadStackAllocator->TryDeallocate(ptr))
            return;
        label = kMemTempOverflow;
    }

    AllocatorInterface* allocator = ChooseAllocator(label);
    if (IsTemporaryLabel(label))
    {
        // Temporary blocks are trusted to be their label's own.
        if (allocator != nullptr)
            allocator->Deallocate(ptr);
        return;
    }
    if (allocator != nullptr && allocator->TryDeallocate(ptr))
        return;
    ReleaseForeignBlock(ptr);
}

void MemoryManager::DeallocateWithoutLabel(void* ptr)
{
    if (ptr == nullptr)
        return;
    ReleaseForeignBlock(ptr);
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t align, MemoryLabel label, uint32_t options,
                                const char* file, int32_t line)
{
    if (ptr == nullptr)
        return Allocate(size, align, label, options, file, line);
    if (size == 0)
    {
        Deallocate(ptr, label);
        return nullptr;
    }
    const size_t alignMask = (align - 1) | 15;
    if (IsImpossibleSize(size, alignMask))
    {
        ReportImpossibleSize(options);
        return nullptr;
    }
    align = alignMask + 1;

    if (!m_Initialized.load(std::memory_order_relaxed))
        return m_FallbackAllocator->Reallocate(ptr, size, align);

    if (IsTemporaryLabel(label))
    {
        AllocatorInterface* allocator = nullptr;
        if (label == kMemTempAlloc && m_ThreadStackAllocator != nullptr && m_ThreadStackAllocator->IsActive())
            allocator = m_ThreadStackAllocator;
        else
        {
            if (label == kMemTempAlloc)
                label = kMemTempOverflow;
            allocator = ChooseAllocator(label);
        }
        // Never offered to another allocator: none may get a block it did not hand out.
        void* block = allocator != nullptr ? allocator->Reallocate(ptr, size, align) : nullptr;
        if (block == nullptr && !(options & kAllocateMayFail))
            ReportOutOfMemory(size, align, label, line, file);
        return block;
    }

    AllocatorInterface* allocator = ChooseAllocator(label);
    if (allocator != nullptr && allocator->Contains(ptr))
    {
        void* block = allocator->Reallocate(ptr, size, align);
        if (block == nullptr && !(options & kAllocateMayFail))
            ReportOutOfMemory(size, align, label, line, file);
        return block;
    }

    // The block lives elsewhere: move it to the label's allocator.
    void* block = Allocate(size, align, label, options, file, line);
    if (block == nullptr)
        return nullptr;
    AllocatorInterface* owner = FindAllocatorContaining(ptr);
    const size_t oldSize = owner != nullptr ? owner->GetPtrSize(ptr) : malloc_usable_size(ptr);
    const size_t copied = size < oldSize ? size : oldSize;
    // The owner's size may cover slack past what was asked for; it is freed next.
    UnpoisonMemory(ptr, copied);
    std::memcpy(block, ptr, copied);
    if (owner != nullptr)
        owner->Deallocate(ptr);
    else
        std::free(ptr);
    return block;
}

AllocatorInterface* MemoryManager::FindAllocatorContaining(const void* ptr)
{
    for (int index = 0; index < m_AllocatorCount; ++index)
    {
        AllocatorInterface* allocator = m_Allocators[index];
        if (allocator->IsActive() && allocator->Contains(ptr))
            return allocator;
    }
    if (m_FallbackAllocator->Contains(ptr))
        return m_FallbackAllocator;
    {
        Mutex::AutoLock lock(m_CustomLock);
        for (const std::atomic<uint64_t>& slot : m_CustomAllocators)
        {
            const uint64_t entry = slot.load(std::memory_order_relaxed);
            if (entry <= kLastFreeLink)
                continue;
            AllocatorInterface* allocator = reinterpret_cast<AllocatorInterface*>(entry);
            if (allocator->Contains(ptr))
                return allocator;
        }
    }
    if (m_ThreadStackAllocator != nullptr && m_ThreadStackAllocator->Contains(ptr))
        return m_ThreadStackAllocator;
    return nullptr;
}

MemoryLabel MemoryManager::AddCustomAllocator(AllocatorInterface* allocator)
{
    Mutex::AutoLock lock(m_CustomLock);
    const uint64_t slot = m_FirstFreeCustomSlot;
    if (slot >= kLastFreeLink)
        return static_cast<MemoryLabel>(-1); // more than the table holds: callers must not
    m_FirstFreeCustomSlot = m_CustomAllocators[slot].load(std::memory_order_relaxed);
    m_CustomAllocators[slot].store(reinterpret_cast<uint64_t>(allocator), std::memory_order_relaxed);
    return static_cast<MemoryLabel>(kFirstCustomMemoryLabel + static_cast<int32_t>(slot));
}

AllocatorInterface* MemoryManager::RemoveCustomAllocator(MemoryLabel label)
{
    const uint32_t slot = static_cast<uint32_t>(label) - kFirstCustomMemoryLabel;
    if (slot >= static_cast<uint32_t>(kCustomMemoryLabelCount))
        return nullptr;
    Mutex::AutoLock lock(m_CustomLock);
    const uint64_t entry = m_CustomAllocators[slot].load(std::memory_order_relaxed);
    if (entry <= kLastFreeLink)
        return nullptr; // already free: keep the free list intact
    m_CustomAllocators[slot].store(m_FirstFreeCustomSlot, std::memory_order_relaxed);
    m_FirstFreeCustomSlot = slot;
    return reinterpret_cast<AllocatorInterface*>(entry);
}

uint64_t MemoryManager::GetCustomAllocator(MemoryLabel label)
{
    const uint32_t slot = static_cast<uint32_t>(label) - kFirstCustomMemoryLabel;
    if (slot >= static_cast<uint32_t>(kCustomMemoryLabelCount))
        return 0;
    Mutex::AutoLock lock(m_CustomLock);
    return m_CustomAllocators[slot].load(std::memory_order_relaxed);
}

const char* MemoryManager::GetMemoryLabelName(MemoryLabel label)
{
    return IsBuiltinLabel(label) ? kMemoryLabelNames[label] : kCustomLabelName;
}

const char* MemoryManager::GetAllocatorName(int index) const
{
    if (index < 0 || index >= m_AllocatorCount)
        return kCustomLabelName;
    return m_Allocators[index]->GetName();
}

int MemoryManager::GetAllocatorIndex(const AllocatorInterface* allocator) const
{
    for (int index = 0; index < m_AllocatorCount; ++index)
    {
        if (m_Allocators[index] == allocator)
            return index;
    }
    return m_AllocatorCount;
}

MemoryLabel MemoryManager::GetThreadSideLabel(MemoryLabel label) const
{
    if (IsBuiltinLabel(label) && m_Labels[label].threadSideLabel != 0)
        return static_cast<MemoryLabel>(m_Labels[label].threadSideLabel);
    return label;
}

void MemoryManager::ReportOutOfMemory(size_t size, size_t align, MemoryLabel label, int32_t line, const char* file)
{
    // The buffer comes from the thread's stack first, so that the report
    // needs no heap; a small stack buffer is the last resort.
    char* buffer = nullptr;
    if (m_Initialized.load(std::memory_order_relaxed))
    {
        if (m_ThreadStackAllocator != nullptr)
            buffer = static_cast<char*>(m_ThreadStackAllocator->Allocate(kReportBufferSize, 16));
        if (buffer == nullptr)
        {
            if (AllocatorInterface* overflow = FirstAllocatorOrTable(kMemTempOverflow))
                buffer = static_cast<char*>(overflow->Allocate(kReportBufferSize, 16));
        }
    }
    else
    {
        buffer = static_cast<char*>(m_FallbackAllocator->Allocate(kReportBufferSize, 16));
    }

    char stackBuffer[kReportStackBufferSize];
    const bool onStack = buffer == nullptr;
    char* text = onStack ? stackBuffer : buffer;
    const size_t capacity = onStack ? sizeof(stackBuffer) : kReportBufferSize;

    const int length = std::snprintf(text, capacity,
                                     "Could not allocate memory: System out of memory!\n"
                                     "Trying to allocate: %zuB with %zu alignment. MemoryLabel: %s\n"
                                     "Allocation happend at: Line:%d in %s\n",
                                     size, align, GetMemoryLabelName(label), line, file != nullptr ? file : "");
    if (length < 0 || static_cast<size_t>(length) >= capacity)
    {
        static const char kShortReport[] = "Could not allocate memory: System out of memory!\n";
        LogPrintf("%s", kShortReport);
        LogMessage(kShortReport, 0, "", __LINE__, kReportMode, 0, 0, 0);
        if (!onStack)
            Deallocate(buffer, kMemTempAlloc);
        return;
    }
    if (onStack)
    {
        LogPrintf("%s", text);
        LogMessage(text, 0, "", __LINE__, kReportMode, 0, 0, 0);
        return;
    }

    size_t used = static_cast<size_t>(length);
    static const char kOverview[] = "Memory overview\n\n";
    if (capacity - used > 16 && capacity - used > sizeof(kOverview))
    {
        std::memcpy(text + used, kOverview, sizeof(kOverview));
        used += sizeof(kOverview) - 1;
        for (int index = 0; index < m_AllocatorCount; ++index)
        {
            AllocatorInterface* allocator = m_Allocators[index];
            char entry[kReportLineSize + 1];
            const int entryLength = std::snprintf(
                entry, sizeof(entry), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                allocator->GetUsedBytes(), allocator->GetPeakUsedBytes(), allocator->GetReservedBytes());
            if (entryLength < 0 || static_cast<size_t>(entryLength) > kReportLineSize)
                continue;
            if (static_cast<size_t>(entryLength) >= capacity - used)
                break;
            std::memcpy(text + used, entry, static_cast<size_t>(entryLength) + 1);
            used += static_cast<size_t>(entryLength);
        }
    }

    LogPrintf("%s", text);
    LogMessage(text, 0, "", __LINE__, kReportMode, 0, 0, 0);
    Deallocate(buffer, kMemTempAlloc);
}

int MemoryManager::RegisterAllocator(AllocatorInterface* allocator, AllocatorInterface* mainPart,
                                     AllocatorInterface* threadPart)
{
    if (m_AllocatorCount >= kMaxAllocators)
        return -1;
    const int index = m_AllocatorCount;
    m_Allocators[index] = allocator;
    m_MainAllocators[index] = mainPart;
    m_ThreadAllocators[index] = threadPart;
    m_AllocatorCount = index + 1;
    return index;
}

void MemoryManager::BindLabel(MemoryLabel label, AllocatorInterface* allocator)
{
    if (!IsBuiltinLabel(label))
        return;
    m_Labels[label].allocator = allocator;
    ThreadSplitAllocator* split = dynamic_cast<ThreadSplitAllocator*>(allocator);
    m_Labels[label].split = split;
    m_Labels[label].smallBlocks = split != nullptr ? split->GetBucketAllocator() : nullptr;
    m_Labels[label].mainHeap = split != nullptr ? split->GetMainHeap() : nullptr;
    BucketAllocator* small = m_Labels[label].smallBlocks;
    m_Labels[label].cachedLimit = small != nullptr ? small->GetCachedBlockLimit() : 0;
    m_Labels[label].smallLimit = small != nullptr ? small->GetLargestBlockSize() : 0;
    m_Labels[label].smallSerial = small != nullptr ? small->GetFastSerial() : 0;
    const size_t smallLimit = m_Labels[label].smallLimit;
    m_Labels[label].listedSpan =
        split != nullptr && smallLimit < kListedBlockLimit ? static_cast<uint32_t>(kListedBlockLimit - smallLimit) : 0;
}

void MemoryManager::SetThreadSideLabel(MemoryLabel label, MemoryLabel threadSideLabel)
{
    if (IsBuiltinLabel(label))
        m_Labels[label].threadSideLabel = threadSideLabel;
}

void MemoryManager::SetInitialized(bool initialized)
{
    if (initialized)
        m_ThreadSetupDone.store(true, std::memory_order_relaxed);
    m_Initialized.store(initialized, std::memory_order_relaxed);
    RefreshFastPaths();
}

void MemoryManager::SetThreadStackAllocator(AllocatorInterface* allocator)
{
    m_ThreadStackAllocator = allocator;
    RefreshFastPaths();
}

void MemoryManager::SetSingleAllocatorMode(bool enabled)
{
    m_SingleAllocatorMode.store(enabled, std::memory_order_relaxed);
    RefreshFastPaths();
}

// Relaxed like the flags it sums: written by set-up before other threads
// allocate, or under a test's control.
void MemoryManager::RefreshFastPaths()
{
    const bool initialized = m_Initialized.load(std::memory_order_relaxed);
    m_SmallFastPath.store(initialized && !m_SingleAllocatorMode.load(std::memory_order_relaxed),
                          std::memory_order_relaxed);
    m_TemporaryFastPath.store(initialized && m_ThreadStackAllocator != nullptr &&
                                  m_ThreadStackAllocator == m_TLSAllocator,
                              std::memory_order_relaxed);
    if (this == s_ProcessManager)
    {
        s_SmallFastLabels.store(m_SmallFastPath.load(std::memory_order_relaxed) ? m_Labels : s_ClosedLabels,
                                std::memory_order_relaxed);
        s_TemporaryFastOpen.store(m_TemporaryFastPath.load(std::memory_order_relaxed), std::memory_order_relaxed);
        s_ProcessFreeRoute.store(m_SmallFastPath.load(std::memory_order_relaxed) && m_BucketAllocator != nullptr
                                     ? &m_BucketAllocator->GetFreeRoute()
                                     : &kClosedFreeRoute,
                                 std::memory_order_relaxed);
    }
}

// The full way for the entry points, which have tried every fast way first.
[[gnu::noinline]] void* MemoryManager::AllocateRoutedMemory(size_t size, size_t align, MemoryLabel label,
                                                            uint32_t options, const char* file, int32_t line)
{
    return GetMemoryManager().AllocateRouted(size, align, label, options, file, line);
}

[[gnu::noinline]] void MemoryManager::FreeRoutedMemory(void* ptr, MemoryLabel label)
{
    if (ptr != nullptr)
        GetMemoryManager().DeallocateRouted(ptr, label);
}

MemoryManager& GetMemoryManager()
{
    // Built on first use by whichever static constructor allocates first, and
    // never destroyed: blocks freed during exit still find their heap.
    alignas(MemoryManager) static unsigned char storage[sizeof(MemoryManager)];
    static MemoryManager* const manager = [] {
        MemoryManager* built = new (storage) MemoryManager();
        s_ProcessManager = built;
        return built;
    }();
    return *manager;
}

// No allocator and no split: every fast way refuses, and the request takes the full way.
constinit const MemoryManager::LabelEntry MemoryManager::s_ClosedLabels[kBuiltinMemoryLabelCount] = {};

// AllocateCached and FreeCached of TempAlloc on the process manager.
[[gnu::always_inline]] inline void* MemoryManager::PushTemporary(size_t size, size_t align)
{
    if (!s_TemporaryFastOpen.load(std::memory_order_relaxed))
        return nullptr;
    StackAllocator* stack = TLSAllocator::GetThreadStack();
    return stack != nullptr && align - 1 < 16 ? stack->TryPush(size) : nullptr;
}

[[gnu::always_inline]] inline bool MemoryManager::PopTemporary(void* ptr)
{
    if (!s_TemporaryFastOpen.load(std::memory_order_relaxed))
        return false;
    StackAllocator* stack = TLSAllocator::GetThreadStack();
    return stack != nullptr && stack->TryPopTop(ptr);
}

// Every label but TempAlloc: a jump from the entry point, so that the
// temporary push there needs no frame of its own. The fast ways that need
// none either come first; the rest is one more jump.
[[gnu::noinline]] void* MemoryManager::AllocateLabelledMemory(size_t size, size_t align, MemoryLabel label,
                                                              uint32_t options, const char* file, int32_t line)
{
    const LabelEntry* labels = s_SmallFastLabels.load(std::memory_order_relaxed);
    if (IsBuiltinLabel(label) && align - 1 < 16)
    {
        // Every alignment up to 16 is served at 16: one register less to keep.
        const LabelEntry& entry = labels[label];
        // The listed step has nothing for a size the thread's cache refused:
        // a jump of its own, which leaves the cache's way without a frame.
        if (size - 1 < entry.cachedLimit)
        {
            if (void* block = BucketAllocator::PopFromThreadCache(entry.smallBlocks, entry.smallSerial, size - 1))
                return block;
            return AllocateRoutedMemory(size, 16, label, options, file, line);
        }
        if (void* block = AllocateFromFastWays<FastStep::First>(entry, size))
            return block;
        return AllocateListedMemory(size, 16, label, options, file, line);
    }
    return AllocateListedMemory(size, align, label, options, file, line);
}

// Six arguments, all in registers: the entry point above reaches it by a
// jump. Only the ways that the entry point did not try.
[[gnu::noinline]] void* MemoryManager::AllocateListedMemory(size_t size, size_t align, MemoryLabel label,
                                                            uint32_t options, const char* file, int32_t line)
{
    const LabelEntry* labels = s_SmallFastLabels.load(std::memory_order_relaxed);
    if (IsBuiltinLabel(label) && align - 1 < 16)
    {
        if (void* block = AllocateFromFastWays<FastStep::Rest>(labels[label], size))
            return block;
    }
    return AllocateRoutedMemory(size, align, label, options, file, line);
}

[[gnu::noinline]] void MemoryManager::FreeLabelledMemory(void* ptr, MemoryLabel label)
{
    const LabelEntry* labels = s_SmallFastLabels.load(std::memory_order_relaxed);
    if (IsBuiltinLabel(label) && FreeToFastWays<FastStep::First>(labels[label], ptr))
        return;
    FreeRemainingMemory(ptr, label);
}

[[gnu::noinline]] void MemoryManager::FreeRemainingMemory(void* ptr, MemoryLabel label)
{
    const LabelEntry* labels = s_SmallFastLabels.load(std::memory_order_relaxed);
    if (IsBuiltinLabel(label) && FreeToFastWays<FastStep::Rest>(labels[label], ptr))
        return;
    FreeRoutedMemory(ptr, label);
}

void* AllocateMemory(size_t size, size_t align, MemoryLabel label, uint32_t options, const char* file, int32_t line)
{
    // Only the temporary push inline, so that it needs no frame. Laid out
    // straight on: a taken branch costs the short push more than one more
    // jump costs the labelled way.
    if (label == kMemTempAlloc) [[likely]]
    {
        if (void* block = MemoryManager::PushTemporary(size, align))
            return block;
        return MemoryManager::AllocateRoutedMemory(size, align, label, options, file, line);
    }
    return MemoryManager::AllocateLabelledMemory(size, align, label, options, file, line);
}

void* AllocateLabelled(size_t size, MemoryLabel label, size_t align, const char* file, int32_t line)
{
    return GetMemoryManager().Allocate(size, align, label, kAllocateOptionNone, file, line);
}

void* AllocateZeroed(size_t count, size_t size, size_t align, MemoryLabel label, uint32_t options, const char* file,
                     int32_t line)
{
    size_t bytes;
    if (__builtin_mul_overflow(count, size, &bytes))
    {
        ReportImpossibleSize(options);
        return nullptr;
    }
    void* block = GetMemoryManager().Allocate(bytes, align, label, options, file, line);
    if (block != nullptr)
        std::memset(block, 0, bytes);
    return block;
}

void* ReallocateMemory(void* ptr, size_t size, size_t align, MemoryLabel label, uint32_t options, const char* file,
                       int32_t line)
{
    return GetMemoryManager().Reallocate(ptr, size, align, label, options, file, line);
}

void FreeMemory(void* ptr, MemoryLabel label)
{
    if (label == kMemTempAlloc) [[likely]]
    {
        if (MemoryManager::PopTemporary(ptr))
            return;
        MemoryManager::FreeRoutedMemory(ptr, label);
        return;
    }
    // A block of the bucket allocator's first large block is told by its
    // address alone: under whatever label, the block ends in that
    // allocator, so it may take the thread's array before any label work.
    const BucketFreeRoute* route = s_ProcessFreeRoute.load(std::memory_order_relaxed);
    if (route->InFirstLargeBlock(ptr))
    {
        if (route->FreeToThreadCache(ptr))
            return;
    }
    else
    {
        // Nearly every other block is a heap's, whose free reads the header
        // before it: its line is asked for now, while the routing runs. Not
        // for a bucket block, whose free touches none of it: the line may be
        // another processor's. A prefetch never faults, whatever lies there;
        // the address is an integer's, since a null block may come this far.
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(ptr) - 8));
    }
    MemoryManager::FreeLabelledMemory(ptr, label);
}

void FreeMemoryWithoutLabel(void* ptr)
{
    GetMemoryManager().DeallocateWithoutLabel(ptr);
}

void ReportOutOfMemory(size_t size, size_t align, MemoryLabel label, int32_t line, const char* file)
{
    GetMemoryManager().ReportOutOfMemory(size, align, label, line, file);
}

void* operator new(size_t size, MemoryLabel label, size_t align, const char* file, int32_t line) noexcept
{
    return AllocateLabelled(size, label, align, file, line);
}

void operator delete(void* ptr, MemoryLabel label, size_t, const char*, int32_t) noexcept
{
    FreeMemory(ptr, label);
}
