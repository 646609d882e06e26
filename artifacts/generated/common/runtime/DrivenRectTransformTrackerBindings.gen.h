#pragma once
// Native side of OrvixEngine.DrivenRectTransformTracker.
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace DrivenRectTransformTrackerBindings
{
// Modifications are always recorded.
bool CanRecordModifications();

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace DrivenRectTransformTrackerBindings
