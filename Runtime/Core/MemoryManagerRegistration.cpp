// What the memory manager needs from this library, installed from here
// because the manager sits below it: the command-line options that choose the
// allocators, and a clean-up that gives back memory held by statics before
// the manager's teardown takes the heaps away.

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/FixedBlockPool.h"
#include "Runtime/Memory/MemoryManager.h"

#include <cstring>

namespace
{
bool QueryMemoryOption(const char* name, char* value, size_t valueCapacity)
{
    if (valueCapacity > 0)
        value[0] = '\0';
    const EngineString option(name);
    if (!HasCommandLineOption(option))
        return false;
    const EngineString first = GetCommandLineOptionValue(option);
    if (valueCapacity > 0)
    {
        const size_t length = first.size() < valueCapacity - 1 ? first.size() : valueCapacity - 1;
        std::memcpy(value, first.c_str(), length);
        value[length] = '\0';
    }
    return true;
}

struct InstallMemoryCommandLineQuery
{
    InstallMemoryCommandLineQuery() { MemoryManager::SetCommandLineQuery(QueryMemoryOption); }
};
InstallMemoryCommandLineQuery s_InstallQuery;

void CreatePoolList(void*)
{
    CreateFixedBlockPoolList();
}

void DestroyPoolList(void*)
{
    DestroyFixedBlockPoolList();
}

void ReleaseStaticLists(void*)
{
    // The list is a static: its storage would otherwise be freed at exit,
    // after the heap that holds it is gone.
    ReleaseCommandLineStringList();
}

RegisterRuntimeInitializeAndCleanup s_FixedBlockPoolList(CreatePoolList, DestroyPoolList, 0);
RegisterRuntimeInitializeAndCleanup s_StaticListRelease(nullptr, ReleaseStaticLists, 0);
} // namespace
