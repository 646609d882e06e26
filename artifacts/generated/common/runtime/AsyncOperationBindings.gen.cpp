#include "artifacts/generated/common/runtime/AsyncOperationBindings.gen.h"

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedErrors.h"

namespace
{
// Null after raising: the caller returns at once.
AsyncOperation* OperationOrRaise(ManagedObjectRef self)
{
    auto* operation = static_cast<AsyncOperation*>(GetNativeObjectPointer(self));
    if (operation == nullptr)
        RaiseNullReferenceError("GetRef");
    return operation;
}
} // namespace

namespace AsyncOperationBindings
{
void InternalDestroy(ManagedObjectRef self)
{
    auto* operation = static_cast<AsyncOperation*>(GetNativeObjectPointer(self));
    if (operation == nullptr)
        return;
    operation->ReleaseScriptingObject();
    operation->Release();
}

bool get_isDone(ManagedObjectRef self)
{
    AsyncOperation* operation = OperationOrRaise(self);
    return operation != nullptr && operation->IsDone();
}

float get_progress(ManagedObjectRef self)
{
    AsyncOperation* operation = OperationOrRaise(self);
    return operation != nullptr ? operation->GetProgress() : 0.0f;
}

int32_t get_priority(ManagedObjectRef self)
{
    AsyncOperation* operation = OperationOrRaise(self);
    return operation != nullptr ? operation->GetPriority() : 0;
}

void set_priority(ManagedObjectRef self, int32_t priority)
{
    AsyncOperation* operation = OperationOrRaise(self);
    if (operation == nullptr)
        return;
    if (priority < 0)
    {
        LogMessage("Priority can't be set to negative value", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        priority = 0;
    }
    operation->SetPriority(priority);
}

bool get_allowSceneActivation(ManagedObjectRef self)
{
    AsyncOperation* operation = OperationOrRaise(self);
    return operation != nullptr && operation->GetAllowSceneActivation();
}

void set_allowSceneActivation(ManagedObjectRef self, bool allow)
{
    if (AsyncOperation* operation = OperationOrRaise(self))
        operation->SetAllowSceneActivation(allow);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.AsyncOperation::InternalDestroy", InternalCallAddress(&InternalDestroy)},
    {"OrvixEngine.AsyncOperation::get_isDone", InternalCallAddress(&get_isDone)},
    {"OrvixEngine.AsyncOperation::get_progress", InternalCallAddress(&get_progress)},
    {"OrvixEngine.AsyncOperation::get_priority", InternalCallAddress(&get_priority)},
    {"OrvixEngine.AsyncOperation::set_priority", InternalCallAddress(&set_priority)},
    {"OrvixEngine.AsyncOperation::get_allowSceneActivation", InternalCallAddress(&get_allowSceneActivation)},
    {"OrvixEngine.AsyncOperation::set_allowSceneActivation", InternalCallAddress(&set_allowSceneActivation)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace AsyncOperationBindings
