// Every name of the runtime table, recorded. Weak, so the calls whose
// arguments the tests read (RecordingRuntimeCalls.cpp) take their place.
#include "Tests/Runtime/Mono/Startup/RecordingRuntime/RecordingRuntime.h"

#include <string>

#include "Runtime/Mono/MonoApiTable.h"
#include "Tests/Runtime/Mono/Startup/RecordingRuntime/RecordingRuntimeLog.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace
{
template<typename T> T Nothing()
{
    return T();
}
template<> void Nothing<void>() {}
} // namespace

#define MONO_API_FUNCTION(result, name, parameters)                                                                   \
    extern "C" __attribute__((weak, visibility("default"))) result name parameters                                    \
    {                                                                                                                 \
        RecordCall(#name);                                                                                            \
        return Nothing<result>();                                                                                     \
    }
#include "Runtime/Mono/MonoApiFunctions.h"
#undef MONO_API_FUNCTION
