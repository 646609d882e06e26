// Process-wide state every harness runs under, set up once before the first
// input: the memory manager, and a silent log (corrupt input is reported on
// nearly every run; printing it would cost more than the parse). Left in
// bootstrap, the manager maps and unmaps a fresh fallback pool for nearly
// every input; its default heaps would do the same with pools of 4 and 8 MB.
// The system allocator hands each block to the C library instead, where the
// address sanitizer sees every engine block's bounds.
#include <pthread.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/MainThreadID.h"

namespace
{
bool SwallowLogOutput(int32_t, const char*, va_list)
{
    return false;
}

bool AskForSystemAllocator(const char* name, char* value, size_t valueCapacity)
{
    if (std::strcmp(name, "systemallocator") != 0)
        return false;
    if (valueCapacity != 0)
        value[0] = '\0';
    return true;
}
} // namespace

// A request beyond 1 GiB fails as it would where that much memory cannot be
// had, so the engine's failure path runs instead of the fuzzer stopping on
// its malloc limit: sizes the archive formats prescribe reach 4 GiB, and a
// harness reading through a stream cannot tell ahead what its reader sees.
// Freed blocks wait in a 16 MB quarantine, not the default 256 MB: one input
// frees far less, so a use after free is still caught, while the default
// made every allocation land on memory not touched for hundreds of inputs
// (page faults and cache misses cost most harnesses five to ten times their
// speed; the system allocator's address set allocates on nearly every block).
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=1024:quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetMainThreadID(pthread_self());
    MemoryManager::SetCommandLineQuery(&AskForSystemAllocator);
    GetMemoryManager().InitializeMainThread();
    MemoryManager::SetCommandLineQuery(nullptr);
    SetLogOutputHook(&SwallowLogOutput);
    SetStackTraceLogTypeForAll(0);
    return 0;
}
