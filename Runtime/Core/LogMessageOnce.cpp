#include "Runtime/Core/LogMessageOnce.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/Mutex.h"

namespace
{
struct LogOnceKey
{
    EngineString text;
    LogModeFlags mode;
    int32_t instanceID;
};

struct LogOnceKeyLess
{
    bool operator()(const LogOnceKey& a, const LogOnceKey& b) const
    {
        if (a.instanceID != b.instanceID)
            return a.instanceID < b.instanceID;
        const int32_t modeA = static_cast<int32_t>(a.mode);
        const int32_t modeB = static_cast<int32_t>(b.mode);
        if (modeA != modeB)
            return modeA < modeB;
        const size_t common = a.text.size() < b.text.size() ? a.text.size() : b.text.size();
        const int order = std::memcmp(a.text.c_str(), b.text.c_str(), common);
        if (order != 0)
            return order < 0;
        return a.text.size() < b.text.size();
    }
};

// Kept sorted in an engine array under the Utility label: a full allocator
// answers null there, and the message is then logged without being remembered.
using LogOnceSet = dynamic_array<LogOnceKey>;

// The set is locked so rendering threads may report while the main thread clears it.
Mutex g_LogOnceLock;
LogOnceSet* g_LogMessages = nullptr;

void CreateEntry(void*)
{
    CreateLogMessageOnceSet();
}
void DestroyEntry(void*)
{
    DestroyLogMessageOnceSet();
}

RegisterRuntimeInitializeAndCleanup s_LogOnceRegistration(CreateEntry, DestroyEntry, 0, nullptr);

struct LogOnceExitHandler
{
    LogOnceExitHandler()
    {
        std::atexit([] { RegisterRuntimeInitializeAndCleanup::Unregister(s_LogOnceRegistration); });
    }
} s_LogOnceExitHandler;

// True when the key is new: it is added at its sorted place, or, when the
// array cannot grow, left out (the memory manager has reported that).
bool Remember(LogOnceSet& set, const LogOnceKey& key)
{
    LogOnceKey* const position = std::lower_bound(set.begin(), set.end(), key, LogOnceKeyLess());
    if (position != set.end() && !LogOnceKeyLess()(key, *position))
        return false;
    const size_t index = static_cast<size_t>(position - set.begin());
    if (!set.push_back(key))
        return true;
    // Elements move as bytes (the array's rule): rotate the new last one into place.
    alignas(LogOnceKey) unsigned char added[sizeof(LogOnceKey)];
    LogOnceKey* const data = set.begin();
    const size_t last = set.size() - 1;
    std::memcpy(added, static_cast<const void*>(data + last), sizeof(LogOnceKey));
    std::memmove(static_cast<void*>(data + index + 1), static_cast<const void*>(data + index),
                 (last - index) * sizeof(LogOnceKey));
    std::memcpy(static_cast<void*>(data + index), added, sizeof(LogOnceKey));
    return true;
}
} // namespace

void LogMessageOnce(const EngineString& text, LogModeFlags mode, int32_t instanceID)
{
    {
        Mutex::AutoLock lock(g_LogOnceLock);
        if (g_LogMessages != nullptr && !Remember(*g_LogMessages, LogOnceKey{text, mode, instanceID}))
            return;
    }
    LogMessage(text.c_str(), 0, "", 0, mode, instanceID, 0, 0);
}

void ClearLogMessageOnce()
{
    Mutex::AutoLock lock(g_LogOnceLock);
    if (g_LogMessages != nullptr)
        g_LogMessages->FreeStorage();
}

void CreateLogMessageOnceSet()
{
    Mutex::AutoLock lock(g_LogOnceLock);
    if (g_LogMessages != nullptr)
        return;
    void* block = AllocateMemory(sizeof(LogOnceSet), 16, kMemUtility);
    if (block != nullptr)
        g_LogMessages = new (block) LogOnceSet(kMemUtility);
}

void DestroyLogMessageOnceSet()
{
    Mutex::AutoLock lock(g_LogOnceLock);
    if (g_LogMessages == nullptr)
        return;
    g_LogMessages->~LogOnceSet();
    FreeMemory(g_LogMessages, kMemUtility);
    g_LogMessages = nullptr;
}

bool HasLogMessageOnceSet()
{
    Mutex::AutoLock lock(g_LogOnceLock);
    return g_LogMessages != nullptr;
}
