#pragma once
// The player's own report of a fatal fault: a line, the native stack, abort.
// Installed before the runtime starts, which chains the signals it does not
// take itself to these handlers.
#include <signal.h>

// SIGSEGV, SIGBUS, SIGFPE and SIGILL, then the runtime's signal chaining.
void InstallCrashSignalHandlers();
[[noreturn]] void CrashSignalHandler(int signalNumber, siginfo_t* information, void* context);
// The calling thread's frames past the handler's own, one line each.
void PrintNativeStackTrace();
