#pragma once
// A managed exception the scene bindings decide on inside a native scope
// that owns converted strings: the message is formatted into the record,
// the scope ends (freeing the strings), then the binding raises it, since a
// raise does not return into the scope.
#include <cstdarg>
#include <cstdint>

#include "Runtime/Mono/ManagedExceptions.h"

enum SceneBindingRaiseKind : int32_t
{
    kSceneRaiseNone = 0,
    kSceneRaiseArgument,
    kSceneRaiseArgumentNull,
    kSceneRaiseInvalidOperation,
    kSceneRaiseIndexOutOfRange,
    kSceneRaiseNullReference,
};

struct SceneBindingRaise
{
    SceneBindingRaiseKind kind = kSceneRaiseNone;
    char message[kManagedExceptionMessageSize] = {};

    void Set(SceneBindingRaiseKind raiseKind, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Raises the recorded exception, if any; returns when no runtime raise
    // entry is installed (the text is then reported as an engine error).
    void RaiseIfSet() const;
};
