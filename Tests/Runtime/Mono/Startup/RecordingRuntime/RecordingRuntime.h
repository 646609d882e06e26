#pragma once
// A stand-in runtime library for start-up tests: every runtime function
// records its name (some also their arguments) and does nothing else.
extern "C" {
// The calls since the last reset, one a line.
const char* recording_runtime_calls();
void recording_runtime_reset();
// Whether the root domain's creation answers null.
void recording_runtime_fail_domain(int fail);
}
