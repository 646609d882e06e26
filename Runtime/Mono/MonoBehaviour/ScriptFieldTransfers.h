#pragma once
// How a script component's transfers reach the managed fields of its
// instance: managed serialization sits above the component, so it installs
// its drivers here when the engine's units initialise. Without them a
// component transfers its native fields only.
#include "Runtime/Mono/ScriptingRuntime.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class PPtrRemapTransfer;
class SafeReadTransfer;
class TypeTreeBuildTransfer;
struct MonoClass;
struct MonoScriptCache;

struct ScriptFieldTransferCalls
{
    void (*write)(BinaryWriteTransfer& transfer, ManagedObjectRef instance, MonoClass* klass, MonoScriptCache* cache);
    void (*read)(BinaryReadTransfer& transfer, ManagedObjectRef instance, MonoClass* klass, MonoScriptCache* cache);
    void (*remap)(PPtrRemapTransfer& transfer, ManagedObjectRef instance, MonoClass* klass, MonoScriptCache* cache);
    void (*buildTree)(TypeTreeBuildTransfer& transfer, ManagedObjectRef instance, MonoClass* klass,
                      MonoScriptCache* cache);
    void (*safeRead)(SafeReadTransfer& transfer, ManagedObjectRef instance, MonoClass* klass, MonoScriptCache* cache);
};

// Installs the calls (null: none) and gives the previous set.
const ScriptFieldTransferCalls* SetScriptFieldTransferCalls(const ScriptFieldTransferCalls* calls);
const ScriptFieldTransferCalls* GetScriptFieldTransferCalls();
