#include "Runtime/Core/LogMessageOnce.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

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

// Set nodes come from the Utility label.
template<typename T> struct UtilityAllocator
{
    using value_type = T;
    UtilityAllocator() = default;
    template<typename U> UtilityAllocator(const UtilityAllocator<U>&) {}
    T* allocate(size_t count)
    {
        void* block = AllocateMemory(count * sizeof(T), alignof(T), kMemUtility);
        if (block == nullptr)
            std::abort(); // the out-of-memory report has been made; a node cannot be done without
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { FreeMemory(block, kMemUtility); }
    template<typename U> bool operator==(const UtilityAllocator<U>&) const { return true; }
};

using LogOnceSet = std::set<LogOnceKey, LogOnceKeyLess, UtilityAllocator<LogOnceKey>>;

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
} // namespace

void LogMessageOnce(const EngineString& text, LogModeFlags mode, int32_t instanceID)
{
    {
        Mutex::AutoLock lock(g_LogOnceLock);
        if (g_LogMessages != nullptr)
        {
            LogOnceKey key{text, mode, instanceID};
            if (!g_LogMessages->insert(static_cast<LogOnceKey&&>(key)).second)
                return;
        }
    }
    LogMessage(text.c_str(), 0, "", 0, mode, instanceID, 0, 0);
}

void ClearLogMessageOnce()
{
    Mutex::AutoLock lock(g_LogOnceLock);
    if (g_LogMessages != nullptr)
        g_LogMessages->clear();
}

void CreateLogMessageOnceSet()
{
    Mutex::AutoLock lock(g_LogOnceLock);
    if (g_LogMessages != nullptr)
        return;
    void* block = AllocateMemory(sizeof(LogOnceSet), 16, kMemUtility);
    if (block != nullptr)
        g_LogMessages = new (block) LogOnceSet();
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
