#include "artifacts/generated/common/runtime/DrivenRectTransformTrackerBindings.gen.h"

namespace DrivenRectTransformTrackerBindings
{
bool CanRecordModifications()
{
    return true;
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.DrivenRectTransformTracker::CanRecordModifications", InternalCallAddress(&CanRecordModifications)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace DrivenRectTransformTrackerBindings
