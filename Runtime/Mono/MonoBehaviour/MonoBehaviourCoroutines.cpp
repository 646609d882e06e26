// Starting and stopping a script component's coroutines. Stopping first
// takes the queued steps out of the delayed-call manager (their clean-ups
// drop the references the steps held), then detaches the record from this
// component.
#include <cstring>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoBehaviour/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
bool SameMethodName(void* userData, void* name)
{
    auto* coroutine = static_cast<Coroutine*>(userData);
    return coroutine != nullptr && coroutine->m_CoroutineMethod != nullptr &&
           std::strcmp(GetManagedMethodName(coroutine->m_CoroutineMethod), static_cast<const char*>(name)) == 0;
}

bool SameEnumeratorOrItsNested(void* userData, void* enumerator)
{
    auto* coroutine = static_cast<Coroutine*>(userData);
    if (coroutine == nullptr)
        return false;
    if (coroutine->GetEnumerator() == enumerator)
        return true;
    return coroutine->m_IsNested != 0 && coroutine->m_ContinueWhenFinished != nullptr &&
           coroutine->m_ContinueWhenFinished->GetEnumerator() == enumerator;
}

bool SameRecordOrItsNested(void* userData, void* record)
{
    auto* coroutine = static_cast<Coroutine*>(userData);
    return coroutine == record || (coroutine != nullptr && coroutine->m_IsNested != 0 &&
                                   coroutine->m_ContinueWhenFinished == record);
}

void CancelSteps(InstanceID id, DelayedCallMatcher matcher, void* matchData)
{
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(id, &ContinueCoroutine, matcher, matchData);
}

bool MethodResultIsEnumerator(MonoMethod* method)
{
    auto* enumerator = reinterpret_cast<MonoClass*>(GetStandardManagedClasses().enumeratorClass);
    MonoType* returned = method != nullptr ? GetManagedMethodReturnType(method) : nullptr;
    return enumerator != nullptr && returned != nullptr && ManagedClassFromMonoType(returned) == enumerator;
}
} // namespace

void MonoBehaviour::LinkCoroutine(Coroutine& coroutine)
{
    coroutine.InsertBefore(m_ActiveCoroutines);
}

ManagedObjectRef MonoBehaviour::StartCoroutine_Auto(ManagedObjectRef enumerator)
{
    if (!IsActiveInHierarchy())
    {
        EngineString text =
            PrintfToString("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName());
        LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, GetInstanceID(), 0, 0);
        return nullptr;
    }
    Coroutine* coroutine = nullptr;
    StartCoroutineManaged(*this, enumerator, nullptr, &coroutine);
    return WrapCoroutine(coroutine);
}

Coroutine* MonoBehaviour::StartCoroutineByNameNative(const char* name, ManagedObjectRef argument)
{
    const InstanceID id = GetInstanceID();
    if (!IsActiveInHierarchy())
    {
        EngineString text = PrintfToString(
            "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName());
        LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, id, 0, 0);
        return nullptr;
    }
    MonoMethod* method = GetInstance() != nullptr ? FindMethod(name) : nullptr;
    if (method == nullptr)
    {
        EngineString text = PrintfToString("Coroutine '%s' couldn't be started!", name);
        LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, id, 0, 0);
        return nullptr;
    }
    ManagedObjectRef self = GetInstance();
    ScriptingException* exception = nullptr;
    ManagedObjectRef returned = InvokeMethodWithArgument(method, argument, &exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, id, nullptr, true);
        return nullptr;
    }
    if (self->cachedNativePointer == nullptr)
        return nullptr;
    return StartCoroutineForMethodResult(method, returned);
}

ManagedObjectRef MonoBehaviour::StartCoroutineByName(const char* name, ManagedObjectRef argument)
{
    return WrapCoroutine(StartCoroutineByNameNative(name, argument));
}

Coroutine* MonoBehaviour::StartCoroutineForMethodResult(MonoMethod* method, ManagedObjectRef returned)
{
    if (returned == nullptr || !MethodResultIsEnumerator(method))
        return nullptr;
    Coroutine* coroutine = nullptr;
    StartCoroutineManaged(*this, returned, method, &coroutine);
    return coroutine;
}

void MonoBehaviour::StopOneCoroutine(Coroutine& coroutine)
{
    coroutine.RemoveFromList();
    coroutine.m_Behaviour = nullptr;
    if (Coroutine* awaited = coroutine.m_WaitingFor)
    {
        awaited->m_ContinueWhenFinished = nullptr;
        coroutine.m_WaitingFor = nullptr;
        Coroutine::Release(&coroutine);
    }
    else if (coroutine.IsWaitingForOperation())
    {
        // The operation must not resume a stopped coroutine, nor release the
        // reference dropped here a second time when it completes.
        coroutine.StopWaitingForOperation();
        Coroutine::Release(&coroutine);
    }
}

void MonoBehaviour::StopCoroutineByName(const char* name)
{
    if (name == nullptr)
        return;
    CancelSteps(GetInstanceID(), &SameMethodName, const_cast<char*>(name));
    for (CoroutineLink* link = m_ActiveCoroutines.m_Next; link != &m_ActiveCoroutines; link = link->m_Next)
    {
        auto* coroutine = static_cast<Coroutine*>(link);
        if (SameMethodName(coroutine, const_cast<char*>(name)))
        {
            StopOneCoroutine(*coroutine);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineByEnumerator(ManagedObjectRef enumerator)
{
    if (enumerator == nullptr)
        return;
    CancelSteps(GetInstanceID(), &SameEnumeratorOrItsNested, enumerator);
    for (CoroutineLink* link = m_ActiveCoroutines.m_Next; link != &m_ActiveCoroutines; link = link->m_Next)
    {
        auto* coroutine = static_cast<Coroutine*>(link);
        if (coroutine->GetEnumerator() == enumerator)
        {
            StopOneCoroutine(*coroutine);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    CancelSteps(GetInstanceID(), &SameRecordOrItsNested, coroutine);
    StopOneCoroutine(*coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (!HasActiveCoroutines())
        return;
    CancelSteps(GetInstanceID(), nullptr, nullptr);
    while (HasActiveCoroutines())
        StopOneCoroutine(*static_cast<Coroutine*>(m_ActiveCoroutines.m_Next));
}
