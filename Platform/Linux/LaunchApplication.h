#pragma once
// Starting other programs as child processes (no shell: each argument
// reaches the program as one argument), and handing a URL or a file to the
// desktop's default application through "xdg-open".
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/EngineStringVector.h"

// Forks and execs the program looked up on PATH. With quoteArguments each
// argument is wrapped in double quotes (not escaped). With waitForExit the
// call returns once the program has ended, whatever its status; otherwise at
// once, and the child is collected by its id when it ends. A program that
// cannot be executed still counts as launched: its child writes
// "Error: execv(<program>): <reason>" and ends with status 255. False, after
// "LaunchApplication failed to launch <program>", when no child could be made.
bool LaunchApplication(const EngineString& program, const EngineStringVector& arguments, bool quoteArguments,
                       bool waitForExit);
// The log's launcher: no quoting, no waiting.
bool LaunchApplication(const char* program, const char* const* arguments, int32_t argumentCount);

// "xdg-open" with the path as its one argument, without waiting.
bool OpenWithDefaultApplication(const EngineString& path);
// "xdg-open" with the URL, returning at once; failures are logged
// ("Error spawning child process: %s").
void OpenURL(const EngineString& url);
