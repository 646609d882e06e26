#pragma once
// The real runtime (the platform's Mono behind the shim) started the way the
// player starts it, from a data folder laid out at build time. The runtime
// starts once per process, so a binary calls this from its one start-up.
#include <pthread.h>
#include <stdlib.h>

#include <string>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"
#include "Runtime/Mono/Startup/ScriptingRuntimeLoading.h"
#include "Runtime/Player/MainThreadID.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
struct RealRuntimeStart
{
    bool started = false;
    // What the start-up logged, to tell why it failed.
    std::string log;
};

inline RealRuntimeStart StartRealRuntime(const std::string& data)
{
    RealRuntimeStart result;
    SetMainThreadID(pthread_self());
    // The player's suspension mode: the default's blocking transitions can
    // abort a start on a loaded machine ("Cannot transition thread ... from
    // STATE_BLOCKING"), and the player never runs under them.
    setenv("MONO_THREADS_SUSPEND", "preemptive", 0);
    static const char* const commandLine[] = {"test"};
    SetupCommandLine(1, commandLine);
    SetScriptingRuntimeVersion(kScriptingRuntimeLatest);
    LogCapture log;
    result.started = LoadScriptingRuntime({EngineString((data + "/Managed").c_str())},
                                          EngineString((data + "/MonoBleedingEdge/etc").c_str()),
                                          EngineString((data + "/Managed").c_str()),
                                          EngineString((data + "/MonoBleedingEdge/x86_64/libmonobdwgc-2.0.so").c_str()),
                                          0, nullptr, nullptr);
    result.log = log.Text();
    return result;
}

// The runtime started, then the file system made with the data folder as the
// current folder, as the process tests that read their scripts' files need.
inline RealRuntimeStart StartRealRuntimeInDataFolder(const std::string& data)
{
    RealRuntimeStart result = StartRealRuntime(data);
    CreateFileSystem();
    SetCurrentDirectory(EngineString(data.c_str()));
    return result;
}
} // namespace orvix::test
