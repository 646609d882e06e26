#pragma once
// The marking calls of the unused-asset collection: everything that reports
// references during a pass (the classes' own marking, the root callbacks,
// the managed liveness callback) marks through these.
#include "Runtime/Objects/ObjectTypes.h"

class Object;
struct MarkingState;

// Nothing for 0 or an ID that is not a candidate of the pass; otherwise marks
// it once and, unless its class is not scanned, queues it for scanning.
void MarkInstanceIDReachable(InstanceID id, MarkingState& marker);
// Null marks nothing.
void MarkObjectReachable(const Object* object, MarkingState& marker);
// The same call in the shape of the components' marking function
// (ReachabilityMarker of Component.h), with the marker as user data.
void MarkInstanceIDReachableThrough(void* marker, InstanceID id);
