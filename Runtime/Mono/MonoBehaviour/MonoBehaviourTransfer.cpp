// The stored form of a script component: the Behaviour part, the script
// reference, the name, then the managed fields of its instance in the layout
// managed serialization gives the class. In memory (a copy, not a file) the
// reference is the script's instance ID itself.
#include <atomic>
#include <type_traits>

#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Mono/MonoBehaviour/ScriptFieldTransfers.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/PPtrStreamCalls.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
// Installed while the engine's units initialise, read by the loading thread too.
std::atomic<const ScriptFieldTransferCalls*> g_ScriptFieldCalls{nullptr};

struct StoredScriptReference
{
    int32_t fileID = 0;
    int64_t pathID = 0;

    static const char* GetTypeString() { return "PPtr<MonoScript>"; }
    template<class V> void Transfer(V& transfer)
    {
        transfer.Transfer(fileID, "m_FileID", kPPtrFieldMetaFlags);
        transfer.Transfer(pathID, "m_PathID", kPPtrFieldMetaFlags);
    }
};

StoredScriptReference ScriptReferenceToStored(InstanceID script, TransferVisitor& transfer)
{
    StoredScriptReference stored;
    if (transfer.HasFlag(kReadWriteFromSerializedFile))
        InstanceIDToStoredPPtr(script, transfer, stored.fileID, stored.pathID);
    else
        stored.fileID = script;
    return stored;
}

InstanceID ScriptReferenceFromStored(const StoredScriptReference& stored, TransferVisitor& transfer)
{
    if (transfer.HasFlag(kReadWriteFromSerializedFile))
        return StoredPPtrToInstanceID(stored.fileID, stored.pathID, transfer);
    return stored.fileID;
}

void RunScriptFieldCall(BinaryWriteTransfer& transfer, const ScriptFieldTransferCalls& calls, ManagedObjectRef instance,
                  MonoClass* klass, MonoScriptCache* cache)
{
    calls.write(transfer, instance, klass, cache);
}
void RunScriptFieldCall(BinaryReadTransfer& transfer, const ScriptFieldTransferCalls& calls, ManagedObjectRef instance,
                  MonoClass* klass, MonoScriptCache* cache)
{
    calls.read(transfer, instance, klass, cache);
}
void RunScriptFieldCall(PPtrRemapTransfer& transfer, const ScriptFieldTransferCalls& calls, ManagedObjectRef instance,
                  MonoClass* klass, MonoScriptCache* cache)
{
    calls.remap(transfer, instance, klass, cache);
}
void RunScriptFieldCall(TypeTreeBuildTransfer& transfer, const ScriptFieldTransferCalls& calls, ManagedObjectRef instance,
                  MonoClass* klass, MonoScriptCache* cache)
{
    calls.buildTree(transfer, instance, klass, cache);
}
void RunScriptFieldCall(SafeReadTransfer& transfer, const ScriptFieldTransferCalls& calls, ManagedObjectRef instance,
                  MonoClass* klass, MonoScriptCache* cache)
{
    calls.safeRead(transfer, instance, klass, cache);
}

bool ScriptReadFailed(BinaryReadTransfer& transfer)
{
    return transfer.GetCachedReader().IsOutOfBounds();
}
bool ScriptReadFailed(SafeReadTransfer& transfer)
{
    return transfer.GetCachedReader().IsOutOfBounds();
}
} // namespace

const ScriptFieldTransferCalls* SetScriptFieldTransferCalls(const ScriptFieldTransferCalls* calls)
{
    return g_ScriptFieldCalls.exchange(calls, std::memory_order_acq_rel);
}

const ScriptFieldTransferCalls* GetScriptFieldTransferCalls()
{
    return g_ScriptFieldCalls.load(std::memory_order_acquire);
}

template<class Visitor> void MonoBehaviour::TransferManagedFieldsOf(Visitor& transfer)
{
    ManagedObjectRef instance = GetInstance();
    const ScriptFieldTransferCalls* calls = GetScriptFieldTransferCalls();
    if (instance == nullptr || calls == nullptr || m_ScriptCache == nullptr || m_ScriptCache->m_Class == nullptr)
        return;
    RunScriptFieldCall(transfer, *calls, instance, m_ScriptCache->m_Class, m_ScriptCache);
}

template<class Reader> void MonoBehaviour::ReadScriptAndFields(Reader& transfer, InstanceID script)
{
    const bool changed = script != m_Script;
    if (!AssignScript(script, nullptr))
        return;
    // The same script reports itself when it is missing; a new one too.
    if (changed)
        ReportMissingScript();
    // Nothing is left to read once the stream has failed.
    if (ScriptReadFailed(transfer))
        return;
    if constexpr (std::is_same_v<Reader, SafeReadTransfer>)
    {
        const EngineString className = GetScriptClassName();
        transfer.SetCurrentTypeName(className.c_str());
        TransferManagedFieldsOf(transfer);
    }
    else
    {
        TransferManagedFieldsOf(transfer);
    }
}

void MonoBehaviour::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Behaviour::VirtualTransfer(transfer);
    StoredScriptReference stored = ScriptReferenceToStored(m_Script, transfer);
    transfer.Transfer(stored, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    TransferManagedFieldsOf(transfer);
}

void MonoBehaviour::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Behaviour::VirtualTransfer(transfer);
    StoredScriptReference stored;
    transfer.Transfer(stored, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    ReadScriptAndFields(transfer, ScriptReferenceFromStored(stored, transfer));
}

void MonoBehaviour::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    Behaviour::VirtualTransfer(transfer);
    InstanceID script = m_Script;
    transfer.TransferInstanceID(script);
    // The same script again would only repeat the missing-script report.
    if (transfer.IsWritingBack() && script != m_Script && !AssignScript(script, nullptr))
        return;
    TransferManagedFieldsOf(transfer);
}

void MonoBehaviour::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Behaviour::VirtualTransfer(transfer);
    StoredScriptReference stored;
    transfer.Transfer(stored, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    TransferManagedFieldsOf(transfer);
}

void MonoBehaviour::VirtualTransfer(SafeReadTransfer& transfer)
{
    Behaviour::VirtualTransfer(transfer);
    StoredScriptReference stored;
    transfer.Transfer(stored, "m_Script");
    // Data without the reference keeps the script the component has.
    const InstanceID script = transfer.DidReadLastProperty() ? ScriptReferenceFromStored(stored, transfer) : m_Script;
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    ReadScriptAndFields(transfer, script);
}
