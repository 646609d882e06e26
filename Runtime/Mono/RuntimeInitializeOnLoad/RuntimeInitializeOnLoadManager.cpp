#include "Runtime/Mono/RuntimeInitializeOnLoad/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_ManagerType = ORVIX_UNREGISTERED_TYPE_RECORD;

template<typename T> const T* ElementOrNull(const dynamic_array<T>& array, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= array.size())
        return nullptr;
    return &array[static_cast<size_t>(index)];
}
} // namespace

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

RuntimeInitializeOnLoadManager::~RuntimeInitializeOnLoadManager() = default;

const TypeRecord* RuntimeInitializeOnLoadManager::GetType() const
{
    return &s_ManagerType;
}

const TypeRecord* RuntimeInitializeOnLoadManager::GetClassType()
{
    return &s_ManagerType;
}

void RuntimeInitializeOnLoadManager::AwakeAfterLoad(int32_t) {}

template<class Visitor> void RuntimeInitializeOnLoadManager::Transfer(Visitor& transfer)
{
    Object::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Transfer(m_BeforeOrvixMethodExecutionOrders, "m_BeforeOrvixMethodExecutionOrders");
    transfer.Transfer(m_AfterOrvixMethodExecutionOrders, "m_AfterOrvixMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
}

void RuntimeInitializeOnLoadManager::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}
void RuntimeInitializeOnLoadManager::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}
void RuntimeInitializeOnLoadManager::VirtualTransfer(PPtrRemapTransfer&) {}
void RuntimeInitializeOnLoadManager::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Transfer(transfer);
}
void RuntimeInitializeOnLoadManager::VirtualTransfer(SafeReadTransfer& transfer)
{
    Transfer(transfer);
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    Object* manager = GetGameManagerByIndex(kRuntimeInitializeOnLoadManager);
    if (manager == nullptr || !manager->IsDerivedFrom(RuntimeInitializeOnLoadManager::GetClassType()))
        return nullptr;
    return static_cast<RuntimeInitializeOnLoadManager*>(manager);
}

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    GetEngineCallbacks().beforeSceneIntegration.Register(&OnBeforeLoadedObjectsAwake);
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    // Only the entry registered without user data goes; the later entries
    // move down and keep their order.
    GetEngineCallbacks().beforeSceneIntegration.Unregister(&OnBeforeLoadedObjectsAwake);
}

void RuntimeInitializeOnLoadManager::OnBeforeLoadedObjectsAwake(int, SceneLoadedObjects&, int loadMode)
{
    if (loadMode != 2 && loadMode != 4)
        return;
    RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager();
    if (manager == nullptr)
        return;
    manager->ExecuteLoadMethods(1);
}

void RuntimeInitializeOnLoadManager::ExecuteLoadMethods(int phase)
{
    if (phase == 1)
    {
        ExecuteCopyOf(m_BeforeOrvixMethodExecutionOrders);
        ExecuteCopyOf(m_BeforeMethodExecutionOrders);
    }
    else
    {
        ExecuteCopyOf(m_AfterOrvixMethodExecutionOrders);
        ExecuteCopyOf(m_AfterMethodExecutionOrders);
    }
}

void RuntimeInitializeOnLoadManager::ExecuteCopyOf(const dynamic_array<int32_t>& order)
{
    // A method may change the lists; it runs from a copy taken before the
    // first call. An empty list takes no storage.
    if (order.empty())
        return;
    dynamic_array<int32_t> copy(kMemManager);
    if (!copy.resize_uninitialized(order.size(), true))
        return;
    for (size_t i = 0; i < order.size(); ++i)
        copy[i] = order[i];
    ExecuteMethods(copy);
}

void RuntimeInitializeOnLoadManager::ExecuteMethods(const dynamic_array<int32_t>& order)
{
    for (int32_t methodIndex : order)
    {
        const ClassMethodInfo* method = ElementOrNull(m_ClassMethodInfos, methodIndex);
        if (method == nullptr)
            continue;
        const ClassInfo* classInfo = ElementOrNull(m_ClassInfos, method->m_ClassIndex);
        if (classInfo == nullptr)
            continue;
        const EngineString* assembly = ElementOrNull(m_AssemblyNames, classInfo->m_AssemblyNameIndex);
        const EngineString* nameSpace = ElementOrNull(m_NamespaceNames, classInfo->m_NamespaceIndex);
        if (assembly == nullptr || nameSpace == nullptr)
            continue;
        // Not found runs nothing; a raised exception is logged by the call.
        ManagedCall call;
        call.InitForStaticMethod(assembly->c_str(), nameSpace->c_str(), classInfo->m_ClassName.c_str(),
                                 method->m_MethodName.c_str());
        call.Invoke();
    }
}

void RegisterRuntimeInitializeOnLoadManagerClass()
{
    RegisterConcreteClass(
        s_ManagerType, "RuntimeInitializeOnLoadManager", "Core", 300, GlobalGameManager::GetClassType(),
        static_cast<int32_t>(sizeof(RuntimeInitializeOnLoadManager)),
        &ProduceObjectOfClass<RuntimeInitializeOnLoadManager>, &RuntimeInitializeOnLoadManager::InitializeClass,
        &RuntimeInitializeOnLoadManager::CleanupClass);
}
