#include "Platform/Linux/StackTrace.h"

#include <execinfo.h>

#include <cstdlib>
#include <cstring>

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include "Runtime/Logging/LogMessageRecord.h"
#include "Runtime/Logging/NativeStackTrace.h"

namespace
{
char** SystemSymbols(void* const* frames, int count)
{
    return backtrace_symbols(frames, count);
}

StackTraceCalls MakeSystemCalls()
{
    StackTraceCalls calls{};
    calls.symbols = &SystemSymbols;
    return calls;
}

void FillLogStackTrace(LogTextBuffer out)
{
    if (out.text == nullptr || out.capacity == 0)
        return;
    out.text[0] = '\0';
    // The trace's text is allocated: a failing allocation logs, and that
    // message's trace must not walk again.
    thread_local bool tracing = false;
    if (tracing)
        return;
    tracing = true;
    // This function and the hook call in the log are not part of the trace.
    const EngineString trace = GetStackTrace(2);
    tracing = false;
    size_t length = trace.size() < out.capacity ? trace.size() : out.capacity - 1;
    std::memcpy(out.text, trace.c_str(), length);
    out.text[length] = '\0';
}
} // namespace

StackTraceCalls& GetStackTraceCalls()
{
    static StackTraceCalls calls = MakeSystemCalls();
    return calls;
}

void AppendStackTraceLines(void* const* frames, int32_t count, int32_t skip, EngineString& text)
{
    if (frames == nullptr || count <= 0)
        return;
    const StackTraceCalls& calls = GetStackTraceCalls();
    char** symbols = calls.symbols(frames, count);
    if (symbols == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        if (skip > 0)
        {
            --skip;
            continue;
        }
        const char* symbol = symbols[i];
        if (symbol == nullptr)
            continue;
        const size_t length = std::strlen(symbol);
        const char* managedName = nullptr;
        if (length > 2 && std::strstr(symbol, "???") != nullptr && calls.managedCodeName != nullptr)
            managedName = calls.managedCodeName(frames[i]);
        if (managedName != nullptr)
        {
            // Four characters of the address part, then the label padded to 35.
            static const char kLabel[] = "[Mono JITed code]                  ";
            static_assert(sizeof(kLabel) - 1 == 35, "the label is padded to 35 characters");
            text.append(symbol, length < 4 ? length : 4);
            text.append(kLabel, sizeof(kLabel) - 1);
            text.append(managedName, std::strlen(managedName));
        }
        else
        {
            text.append(symbol, length);
        }
        text.append("\n", 1);
    }
    std::free(symbols);
}

__attribute__((noinline)) EngineString GetStackTrace(int32_t skip)
{
    void* frames[kMaxNativeStackFrames];
    const int count = unw_backtrace(frames, kMaxNativeStackFrames);
    EngineString text(kMemString);
    AppendStackTraceLines(frames, count, skip, text);
    // Keeps this frame from becoming a tail call, so the trace starts here.
    asm volatile("" ::: "memory");
    return text;
}

void InstallNativeStackTraceForLog()
{
    SetLogNativeStackTraceHook(&FillLogStackTrace);
}
