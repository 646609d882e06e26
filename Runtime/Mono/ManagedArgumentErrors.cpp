#include "Runtime/Mono/ManagedArgumentErrors.h"

#include <atomic>
#include <cstdarg>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
// Installed during start-up before any script runs; relaxed loads suffice.
std::atomic<ManagedExceptionRaiser> g_ArgumentRaiser{nullptr};
} // namespace

void SetManagedArgumentRaiser(ManagedExceptionRaiser raiser)
{
    g_ArgumentRaiser.store(raiser, std::memory_order_relaxed);
}

void RaiseArgumentError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EngineString message = VPrintfToString(format, arguments);
    va_end(arguments);
    if (ManagedExceptionRaiser raiser = g_ArgumentRaiser.load(std::memory_order_relaxed))
    {
        raiser(message.c_str());
        return;
    }
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
}
