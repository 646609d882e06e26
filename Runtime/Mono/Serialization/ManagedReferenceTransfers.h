#pragma once
// Fields whose type derives from the engine's Object class: stored as a
// reference (file index and path ID in a stored file, the instance ID in
// memory) and read back as the managed wrapper of the engine object.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/Serialization/ManagedSerializationTypes.h"

// The functions of a kind's object-reference entry; null for unknown kinds.
CommandTransferFunction GetObjectReferenceTransfer(uint8_t kind);
ElementArrayTransferFunction GetObjectReferenceArrayTransfer(uint8_t kind);

// The wrapper of the object with that ID (loaded when needed; under the
// object lock with the loading-thread flag), or null for 0, for an ID that
// names no object, and for an object whose class does not derive from the
// declared class.
ManagedObjectRef GetManagedObjectForInstanceID(int32_t instanceID, MonoClass* declaredClass, uint32_t transferFlags);
