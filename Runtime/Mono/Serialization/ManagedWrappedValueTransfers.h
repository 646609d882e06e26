#pragma once
// Fields of the engine classes whose managed objects only wrap a native
// value (AnimationCurve, Gradient, RectOffset): the native value is what is
// stored, under the native type's name. Single fields and arrays or lists.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/Serialization/ManagedSerializationTypes.h"

bool IsWrappedValueRow(int32_t row);
// Null for the other rows and for unknown kinds.
CommandTransferFunction GetWrappedValueTransfer(uint8_t kind, int32_t row);
ElementArrayTransferFunction GetWrappedValueArrayTransfer(uint8_t kind, int32_t row);

// Calls the instance method "InternalOnAfterDeserialize" (any parameter
// count, found on the class or a base class) on a style read by a transfer;
// nothing for a null object or a class without it. An exception is logged by
// the call.
void InvokeGUIStyleAfterDeserialize(MonoClass* styleClass, ManagedObjectRef style);
