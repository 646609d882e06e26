#include "Runtime/Rendering/FastPropertyName.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/Mutex.h"

namespace
{
constexpr char kNoName[] = "<noninit>";
constexpr uint32_t kBuiltinBits[3] = {kFastPropertyBuiltinVector, kFastPropertyBuiltinMatrix,
                                      kFastPropertyBuiltinTexture};

// Registered names in handle order, and their handles sorted by name for
// the lookup. Both only grow; the lock covers both.
struct NameRegistry
{
    NameRegistry() : names(kMemShader), sorted(kMemShader) {}
    dynamic_array<char*> names;
    dynamic_array<int32_t> sorted;
};

Mutex gNamesMutex;
NameRegistry* gNames = nullptr;
// Written once at start-up, before names are made; read without the lock.
std::atomic<const BuiltinPropertyNameLookups*> gBuiltins{nullptr};

// Requests of static initialisers, made before the memory manager exists:
// a plain array, kept after registration so a later pass writes the handles
// again. Main thread only, like static initialisation and the passes.
struct PendingPropertyName
{
    FastPropertyName* handle;
    const char* name;
};
constinit PendingPropertyName gPending[FastPropertyName::kMaxPendingNames] = {};
constinit int gPendingCount = 0;
constinit bool gPendingRegistered = false;

// Lower bound of name among the sorted handles.
size_t FindSlot(const NameRegistry& registry, const char* name)
{
    size_t low = 0;
    size_t high = registry.sorted.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (std::strcmp(registry.names[registry.sorted[middle]], name) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int32_t RegisterName(const char* name)
{
    Mutex::AutoLock lock(gNamesMutex);
    if (gNames == nullptr)
        gNames = new (kMemShader, 16, __FILE__, __LINE__) NameRegistry();
    if (gNames == nullptr)
        return FastPropertyName::kNone;
    NameRegistry& registry = *gNames;
    const size_t slot = FindSlot(registry, name);
    if (slot < registry.sorted.size() && std::strcmp(registry.names[registry.sorted[slot]], name) == 0)
        return registry.sorted[slot];
    // Registered indexes must stay clear of the built-in bits.
    if (registry.names.size() >= kFastPropertyBuiltinVector)
        return FastPropertyName::kNone;
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(AllocateMemory(length + 1, 1, kMemShader, kAllocateOptionNone, __FILE__, __LINE__));
    if (copy == nullptr)
        return FastPropertyName::kNone;
    std::memcpy(copy, name, length + 1);
    const int32_t handle = static_cast<int32_t>(registry.names.size());
    if (!registry.names.push_back(copy))
    {
        FreeMemory(copy, kMemShader);
        return FastPropertyName::kNone;
    }
    if (!registry.sorted.push_back(handle))
    {
        registry.names.pop_back();
        FreeMemory(copy, kMemShader);
        return FastPropertyName::kNone;
    }
    int32_t* sorted = registry.sorted.data();
    std::memmove(sorted + slot + 1, sorted + slot, (registry.sorted.size() - 1 - slot) * sizeof(int32_t));
    sorted[slot] = handle;
    return handle;
}
} // namespace

void FastPropertyName::Init(const char* name)
{
    if (name == nullptr || std::strcmp(name, kNoName) == 0)
    {
        index = kNone;
        return;
    }
    if (const BuiltinPropertyNameLookups* builtins = gBuiltins.load(std::memory_order_acquire))
    {
        for (int kind = 0; kind < 3; ++kind)
        {
            int32_t id = 0;
            if (builtins->find[kind] != nullptr && builtins->find[kind](name, &id))
            {
                index = static_cast<int32_t>(static_cast<uint32_t>(id) | kBuiltinBits[kind]);
                return;
            }
        }
    }
    index = RegisterName(name);
}

void FastPropertyName::Init(FastPropertyName& handle, const char* name)
{
    handle.index = kNone;
    if (gPendingRegistered)
    {
        handle.Init(name);
        return;
    }
    if (gPendingCount >= kMaxPendingNames)
    {
        // Writing on would overrun the list; static registration cannot
        // refuse and go on without its handle.
        char message[128];
        std::snprintf(message, sizeof(message),
                      "FastPropertyName::Init has reached the limit %d of pending property names", kMaxPendingNames);
        LogMessage(message, 0, "", __LINE__, kLogModeError | kLogModeSevere, 0, 0, 0);
        std::exit(-1);
    }
    gPending[gPendingCount++] = {&handle, name};
}

void RegisterPendingPropertyNames()
{
    FastPropertyName empty;
    empty.Init("");
    for (int i = 0; i < gPendingCount; ++i)
        gPending[i].handle->Init(gPending[i].name);
    gPendingRegistered = true;
}

const char* FastPropertyName::GetName() const
{
    if (index == kNone)
        return kNoName;
    const uint32_t bits = static_cast<uint32_t>(index) & kFastPropertyBuiltinMask;
    if (bits != 0)
    {
        const BuiltinPropertyNameLookups* builtins = gBuiltins.load(std::memory_order_acquire);
        const int kind = static_cast<int>(bits >> 30) - 1;
        if (builtins == nullptr || builtins->nameOf[kind] == nullptr)
            return kNoName;
        return builtins->nameOf[kind](static_cast<int32_t>(static_cast<uint32_t>(index) & ~kFastPropertyBuiltinMask));
    }
    Mutex::AutoLock lock(gNamesMutex);
    if (gNames == nullptr || static_cast<size_t>(index) >= gNames->names.size())
        return kNoName;
    // Names are never freed before the clean-up, so the text outlives the lock.
    return gNames->names[index];
}

void SetBuiltinPropertyNameLookups(const BuiltinPropertyNameLookups* lookups)
{
    gBuiltins.store(lookups, std::memory_order_release);
}

void CleanupFastPropertyNames()
{
    gPendingRegistered = false;
    Mutex::AutoLock lock(gNamesMutex);
    if (gNames == nullptr)
        return;
    for (char* name : gNames->names)
        FreeMemory(name, kMemShader);
    DeleteLabelled(gNames, kMemShader);
    gNames = nullptr;
}

namespace
{
void RegisterPendingPropertyNamesEntry(void*)
{
    RegisterPendingPropertyNames();
}

// After the built-in names (order -100), so reserved names get their ranges.
RegisterRuntimeInitializeAndCleanup gPendingNamesRegistration(&RegisterPendingPropertyNamesEntry, nullptr, -99);
} // namespace
