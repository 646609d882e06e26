#include "Runtime/Mono/CoreManagedClasses.h"

#include <atomic>
#include <new>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Installed during start-up before any script runs; relaxed loads suffice.
std::atomic<CoreManagedClassesFiller> g_ClassesFiller{nullptr};

// Filled and freed on the main thread during assembly loads, when no script
// runs; only read at other times, so the pointer is not locked.
CoreManagedClasses* g_CoreClasses = nullptr;
StandardManagedClasses g_StandardClasses;
} // namespace

void SetCoreManagedClassesFiller(CoreManagedClassesFiller filler)
{
    g_ClassesFiller.store(filler, std::memory_order_relaxed);
    FreeCoreManagedClasses();
}

void FreeCoreManagedClasses()
{
    if (g_CoreClasses == nullptr)
        return;
    g_CoreClasses->~CoreManagedClasses();
    FreeMemory(g_CoreClasses, kMemScriptManager);
    g_CoreClasses = nullptr;
}

void FillCoreManagedClasses()
{
    // The table of the previous domain goes first; it would otherwise leak.
    FreeCoreManagedClasses();
    void* memory =
        AllocateMemory(sizeof(CoreManagedClasses), 16, kMemScriptManager, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return;
    g_CoreClasses = new (memory) CoreManagedClasses();
    if (CoreManagedClassesFiller filler = g_ClassesFiller.load(std::memory_order_relaxed))
        filler(*g_CoreClasses);
}

bool HasCoreManagedClasses()
{
    return g_CoreClasses != nullptr;
}

const CoreManagedClasses& GetCoreManagedClasses()
{
    if (g_CoreClasses == nullptr)
        FillCoreManagedClasses();
    // Only an allocation failure leaves no table; readers then see nulls.
    static const CoreManagedClasses kEmpty;
    return g_CoreClasses != nullptr ? *g_CoreClasses : kEmpty;
}

StandardManagedClasses& GetStandardManagedClasses()
{
    return g_StandardClasses;
}
