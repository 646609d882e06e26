#pragma once
// The process's command line, stored once at start. Options are "-" and a
// name, matched without regard to ASCII case; an option's values are the
// arguments after it up to the next option or an empty argument.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/EngineStringVector.h"

// The array is kept, not copied: it must outlive every lookup.
void SetupCommandLine(int32_t argc, const char* const* argv);

bool HasCommandLineOption(const EngineString& name);
// Values after the first occurrence of the option.
EngineStringVector GetCommandLineOptionValues(const EngineString& name);
// The first value, or an empty string.
EngineString GetCommandLineOptionValue(const EngineString& name);
// Every argument but the program path.
EngineStringVector GetCommandLineArguments();
int32_t GetCommandLineArgc();
const char* const* GetCommandLineArgv();
// The argument at index when it is a value (not empty, not "-" and a
// non-digit), else null.
const char* IsCommandLineValue(int32_t index, const char* const* argv);

bool IsBatchMode();
bool IsTestRun();
bool IsAutomated();
void SetBatchMode(bool batchMode);
// Nobody at the controls in batch mode, test runs and automated runs.
bool IsInteractiveSession();

// One argument a line; the value after "-password" shows as "(hidden)".
void PrintCommandLine();
// Logs the failure; in batch mode also ends the process with exit code 1.
void AbortBatchModeOnFailure(const EngineString& failure);

void SetCommandLineStringList(const EngineStringVector& strings);
EngineStringVector GetCommandLineStringList();
// Empties the list and gives its storage back, before the memory manager's
// teardown takes the heaps that hold it.
void ReleaseCommandLineStringList();
