#include "artifacts/generated/common/runtime/SceneBindingRaise.h"

#include <cstdio>

#include "Runtime/Mono/ManagedArgumentErrors.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ManagedErrors.h"

void SceneBindingRaise::Set(SceneBindingRaiseKind raiseKind, const char* format, ...)
{
    kind = raiseKind;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
}

void SceneBindingRaise::RaiseIfSet() const
{
    switch (kind)
    {
    case kSceneRaiseArgument: RaiseArgumentError("%s", message); break;
    case kSceneRaiseArgumentNull: RaiseArgumentNull(message); break;
    case kSceneRaiseInvalidOperation: RaiseInvalidOperationError("%s", message); break;
    case kSceneRaiseIndexOutOfRange: RaiseIndexOutOfRangeError("%s", message); break;
    case kSceneRaiseNullReference: RaiseNullReference(nullptr); break;
    case kSceneRaiseNone: break;
    }
}
