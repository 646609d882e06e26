#pragma once
// Native side of OrvixEngine.OrvixLogWriter: the console writer that scripts'
// standard output goes through.
#include <cstddef>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace OrvixLogWriterBindings
{
// The text as it is: no prefix, no newline, no stack trace.
void WriteStringToOrvixLog(ManagedStringRef text);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace OrvixLogWriterBindings
