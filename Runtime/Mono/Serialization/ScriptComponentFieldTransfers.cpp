// Script components reach their managed fields through the drivers of this
// unit; they are installed with the engine's units and taken out again with
// them.
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Mono/MonoBehaviour/ScriptFieldTransfers.h"
#include "Runtime/Mono/Serialization/TransferManagedFields.h"

namespace
{
template<class Visitor>
void TransferFields(Visitor& transfer, ManagedObjectRef instance, MonoClass* klass, MonoScriptCache* cache)
{
    TransferManagedFields(transfer, instance, klass, cache);
}

const ScriptFieldTransferCalls kScriptFieldTransfers = {
    &TransferFields<BinaryWriteTransfer>, &TransferFields<BinaryReadTransfer>, &TransferFields<PPtrRemapTransfer>,
    &TransferFields<TypeTreeBuildTransfer>, &TransferFields<SafeReadTransfer>,
};

const RegisterRuntimeInitializeAndCleanup s_ScriptFieldTransfersRegistration(
    [](void*) { SetScriptFieldTransferCalls(&kScriptFieldTransfers); },
    [](void*) {
        if (GetScriptFieldTransferCalls() == &kScriptFieldTransfers)
            SetScriptFieldTransferCalls(nullptr);
    });
} // namespace
