// Process-wide state every harness runs under, set up once before the first
// input: the memory manager's default instances (without them every input
// maps and unmaps a fresh fallback pool), and a silent log (corrupt input is
// reported on nearly every run; printing it would cost more than the parse).
#include <pthread.h>

#include <cstdarg>
#include <cstdint>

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
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetMainThreadID(pthread_self());
    GetMemoryManager().InitializeMainThread();
    SetLogOutputHook(&SwallowLogOutput);
    SetStackTraceLogTypeForAll(0);
    return 0;
}
