#include "Platform/Linux/StackTrace.h"

#include "Runtime/Logging/NativeStackTrace.h"

__attribute__((noinline)) void GetNativeStackTrace(EngineString& out, int32_t framesToSkip)
{
    char text[16384];
    // One more frame: this function's own.
    const size_t length = CaptureNativeStackTrace(text, sizeof(text), framesToSkip < 0 ? 1 : framesToSkip + 1);
    out = EngineString(kMemString);
    if (!out.Assign(text, length))
        out.clear();
}
