#pragma once
// System.ArgumentException raised into the calling script. The runtime
// loader installs the runtime's raise entry, which never returns; until then
// the text is reported as an engine error.
#include "Runtime/Mono/ManagedErrors.h"

void SetManagedArgumentRaiser(ManagedExceptionRaiser raiser);

void RaiseArgumentError(const char* format, ...) __attribute__((format(printf, 1, 2)));
