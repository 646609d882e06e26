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
std::atomic<ManagedExceptionRaiser> g_NullReferenceRaiser{nullptr};
std::atomic<ManagedExceptionRaiser> g_IndexOutOfRangeRaiser{nullptr};

void RaiseFormatted(const std::atomic<ManagedExceptionRaiser>& slot, const char* format, va_list arguments)
{
    EngineString message = VPrintfToString(format, arguments);
    if (ManagedExceptionRaiser raiser = slot.load(std::memory_order_relaxed))
    {
        raiser(message.c_str());
        return;
    }
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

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

void SetManagedNullReferenceRaiser(ManagedExceptionRaiser raiser)
{
    g_NullReferenceRaiser.store(raiser, std::memory_order_relaxed);
}

void SetManagedIndexOutOfRangeRaiser(ManagedExceptionRaiser raiser)
{
    g_IndexOutOfRangeRaiser.store(raiser, std::memory_order_relaxed);
}

void RaiseNullReferenceError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFormatted(g_NullReferenceRaiser, format, arguments);
    va_end(arguments);
}

void RaiseIndexOutOfRangeError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFormatted(g_IndexOutOfRangeRaiser, format, arguments);
    va_end(arguments);
}
