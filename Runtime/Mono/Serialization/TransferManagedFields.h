#pragma once
// Runs a managed class's command list of one transfer kind over one object.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/Serialization/ManagedSerializationTypes.h"

class BinaryReadTransfer;
class SwappedBinaryReadTransfer;
class BinaryWriteTransfer;
class SafeReadTransfer;
class TypeTreeBuildTransfer;
class PPtrRemapTransfer;
struct MonoScriptCache;

// The visitor flag that leaves the serialization callbacks uncalled.
constexpr uint32_t kDontCallSerializationCallbacks = 0x80;

// Without a record (or for the byte-swapping kind) a list is built for the
// call and freed after it.
void TransferManagedFields(BinaryWriteTransfer& transfer, ManagedObjectRef object, MonoClass* klass,
                           MonoScriptCache* cache);
void TransferManagedFields(BinaryReadTransfer& transfer, ManagedObjectRef object, MonoClass* klass,
                           MonoScriptCache* cache);
void TransferManagedFields(SwappedBinaryReadTransfer& transfer, ManagedObjectRef object, MonoClass* klass,
                           MonoScriptCache* cache);
void TransferManagedFields(PPtrRemapTransfer& transfer, ManagedObjectRef object, MonoClass* klass,
                           MonoScriptCache* cache);
void TransferManagedFields(TypeTreeBuildTransfer& transfer, ManagedObjectRef object, MonoClass* klass,
                           MonoScriptCache* cache);
void TransferManagedFields(SafeReadTransfer& transfer, ManagedObjectRef object, MonoClass* klass,
                           MonoScriptCache* cache);

// Runs [first, end) with the context, whose cursor it sets; a command that
// owns children moves the cursor past them.
void RunSerializationCommands(const SerializationCommand* first, const SerializationCommand* end,
                              ManagedTransferContext& context);

// The function of the callback commands of a kind; null for unknown kinds.
CommandTransferFunction GetCallbackCommandTransfer(uint8_t kind);
