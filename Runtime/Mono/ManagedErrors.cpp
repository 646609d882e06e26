#include "Runtime/Mono/ManagedErrors.h"

#include <atomic>
#include <cstdarg>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Threading/AtomicSafety/AtomicSafetyHandle.h"

namespace
{
// Installed during start-up before any script runs; relaxed loads suffice.
std::atomic<ManagedInvalidOperationRaiser> g_InvalidOperationRaiser{nullptr};

void RaiseInvalidOperationText(const char* message)
{
    RaiseInvalidOperationError("%s", message);
}

// The safety handles sit below the scripting layer and raise through a hook.
struct AtomicSafetyRaiseRegistration
{
    AtomicSafetyRaiseRegistration() { SetAtomicSafetyRaiseFunction(&RaiseInvalidOperationText); }
} g_AtomicSafetyRaiseRegistration;
} // namespace

void SetManagedInvalidOperationRaiser(ManagedInvalidOperationRaiser raiser)
{
    g_InvalidOperationRaiser.store(raiser, std::memory_order_relaxed);
}

void RaiseInvalidOperationError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EngineString message = VPrintfToString(format, arguments);
    va_end(arguments);

    if (ManagedInvalidOperationRaiser raiser = g_InvalidOperationRaiser.load(std::memory_order_relaxed))
    {
        raiser(message.c_str());
        return;
    }
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
}
