#pragma once
// Raising managed exceptions into the calling script. The runtime loader
// installs the runtime's raise entry, which never returns; until then there is
// no script to raise into and the text is reported as an engine error.

using ManagedInvalidOperationRaiser = void (*)(const char* message);
void SetManagedInvalidOperationRaiser(ManagedInvalidOperationRaiser raiser);

// Raises System.InvalidOperationException with the formatted text.
void RaiseInvalidOperationError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// System.NullReferenceException and System.IndexOutOfRangeException, raised
// the same way: through the runtime's entry when installed, else logged.
using ManagedExceptionRaiser = void (*)(const char* message);
void SetManagedNullReferenceRaiser(ManagedExceptionRaiser raiser);
void SetManagedIndexOutOfRangeRaiser(ManagedExceptionRaiser raiser);

void RaiseNullReferenceError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseIndexOutOfRangeError(const char* format, ...) __attribute__((format(printf, 1, 2)));
