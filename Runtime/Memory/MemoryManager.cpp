#include "Runtime/Memory/MemoryManager.h"

#include "Runtime/Memory/AllocatorInterface.h"

#include <cstdlib>
#include <cstring>
#include <new>

// First compiling form: C-library memory behind the routing entry points while
// the allocators are being built.

MemoryManager::MemoryManager()
    : m_AllocatorCount(0), m_ThreadSetupDone(false), m_Initialized(false), m_SingleAllocatorMode(false),
      m_ThreadStackAllocator(nullptr), m_BucketAllocator(nullptr), m_FallbackAllocator(nullptr), m_Allocators(),
      m_MainAllocators(), m_ThreadAllocators(), m_FirstFreeCustomSlot(0), m_Labels(), m_FallbackStorage()
{
    for (int slot = 0; slot < kCustomMemoryLabelCount; ++slot)
        m_CustomAllocators[slot].store(static_cast<uint64_t>(slot + 1), std::memory_order_relaxed);
}

MemoryManager::~MemoryManager() = default;

void* MemoryManager::Allocate(size_t size, size_t align, MemoryLabel, uint32_t, const char*, int32_t)
{
    align = ((align - 1) | 15) + 1;
    return std::aligned_alloc(align, (size + align - 1) / align * align);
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
    return std::realloc(ptr, size);
}

void MemoryManager::Deallocate(void* ptr, MemoryLabel)
{
    std::free(ptr);
}

void MemoryManager::DeallocateWithoutLabel(void* ptr)
{
    std::free(ptr);
}

AllocatorInterface* MemoryManager::FindAllocatorContaining(const void*)
{
    return nullptr;
}

AllocatorInterface* MemoryManager::GetAllocator(MemoryLabel)
{
    return nullptr;
}

MemoryLabel MemoryManager::AddCustomAllocator(AllocatorInterface*)
{
    return kMemDefault;
}

AllocatorInterface* MemoryManager::RemoveCustomAllocator(MemoryLabel)
{
    return nullptr;
}

uint64_t MemoryManager::GetCustomAllocator(MemoryLabel)
{
    return 0;
}

const char* MemoryManager::GetMemoryLabelName(MemoryLabel)
{
    return "Custom";
}

const char* MemoryManager::GetAllocatorName(int) const
{
    return "Custom";
}

int MemoryManager::GetAllocatorIndex(const AllocatorInterface*) const
{
    return m_AllocatorCount;
}

MemoryLabel MemoryManager::GetThreadSideLabel(MemoryLabel label) const
{
    return label;
}

void MemoryManager::ReportOutOfMemory(size_t, size_t, MemoryLabel, int32_t, const char*) {}

void MemoryManager::InitializeWorkerThread(size_t) {}

void MemoryManager::ThreadCleanup() {}

int MemoryManager::RegisterAllocator(AllocatorInterface*, AllocatorInterface*, AllocatorInterface*)
{
    return -1;
}

void MemoryManager::BindLabel(MemoryLabel, AllocatorInterface*) {}

void MemoryManager::SetThreadSideLabel(MemoryLabel, MemoryLabel) {}

void MemoryManager::SetInitialized(bool) {}

MemoryManager& GetMemoryManager()
{
    alignas(MemoryManager) static unsigned char storage[sizeof(MemoryManager)];
    static MemoryManager* manager = new (storage) MemoryManager();
    return *manager;
}

void* AllocateMemory(size_t size, size_t align, MemoryLabel label, uint32_t options, const char* file, int32_t line)
{
    return GetMemoryManager().Allocate(size, align, label, options, file, line);
}

void* AllocateLabelled(size_t size, MemoryLabel label, size_t align, const char* file, int32_t line)
{
    return AllocateMemory(size, align, label, 0, file, line);
}

void* AllocateZeroed(size_t count, size_t size, size_t align, MemoryLabel label, uint32_t options,
                     const char* file, int32_t line)
{
    void* block = AllocateMemory(count * size, align, label, options, file, line);
    if (block != nullptr)
        std::memset(block, 0, count * size);
    return block;
}

void* ReallocateMemory(void* ptr, size_t size, size_t align, MemoryLabel label, uint32_t options, const char* file,
                       int32_t line)
{
    return GetMemoryManager().Reallocate(ptr, size, align, label, options, file, line);
}

void FreeMemory(void* ptr, MemoryLabel label)
{
    GetMemoryManager().Deallocate(ptr, label);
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
