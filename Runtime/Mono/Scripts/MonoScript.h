#pragma once
// The asset that stands for one managed script class: assembly file name,
// namespace and class name, the class's execution order, and, once bound,
// one reference to the class's shared record. The player never stores
// script text: the inherited text stays empty.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/Hash128.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/Scripts/TextAsset.h"

struct MonoClass;
struct MonoScriptCache;

class MonoScript : public TextAsset
{
public:
    MonoScript(MemoryLabel label, ObjectCreationMode mode);
    ~MonoScript() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int32_t mode) override;
    void PrepareAfterLoadThreaded() override;

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    // Sets the text and the names and enters the script into the manager's list.
    void Init(const EngineString& text, const EngineString& className, const EngineString& nameSpace,
              const EngineString& assemblyName, bool editorScript);
    void InitFromClass(MonoClass* klass);

    MonoClass* GetManagedClass() const;
    int32_t GetScriptKind() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    const EngineString& GetScriptClassName() const { return m_ClassName; }
    const EngineString& GetNameSpace() const { return m_Namespace; }
    const EngineString& GetAssemblyName() const { return m_AssemblyName; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    // The namespace, a point and the class name; the class name alone
    // without a namespace.
    EngineString GetScriptFullClassName() const;
    void ReleaseScriptCache();

private:
    template<class Visitor> void TransferFields(Visitor& transfer);
    void BindClass();

    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache = nullptr;
    EngineString m_ClassName{kMemString};
    EngineString m_Namespace{kMemString};
    EngineString m_AssemblyName{kMemString};
    bool m_IsEditorScript = false;
};

// Type 115, module "Core". Its initialisation installs the scripting
// subsystem's answers to the object model's questions about scripts.
void RegisterMonoScriptClass();

struct ScriptClassIdentity
{
    EngineString assemblyName{kMemString};
    EngineString nameSpace{kMemString};
    EngineString classNamePath{kMemString};
};
// The namespace is the outermost enclosing class's; the name path lists the
// enclosing classes outermost first, each followed by "/".
ScriptClassIdentity GetScriptClassIdentity(MonoClass* klass);

using ScriptInstanceIDList = dynamic_array<StoredInstanceReference<MonoScriptReferenceClass>>;
// Keeps the list ascending without duplicates; a null script is ID 0.
void AddScriptToList(ScriptInstanceIDList& list, const MonoScript* script);
// Unloaded scripts are loaded; IDs that cannot be loaded are skipped.
MonoScript* FindMonoScriptForClass(const ScriptInstanceIDList& list, MonoClass* klass);
// "A.B" matches namespace A and class B only; a name without a point matches
// the class name in any namespace.
MonoScript* FindMonoScriptByName(const ScriptInstanceIDList& list, const char* name);
// A run-time script for a class that has none, registered and bound.
MonoScript* CreateMonoScriptForClass(MonoClass* klass);
