#pragma once
// Starting another program as a child process, without a shell and without
// waiting for it.

#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/EngineStringVector.h"

// Each argument reaches the program as one argument, whatever it contains.
// False, after "LaunchApplication failed to launch <program>", when the
// program could not be started.
bool LaunchApplication(const char* program, const char* const* arguments, int32_t argumentCount);
bool LaunchApplication(const EngineString& program, const EngineStringVector& arguments);
