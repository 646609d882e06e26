// The internal calls of the managed "MonoBehaviour" class. Each takes the
// managed wrapper first; a wrapper whose native object is gone raises
// NullReferenceException and changes nothing. The argument checks of the
// coroutine calls come before that test.
#include <cstring>

#include "Runtime/Mono/ManagedArgumentErrors.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoBehaviour/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/ObjectApi/ScriptMessages.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
MonoBehaviour* BehaviourOfSelf(ManagedObjectRef self)
{
    Object* native = self != nullptr ? static_cast<Object*>(GetNativeObjectPointer(self)) : nullptr;
    if (native == nullptr)
    {
        RaiseNullReference(self);
        return nullptr;
    }
    return static_cast<MonoBehaviour*>(native);
}

// The coroutine calls accept only script components.
MonoBehaviour* CoroutineOwnerOfSelf(ManagedObjectRef self, const char* refusal)
{
    MonoBehaviour* behaviour = BehaviourOfSelf(self);
    if (behaviour == nullptr)
        return nullptr;
    if (behaviour->GetInstanceID() == 0 || !behaviour->IsDerivedFrom(MonoBehaviour::GetClassType()))
    {
        RaiseArgumentError("%s", refusal);
        return nullptr;
    }
    return behaviour;
}

constexpr const char* kStartRefusal = "Coroutines can only be started from a MonoBehaviour";
constexpr const char* kStopRefusal = "Coroutines can only be stopped on a MonoBehaviour";

void CancelInvokeAllBinding(ManagedObjectRef self)
{
    if (MonoBehaviour* behaviour = BehaviourOfSelf(self))
        CancelAllInvokes(behaviour);
}

bool IsInvokingAllBinding(ManagedObjectRef self)
{
    MonoBehaviour* behaviour = BehaviourOfSelf(self);
    return behaviour != nullptr && IsInvokingAny(behaviour);
}

void InvokeBinding(ManagedObjectRef self, ManagedStringRef name, float delay)
{
    if (MonoBehaviour* behaviour = BehaviourOfSelf(self))
        InvokeScriptMethod(behaviour, name, delay, 0.0f);
}

void InvokeRepeatingBinding(ManagedObjectRef self, ManagedStringRef name, float delay, float repeatRate)
{
    if (MonoBehaviour* behaviour = BehaviourOfSelf(self))
        InvokeScriptMethod(behaviour, name, delay, repeatRate);
}

void CancelInvokeBinding(ManagedObjectRef self, ManagedStringRef name)
{
    if (MonoBehaviour* behaviour = BehaviourOfSelf(self))
        CancelInvoke(behaviour, name);
}

bool IsInvokingBinding(ManagedObjectRef self, ManagedStringRef name)
{
    MonoBehaviour* behaviour = BehaviourOfSelf(self);
    return behaviour != nullptr && IsInvoking(behaviour, name);
}

ManagedObjectRef StartCoroutineAutoBinding(ManagedObjectRef self, ManagedObjectRef enumerator)
{
    if (enumerator == nullptr)
    {
        RaiseNullReferenceIfNull(nullptr);
        return nullptr;
    }
    MonoBehaviour* behaviour = CoroutineOwnerOfSelf(self, kStartRefusal);
    return behaviour != nullptr ? behaviour->StartCoroutine_Auto(enumerator) : nullptr;
}

ManagedObjectRef StartCoroutineBinding(ManagedObjectRef self, ManagedStringRef name, ManagedObjectRef value)
{
    if (name == nullptr)
    {
        RaiseNullReferenceIfNull(nullptr);
        return nullptr;
    }
    MonoBehaviour* behaviour = CoroutineOwnerOfSelf(self, kStartRefusal);
    if (behaviour == nullptr)
        return nullptr;
    char* text = GetMonoApi().mono_string_to_utf8(reinterpret_cast<MonoString*>(name));
    ManagedObjectRef result = behaviour->StartCoroutineByName(text != nullptr ? text : "", value);
    if (text != nullptr)
        GetMonoApi().mono_orvix_g_free(text);
    return result;
}

void StopCoroutineBinding(ManagedObjectRef self, ManagedStringRef name)
{
    if (MonoBehaviour* behaviour = BehaviourOfSelf(self))
    {
        EngineString text = ReadManagedString(name, kMemTempAlloc);
        behaviour->StopCoroutineByName(text.c_str());
    }
}

void StopCoroutineViaEnumeratorBinding(ManagedObjectRef self, ManagedObjectRef enumerator)
{
    if (enumerator == nullptr)
    {
        RaiseNullReferenceIfNull(nullptr);
        return;
    }
    if (MonoBehaviour* behaviour = CoroutineOwnerOfSelf(self, kStopRefusal))
        behaviour->StopCoroutineByEnumerator(enumerator);
}

void StopCoroutineAutoBinding(ManagedObjectRef self, ManagedObjectRef coroutine)
{
    auto* record = coroutine != nullptr ? static_cast<Coroutine*>(GetNativeObjectPointer(coroutine)) : nullptr;
    if (record == nullptr)
    {
        RaiseNullReferenceIfNull(nullptr);
        return;
    }
    if (MonoBehaviour* behaviour = CoroutineOwnerOfSelf(self, kStopRefusal))
        behaviour->StopCoroutine(record);
}

void StopAllCoroutinesBinding(ManagedObjectRef self)
{
    if (MonoBehaviour* behaviour = BehaviourOfSelf(self))
        behaviour->StopAllCoroutines();
}

bool GetUseGUILayoutBinding(ManagedObjectRef self)
{
    MonoBehaviour* behaviour = BehaviourOfSelf(self);
    return behaviour != nullptr && behaviour->GetUseGUILayout();
}

void SetUseGUILayoutBinding(ManagedObjectRef self, bool use)
{
    if (MonoBehaviour* behaviour = BehaviourOfSelf(self))
        behaviour->SetUseGUILayout(use);
}

ManagedStringRef GetScriptClassNameBinding(ManagedObjectRef self)
{
    MonoBehaviour* behaviour = BehaviourOfSelf(self);
    if (behaviour == nullptr)
        return nullptr;
    const EngineString name = behaviour->GetScriptClassName();
    return NewManagedStringInRuntime(name.c_str(), static_cast<int32_t>(name.size()));
}

struct BindingEntry
{
    const char* name;
    const void* function;
};

const BindingEntry kBindings[] = {
    {"OrvixEngine.MonoBehaviour::Internal_CancelInvokeAll", reinterpret_cast<const void*>(&CancelInvokeAllBinding)},
    {"OrvixEngine.MonoBehaviour::Internal_IsInvokingAll", reinterpret_cast<const void*>(&IsInvokingAllBinding)},
    {"OrvixEngine.MonoBehaviour::Invoke", reinterpret_cast<const void*>(&InvokeBinding)},
    {"OrvixEngine.MonoBehaviour::InvokeRepeating", reinterpret_cast<const void*>(&InvokeRepeatingBinding)},
    {"OrvixEngine.MonoBehaviour::CancelInvoke", reinterpret_cast<const void*>(&CancelInvokeBinding)},
    {"OrvixEngine.MonoBehaviour::IsInvoking", reinterpret_cast<const void*>(&IsInvokingBinding)},
    {"OrvixEngine.MonoBehaviour::StartCoroutine_Auto_Internal",
     reinterpret_cast<const void*>(&StartCoroutineAutoBinding)},
    {"OrvixEngine.MonoBehaviour::StartCoroutine", reinterpret_cast<const void*>(&StartCoroutineBinding)},
    {"OrvixEngine.MonoBehaviour::StopCoroutine", reinterpret_cast<const void*>(&StopCoroutineBinding)},
    {"OrvixEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto",
     reinterpret_cast<const void*>(&StopCoroutineViaEnumeratorBinding)},
    {"OrvixEngine.MonoBehaviour::StopCoroutine_Auto", reinterpret_cast<const void*>(&StopCoroutineAutoBinding)},
    {"OrvixEngine.MonoBehaviour::StopAllCoroutines", reinterpret_cast<const void*>(&StopAllCoroutinesBinding)},
    {"OrvixEngine.MonoBehaviour::get_useGUILayout", reinterpret_cast<const void*>(&GetUseGUILayoutBinding)},
    {"OrvixEngine.MonoBehaviour::set_useGUILayout", reinterpret_cast<const void*>(&SetUseGUILayoutBinding)},
    {"OrvixEngine.MonoBehaviour::GetScriptClassName", reinterpret_cast<const void*>(&GetScriptClassNameBinding)},
};
static_assert(sizeof kBindings / sizeof kBindings[0] == 15, "the fifteen calls");
} // namespace

void RegisterMonoBehaviourBindings()
{
    for (const BindingEntry& entry : kBindings)
        RegisterInternalCall(entry.name, entry.function);
    RegisterCoroutineBindings();
}
