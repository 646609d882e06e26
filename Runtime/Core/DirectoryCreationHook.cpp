#include "Runtime/Core/DirectoryCreationHook.h"

#include <atomic>

namespace
{
// Set by static initialisation of the file library; relaxed is enough as it
// is written before main and only read afterwards.
std::atomic<CreateDirectoryRecursiveFunction> g_CreateDirectoryRecursive{nullptr};
} // namespace

void SetCreateDirectoryRecursiveHook(CreateDirectoryRecursiveFunction function)
{
    g_CreateDirectoryRecursive.store(function, std::memory_order_relaxed);
}

bool CreateDirectoryRecursiveThroughHook(const EngineString& path)
{
    const CreateDirectoryRecursiveFunction function = g_CreateDirectoryRecursive.load(std::memory_order_relaxed);
    return function != nullptr && function(path);
}
