#include "Runtime/Mono/Startup/CrashSignals.h"

#define UNW_LOCAL_ONLY
#include <cxxabi.h>
#include <libunwind.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"

namespace
{
constexpr size_t kNameBufferSize = 8192;
// The cursor, the context and the name buffers, with room for the handler.
constexpr size_t kAlternateStackSize = 128 * 1024;

// Made at installation: a fault on an overflowed stack still has a stack to
// run on, and the demangler, which may grow its buffer with realloc, never
// sees one on the stack.
void* g_AlternateStack = nullptr;
char* g_DemangleBuffer = nullptr;
size_t g_DemangleBufferSize = 0;

// Formats on the stack and writes: no locks or allocation of the log path.
void WriteLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteLine(const char* format, ...)
{
    char line[kNameBufferSize + 64];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    if (length <= 0)
        return;
    size_t remaining = size_t(length) < sizeof(line) ? size_t(length) : sizeof(line) - 1;
    const char* cursor = line;
    while (remaining > 0)
    {
        const ssize_t written = write(STDOUT_FILENO, cursor, remaining);
        if (written <= 0)
            return;
        cursor += written;
        remaining -= size_t(written);
    }
}

const char* ManagedFrameName(void* address)
{
    if (!IsScriptingRuntimeInitialized() || GetMonoApi().mono_pmip == nullptr)
        return nullptr;
    return GetMonoApi().mono_pmip(address);
}
} // namespace

void InstallCrashSignalHandlers()
{
    if (g_AlternateStack == nullptr)
    {
        g_AlternateStack = AllocateMemory(kAlternateStackSize, 16, kMemMono);
        if (g_AlternateStack != nullptr)
        {
            stack_t stack;
            std::memset(&stack, 0, sizeof(stack));
            stack.ss_sp = g_AlternateStack;
            stack.ss_size = kAlternateStackSize;
            sigaltstack(&stack, nullptr);
        }
    }
    if (g_DemangleBuffer == nullptr)
    {
        // The C library's heap, since the demangler reallocates it.
        g_DemangleBuffer = static_cast<char*>(std::malloc(kNameBufferSize));
        g_DemangleBufferSize = g_DemangleBuffer != nullptr ? kNameBufferSize : 0;
    }

    const int signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
    for (int signalNumber : signals)
    {
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_sigaction = &CrashSignalHandler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        if (sigaction(signalNumber, &action, nullptr) != 0)
            LogPrintf("Error setting signal handler for signal %d\n", signalNumber);
    }
    if (GetMonoApi().mono_set_signal_chaining != nullptr)
        GetMonoApi().mono_set_signal_chaining(1);
}

void CrashSignalHandler(int, siginfo_t*, void*)
{
    WriteLine("Receiving unhandled NULL exception\n");
    PrintNativeStackTrace();
    abort();
}

void PrintNativeStackTrace()
{
    unw_context_t context;
    unw_cursor_t cursor;
    if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0)
        return;
    // The printer, the handler, the signal delivery and the faulting frame.
    for (int skipped = 0; skipped < 3; ++skipped)
        if (unw_step(&cursor) <= 0)
            return;

    char name[kNameBufferSize];
    for (int frame = 0; unw_step(&cursor) > 0; ++frame)
    {
        unw_word_t instruction = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &instruction);
        void* address = reinterpret_cast<void*>(instruction);
        name[0] = '\0';
        unw_word_t offset = 0;
        const char* shown = nullptr;
        if (unw_get_proc_name(&cursor, name, sizeof(name), &offset) != 0 || name[0] == '\0')
        {
            shown = ManagedFrameName(address);
            if (shown == nullptr)
                shown = name[0] != '\0' ? name : "(Unknown)";
        }
        else
        {
            int status = -1;
            size_t length = g_DemangleBufferSize;
            char* demangled = g_DemangleBuffer != nullptr
                                  ? abi::__cxa_demangle(name, g_DemangleBuffer, &length, &status)
                                  : nullptr;
            if (demangled != nullptr)
            {
                g_DemangleBuffer = demangled;
                if (length > g_DemangleBufferSize)
                    g_DemangleBufferSize = length;
            }
            shown = status == 0 && demangled != nullptr ? demangled : name;
        }
        // The C library prints an address as 0x and hexadecimal digits.
        WriteLine("#%-3d0x%014lx in %s\n", frame, static_cast<unsigned long>(instruction), shown);
    }
}
