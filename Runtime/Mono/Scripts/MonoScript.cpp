#include "Runtime/Mono/Scripts/MonoScript.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/Scripts/ScriptServices.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_MonoScriptType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kMonoScriptVersion = 4;
// Stored fields the inspector shows but does not let the user edit.
constexpr TransferMetaFlags kNotEditableMetaFlags = 0x10;

bool IsText(const EngineString& text, const char* value)
{
    return text.size() == std::strlen(value) && std::memcmp(text.c_str(), value, text.size()) == 0;
}

EngineString Text(const char* value)
{
    return EngineString(value, std::strlen(value), kMemString);
}

// Old data named the assembly by a kind instead of its file name.
void ConvertAssemblyIdentifier(EngineString& assembly, EngineString& nameSpace)
{
    if (IsText(assembly, "Orvix Engine Special"))
    {
        assembly = Text("OrvixEngine.dll");
        nameSpace = Text("OrvixEngine");
    }
    else if (IsText(assembly, "Orvix Editor Special"))
    {
        assembly = Text("OrvixEditor.dll");
        nameSpace = Text("OrvixEditor");
    }
    else
    {
        EngineString converted = Text("Assembly - ");
        converted.append(assembly);
        converted.append(".dll");
        assembly = converted;
    }
}

MonoScript* ScriptOfID(InstanceID id)
{
    if (id == 0)
        return nullptr;
    // In memory first; otherwise the store loads it.
    Object* object = InstanceIDToObject(id, false);
    if (object == nullptr || !object->IsDerivedFrom(MonoScript::GetClassType()))
        return nullptr;
    return static_cast<MonoScript*>(object);
}

void InitializeMonoScriptClass()
{
    InstallScriptServices();
}

void CleanupMonoScriptClass()
{
    UninstallScriptServices();
}
} // namespace

MonoScript::MonoScript(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode) {}

MonoScript::~MonoScript() = default;

const TypeRecord* MonoScript::GetClassType()
{
    return &s_MonoScriptType;
}

const TypeRecord* MonoScript::GetType() const
{
    return &s_MonoScriptType;
}

void MonoScript::CleanupBeforeDestroy()
{
    ReleaseScriptCache();
    TextAsset::CleanupBeforeDestroy();
}

void MonoScript::AwakeAfterLoad(int32_t mode)
{
    TextAsset::AwakeAfterLoad(mode);
    // Bit 0x2: the loading thread has bound the class already.
    if ((mode & 0x2) == 0)
        BindClass();
}

void MonoScript::PrepareAfterLoadThreaded()
{
    BindClass();
}

void MonoScript::BindClass()
{
    MonoManager* manager = GetMonoManager();
    MonoClass* klass = manager != nullptr ? manager->FindClass(m_ClassName, m_Namespace, m_AssemblyName) : nullptr;
    ReleaseScriptCache();
    // Acquired under the table's lock: the loading thread binds while the
    // main thread may release records of the same class.
    m_ScriptCache = AcquireMonoScriptCache(klass, m_IsEditorScript, this, m_ExecutionOrder);
}

void MonoScript::ReleaseScriptCache()
{
    MonoScriptCache* cache = m_ScriptCache;
    m_ScriptCache = nullptr;
    MonoScriptCache::Release(cache);
}

template<class Visitor> void MonoScript::TransferFields(Visitor& transfer)
{
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kNotEditableMetaFlags);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kNotEditableMetaFlags);
    transfer.Transfer(m_ClassName, "m_ClassName", kNotEditableMetaFlags);
    transfer.Transfer(m_Namespace, "m_Namespace", kNotEditableMetaFlags);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kNotEditableMetaFlags);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
}

// The text of TextAsset is not part of a script's layout: the name comes
// straight before the order.
void MonoScript::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferFields(transfer);
}

void MonoScript::VirtualTransfer(BinaryReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferFields(transfer);
}

void MonoScript::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
}

void MonoScript::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    transfer.SetVersion(kMonoScriptVersion);
    NamedObject::VirtualTransfer(transfer);
    TransferFields(transfer);
}

void MonoScript::VirtualTransfer(SafeReadTransfer& transfer)
{
    transfer.SetVersion(kMonoScriptVersion);
    NamedObject::VirtualTransfer(transfer);
    TransferFields(transfer);
    if (transfer.StoredVersionAtMost(1))
    {
        transfer.Transfer(m_AssemblyName, "m_AssemblyIdentifier");
        ConvertAssemblyIdentifier(m_AssemblyName, m_Namespace);
    }
}

void MonoScript::Init(const EngineString& text, const EngineString& className, const EngineString& nameSpace,
                      const EngineString& assemblyName, bool editorScript)
{
    SetScript(text);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = editorScript;
    m_PropertiesHash = Hash128();
    if (MonoManager* manager = GetMonoManager())
        AddScriptToList(manager->m_Scripts, this);
}

void MonoScript::InitFromClass(MonoClass* klass)
{
    ScriptClassIdentity identity = GetScriptClassIdentity(klass);
    Init(EngineString(kMemString), identity.classNamePath, identity.nameSpace, identity.assemblyName, false);
}

MonoClass* MonoScript::GetManagedClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->m_Class : nullptr;
}

int32_t MonoScript::GetScriptKind() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->m_ScriptKind : kScriptKindNotInitialized;
}

EngineString MonoScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    EngineString full = m_Namespace;
    full.append(".");
    full.append(m_ClassName);
    return full;
}

ScriptClassIdentity GetScriptClassIdentity(MonoClass* klass)
{
    ScriptClassIdentity identity;
    if (klass == nullptr)
        return identity;
    MonoClass* outermost = klass;
    while (MonoClass* enclosing = GetManagedClassNestingType(outermost))
        outermost = enclosing;
    identity.nameSpace = Text(GetManagedClassNamespace(outermost));
    const char* image = GetManagedClassImageName(klass);
    identity.assemblyName = Text(image != nullptr ? image : "");
    BuildNestedClassName(klass, identity.classNamePath);
    return identity;
}

void AddScriptToList(ScriptInstanceIDList& list, const MonoScript* script)
{
    const InstanceID id = script != nullptr ? script->GetInstanceID() : 0;
    auto* position = std::lower_bound(list.begin(), list.end(), id, [](const auto& entry, InstanceID value) {
        return entry.GetInstanceID() < value;
    });
    if (position != list.end() && position->GetInstanceID() == id)
        return;
    const size_t index = static_cast<size_t>(position - list.begin());
    StoredInstanceReference<MonoScriptReferenceClass> reference;
    reference.SetInstanceID(id);
    if (!list.push_back(reference))
        return;
    std::rotate(list.begin() + index, list.end() - 1, list.end());
}

MonoScript* FindMonoScriptForClass(const ScriptInstanceIDList& list, MonoClass* klass)
{
    for (const auto& entry : list)
    {
        MonoScript* script = ScriptOfID(entry.GetInstanceID());
        if (script != nullptr && script->GetManagedClass() == klass)
            return script;
    }
    return nullptr;
}

MonoScript* FindMonoScriptByName(const ScriptInstanceIDList& list, const char* name)
{
    if (name == nullptr)
        return nullptr;
    const char* dot = std::strrchr(name, '.');
    const EngineString nameSpace = dot != nullptr ? EngineString(name, static_cast<size_t>(dot - name), kMemString)
                                                  : EngineString(kMemString);
    const EngineString className = Text(dot != nullptr ? dot + 1 : name);
    for (const auto& entry : list)
    {
        MonoScript* script = ScriptOfID(entry.GetInstanceID());
        if (script == nullptr || script->GetScriptClassName() != className)
            continue;
        if (dot == nullptr || script->GetNameSpace() == nameSpace)
            return script;
    }
    return nullptr;
}

MonoScript* CreateMonoScriptForClass(MonoClass* klass)
{
    Object* object = ProduceObject(MonoScript::GetClassType(), MonoScript::GetClassType(), 0, kMemBaseObject,
                                   kObjectCreateNormal);
    if (object == nullptr)
        return nullptr;
    MonoScript* script = static_cast<MonoScript*>(object);
    if (script->GetInstanceID() == 0)
        AssignInstanceIDAndRegister(script);
    script->Reset();
    script->InitFromClass(klass);
    script->AwakeAfterLoad(4);
    return script;
}

void RegisterMonoScriptClass()
{
    RegisterConcreteClass(s_MonoScriptType, "MonoScript", "Core", 115, TextAsset::GetClassType(),
                          static_cast<int32_t>(sizeof(MonoScript)), &ProduceObjectOfClass<MonoScript>,
                          &InitializeMonoScriptClass, &CleanupMonoScriptClass);
}
