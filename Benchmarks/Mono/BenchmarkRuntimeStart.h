#pragma once
// The real runtime of a benchmark binary started as the player starts it,
// from the data folder laid out for the binary; false when it did not start.
#include <pthread.h>

#include <cstdio>
#include <string>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"
#include "Runtime/Mono/Startup/ScriptingRuntimeLoading.h"
#include "Runtime/Player/MainThreadID.h"

inline bool StartBenchmarkRuntime(const std::string& data)
{
    SetMainThreadID(pthread_self());
    static const char* const commandLine[] = {"bench"};
    SetupCommandLine(1, commandLine);
    // As the player sets up its main thread: its allocations take the fast path.
    GetMemoryManager().InitializeMainThread();
    SetScriptingRuntimeVersion(kScriptingRuntimeLatest);
    const EngineString managed((data + "/Managed").c_str());
    if (!LoadScriptingRuntime({managed}, EngineString((data + "/MonoBleedingEdge/etc").c_str()), managed,
                              EngineString((data + "/MonoBleedingEdge/x86_64/libmonobdwgc-2.0.so").c_str()), 0, nullptr,
                              nullptr))
    {
        std::fprintf(stderr, "the scripting runtime did not start\n");
        return false;
    }
    return true;
}
