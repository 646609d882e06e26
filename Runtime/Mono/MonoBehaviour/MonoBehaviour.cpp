#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"

#include <cstdio>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/FieldRenameRegistry.h"

namespace
{
TypeRecord s_MonoBehaviourType = ORVIX_UNREGISTERED_TYPE_RECORD;

int32_t ScriptOrderOf(const Object& object)
{
    if (!object.IsDerivedFrom(MonoBehaviour::GetClassType()))
        return 0;
    return static_cast<const MonoBehaviour&>(object).GetExecutionOrder();
}

void CopyScriptOfClone(Object& clone, const Object& source)
{
    if (clone.IsDerivedFrom(MonoBehaviour::GetClassType()) && source.IsDerivedFrom(MonoBehaviour::GetClassType()))
        static_cast<MonoBehaviour&>(clone).CopyScriptFrom(static_cast<const MonoBehaviour&>(source));
}

void InitializeMonoBehaviourClass()
{
    RegisterRenamedSerializedField("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    SetCloneScriptCopier(&CopyScriptOfClone);
    RegisterAwakeQueueBucket(MonoBehaviour::GetClassType(), kAwakeBucketMonoBehaviour);
    RegisterAwakeQueueScriptOrder(&ScriptOrderOf);
}

void CleanupMonoBehaviourClass()
{
    SetCloneScriptCopier(nullptr);
    RegisterAwakeQueueScriptOrder(nullptr);
}
} // namespace

MonoBehaviour::MonoBehaviour(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this)
{
}

MonoBehaviour::~MonoBehaviour() = default;

void MonoBehaviour::SetScriptClass(MonoClass* klass, ManagedObjectRef existing)
{
    m_ScriptClass = klass;
    if (klass == nullptr)
        return;
    if (IsManagedAbstract(klass))
    {
        char message[512];
        std::snprintf(message, sizeof message, "Can not create instance of abstract class '%s'.",
                      GetManagedClassName(klass));
        LogMessage(message, 0, "", __LINE__, kLogModeError, GetInstanceID(), 0, 0);
        return;
    }
    if (existing != nullptr)
    {
        BindManagedWrapper(existing, this);
        return;
    }
    // Bound first, so that the constructor finds its native object.
    ManagedObjectRef instance = BindManagedWrapper(NewManagedObject(klass), this);
    if (instance == nullptr)
        return;
    ScriptingException* exception = nullptr;
    RunDefaultConstructor(instance, &exception);
    if (exception != nullptr)
        LogManagedException(exception, GetInstanceID(), nullptr, true);
}

const TypeRecord* MonoBehaviour::GetClassType()
{
    return &s_MonoBehaviourType;
}

const TypeRecord* MonoBehaviour::GetType() const
{
    return &s_MonoBehaviourType;
}

void MonoBehaviour::RegisterWithUpdateManager()
{
    if (m_Script == nullptr || !BehaviourUpdateListsExist())
        return;
    const int32_t order = GetExecutionOrder();
    if (m_Script->hasUpdate)
        GetUpdateBehaviourUpdateList().AddBehaviour(m_UpdateNode, order);
    if (m_Script->hasFixedUpdate)
        GetFixedUpdateBehaviourUpdateList().AddBehaviour(m_FixedUpdateNode, order);
    if (m_Script->hasLateUpdate)
        GetLateUpdateBehaviourUpdateList().AddBehaviour(m_LateUpdateNode, order);
}

void MonoBehaviour::UnregisterFromUpdateManager()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
}

void RegisterMonoBehaviourClass()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = Behaviour::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<MonoBehaviour>;
    descriptor.init.className = "MonoBehaviour";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = 114;
    descriptor.init.size = static_cast<int32_t>(sizeof(MonoBehaviour));
    descriptor.type = &s_MonoBehaviourType;
    descriptor.initializeCallback = &InitializeMonoBehaviourClass;
    descriptor.cleanupCallback = &CleanupMonoBehaviourClass;
    RegisterType(descriptor);
}
