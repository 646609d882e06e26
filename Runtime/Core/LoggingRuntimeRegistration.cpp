// The message path sits below the initialise-and-cleanup registry, so its
// runtime clean-up is registered from here.

#include <cstdlib>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Logging/LogMessageRecord.h"

namespace
{
void ResetLogMessageDepth(void*)
{
    ResetLogMessageDepthCounters();
}

RegisterRuntimeInitializeAndCleanup g_LogMessageDepthEntry(nullptr, &ResetLogMessageDepth, -1000000);

void ReleaseLogMessageDepthAtExit()
{
    RegisterRuntimeInitializeAndCleanup::Unregister(g_LogMessageDepthEntry);
    DeleteLogMessageDepthKey();
}

const int g_AtExitRegistered = std::atexit(&ReleaseLogMessageDepthAtExit);
} // namespace
