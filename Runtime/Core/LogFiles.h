#pragma once
// The log files' engine-string side: what needs the command line or engine
// strings, above the allocation-free log writer.

#include "Runtime/Core/EngineString.h"

// Opens the cleaned log named by the command-line option "cleanedLogFile";
// false, after "Unable to open log %s\n", when there is none or it cannot be
// opened (the player then ends).
bool OpenCleanedLog();

void SetLogPath(const EngineString& path);

// Values of environment variables; empty when unset or empty.
EngineString GetEnvironmentString(const char* name);
EngineString GetLogFileFromEnvironment();
EngineString GetCleanedLogFileFromEnvironment();
