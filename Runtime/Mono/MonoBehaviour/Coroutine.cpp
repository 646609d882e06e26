#include "Runtime/Mono/MonoBehaviour/Coroutine.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/CoreInvokers.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedInstance.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Threading/Mutex.h"

namespace
{
// Frame passes, and not before the next frame.
constexpr int32_t kNextFrameModes = kRunFrame | kWaitNextFrame;
// The managed handle keeps the record's address in its first field, right
// after the object header.
constexpr size_t kFirstFieldOffset = sizeof(ScriptingObjectHeader);

// Releases the finalizer thread queued; drained on the main thread.
Mutex g_ManagedReleasesLock;
dynamic_array<Coroutine*>* g_ManagedReleases = nullptr;

void LogCoroutineError(const char* text, InstanceID context)
{
    LogMessage(text, 0, "", __LINE__, kLogModeError, context, 0, 0);
}

void DeleteRecord(Coroutine* coroutine)
{
    coroutine->~Coroutine();
    FreeMemory(coroutine, kMemScriptManager);
}

// True when that was the last reference (the record is cleaned up, and gone
// unless a managed handle still refers to it).
bool DropReference(Coroutine& coroutine)
{
    const bool last = coroutine.m_RefCount <= 1;
    Coroutine::Release(&coroutine);
    return last;
}

bool IsOfCoreClass(ScriptingClass* klass, ScriptingClass* base)
{
    return klass != nullptr && base != nullptr && IsManagedSubclassOf(klass, base);
}

void QueueStep(Coroutine& coroutine, int32_t modes, float delay)
{
    DelayedCallManager* calls = GetDelayedCallManager();
    if (calls == nullptr || coroutine.m_Behaviour == nullptr)
    {
        DropReference(coroutine);
        return;
    }
    calls->CallDelayed(&ContinueCoroutine, coroutine.m_Behaviour->GetInstanceID(), &coroutine, &Coroutine::Release,
                       modes, delay, 0.0f);
}

void ContinueCoroutineAfterOperation(Object* behaviour, void* coroutine)
{
    ContinueCoroutine(behaviour, coroutine);
}

// True when the operation resumes the coroutine itself; otherwise the caller
// queues the next step for the next frame.
bool WaitForOperation(Coroutine& coroutine, ManagedObjectRef yielded)
{
    auto* operation = static_cast<AsyncOperation*>(GetNativeObjectPointer(yielded));
    if (operation == nullptr || operation->IsDone())
        return false;
    if (operation->HasCompletionCallback())
    {
        LogCoroutineError("This asynchronous operation is already being yielded from another coroutine. An "
                          "asynchronous operation can only be yielded once.",
                          0);
        return false;
    }
    // The reference the caller took moves to the continuation.
    operation->SetCompletionCallback(&ContinueCoroutineAfterOperation, coroutine.m_Behaviour->GetInstanceID(),
                                     &coroutine, &Coroutine::Release);
    if (AsyncOperation* previous = coroutine.m_AsyncOperation)
        previous->Release();
    coroutine.m_AsyncOperation = operation;
    operation->AddRef();
    return true;
}

// What the step yielded decides when the next one runs; every branch that
// resumes it later takes the reference the resumption holds.
void ProcessYield(Coroutine& coroutine)
{
    MonoBehaviour& behaviour = *coroutine.m_Behaviour;
    const InstanceID id = behaviour.GetInstanceID();
    ManagedObjectRef enumerator = coroutine.GetEnumerator();
    ManagedObjectRef yielded = nullptr;
    if (coroutine.m_CurrentFieldOffset != 0 && enumerator != nullptr)
    {
        std::memcpy(&yielded, reinterpret_cast<const char*>(enumerator) + coroutine.m_CurrentFieldOffset,
                    sizeof yielded);
    }
    else
    {
        ManagedCall current;
        if (coroutine.m_CurrentOfValueType != 0)
            current.InitForInstancePointer(UnboxManagedObject(enumerator), coroutine.m_Current);
        else
            current.InitForObject(enumerator, coroutine.m_Current);
        current.SetContextInstanceID(id);
        current.SetLogExceptions(false);
        ScriptingException* exception = nullptr;
        yielded = current.Invoke(&exception);
        if (exception != nullptr)
        {
            LogManagedException(exception, id, nullptr, true);
            return;
        }
    }
    if (yielded == nullptr)
    {
        ++coroutine.m_RefCount;
        QueueStep(coroutine, kNextFrameModes, 0.0f);
        return;
    }
    const CoreManagedClasses& core = GetCoreManagedClasses();
    auto* klass = reinterpret_cast<ScriptingClass*>(GetManagedObjectMonoClass(yielded));
    if (IsOfCoreClass(klass, core.waitForSeconds))
    {
        ++coroutine.m_RefCount;
        float seconds = 0.0f;
        std::memcpy(&seconds, reinterpret_cast<const char*>(yielded) + kFirstFieldOffset, sizeof seconds);
        if (std::isnan(seconds))
            LogCoroutineError("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.",
                              0);
        QueueStep(coroutine, kNextFrameModes, seconds);
        return;
    }
    if (IsOfCoreClass(klass, core.waitForFixedUpdate))
    {
        ++coroutine.m_RefCount;
        QueueStep(coroutine, kRunFixedStep, 0.0f);
        return;
    }
    if (IsOfCoreClass(klass, core.waitForEndOfFrame))
    {
        ++coroutine.m_RefCount;
        QueueStep(coroutine, kRunEndOfFrame, -1.0f);
        return;
    }
    if (IsOfCoreClass(klass, GetStandardManagedClasses().enumeratorClass))
    {
        ++coroutine.m_RefCount;
        Coroutine* nested = nullptr;
        if (!StartCoroutineManaged(behaviour, yielded, nullptr, &nested))
        {
            DropReference(coroutine);
            return;
        }
        if (nested != nullptr)
        {
            nested->m_IsNested = 1;
            coroutine.m_IsNested = 1;
            nested->m_ContinueWhenFinished = &coroutine;
            coroutine.m_WaitingFor = nested;
            return;
        }
        QueueStep(coroutine, kNextFrameModes, 0.0f);
        return;
    }
    if (IsOfCoreClass(klass, core.coroutine))
    {
        auto* other = static_cast<Coroutine*>(GetNativeObjectPointer(yielded));
        if (other != nullptr)
        {
            if (other->m_DoneRunning != 0)
            {
                ContinueCoroutine(&behaviour, &coroutine);
                return;
            }
            if (other->m_ContinueWhenFinished != nullptr)
            {
                LogMessage("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
                           "wait for another coroutine!",
                           0, "", __LINE__, kLogModeLog, id, 0, 0);
                return;
            }
            ++coroutine.m_RefCount;
            other->m_ContinueWhenFinished = &coroutine;
            coroutine.m_WaitingFor = other;
            return;
        }
    }
    if (IsOfCoreClass(klass, core.asyncOperation))
    {
        ++coroutine.m_RefCount;
        if (!WaitForOperation(coroutine, yielded))
            QueueStep(coroutine, kNextFrameModes, 0.0f);
        return;
    }
    ++coroutine.m_RefCount;
    QueueStep(coroutine, kNextFrameModes, 0.0f);
}

constexpr uint32_t kCurrentFieldStaticFlag = 0x10;
// The runtime's type kinds of a field of type object and of a class.
constexpr int32_t kCurrentKindObject = 0x1c;
constexpr int32_t kCurrentKindClass = 0x12;

// The field names the C# compilers give the value an iterator's enumerator
// yields: no source can declare them, and the compiled "Current" returns the
// field as it is. Managed references only, so the getter boxes nothing.
uint32_t CompiledCurrentFieldOffset(ManagedObjectRef enumerator, MonoMethod* currentImpl)
{
    static const char* const kCurrentFieldNames[] = {"$current", "<>2__current"};
    MonoClass* klass = GetManagedObjectMonoClass(enumerator);
    if (klass == nullptr || GetManagedMethodClass(currentImpl) != klass || IsManagedValueType(klass))
        return 0;
    MonoClassField* field = nullptr;
    for (const char* name : kCurrentFieldNames)
    {
        if ((field = GetManagedClassField(klass, name)) != nullptr)
            break;
    }
    if (field == nullptr || GetManagedFieldParent(field) != klass || (GetManagedFieldFlags(field) & kCurrentFieldStaticFlag) != 0)
        return 0;
    const int32_t kind = GetManagedTypeKind(GetManagedFieldType(field));
    if (kind != kCurrentKindObject && kind != kCurrentKindClass)
        return 0;
    MonoClass* compilerGenerated =
        FindManagedClassInImage(GetCorlibImage(), "System.Runtime.CompilerServices", "CompilerGeneratedAttribute");
    if (compilerGenerated == nullptr || !ManagedClassHasAttribute(klass, compilerGenerated))
        return 0;
    return GetManagedFieldOffset(field);
}

// One step; `gone` tells that the step dropped the record's last reference.
bool RunStep(Coroutine& coroutine, bool& raised, bool& gone)
{
    raised = false;
    gone = false;
    ++coroutine.m_RefCount;
    const InstanceID context = coroutine.m_Behaviour != nullptr ? coroutine.m_Behaviour->GetInstanceID() : 0;
    // The managed side writes MoveNext's answer through the address.
    uint8_t hasMore = 0;
    ScriptingException* exception = nullptr;
    CoreInvoker::SetupCoroutineInvokeMoveNext(coroutine.GetEnumerator(), &hasMore, &exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, context, nullptr, true);
        raised = true;
    }
    const bool more = hasMore != 0 && !raised;
    if (DropReference(coroutine))
    {
        gone = true;
        return false;
    }
    if (raised)
        return false;
    if (more)
    {
        if (coroutine.m_Behaviour != nullptr)
            ProcessYield(coroutine);
        return true;
    }
    if (Coroutine* waiter = coroutine.m_ContinueWhenFinished)
    {
        waiter->m_WaitingFor = nullptr;
        coroutine.m_ContinueWhenFinished = nullptr;
        if (waiter->m_Behaviour != nullptr)
        {
            coroutine.m_DoneRunning = 1;
            bool waiterRaised = false;
            waiter->Run(&waiterRaised);
        }
        // The reference the wait held.
        DropReference(*waiter);
    }
    return false;
}
} // namespace

ManagedObjectRef Coroutine::GetEnumerator() const
{
    const ManagedHandle& handle = m_CoroutineEnumeratorHandle;
    if (handle.handle == -1)
        return nullptr;
    return handle.mode == kManagedHandleStrong ? handle.target : GetManagedHandleTarget(handle.handle);
}

bool Coroutine::IsWaitingForOperation() const
{
    return m_AsyncOperation != nullptr && m_AsyncOperation->HasCompletionCallback() && !m_AsyncOperation->IsDone();
}

void Coroutine::StopWaitingForOperation()
{
    if (IsWaitingForOperation())
        m_AsyncOperation->SetCompletionCallback(nullptr, InstanceID(0), nullptr, nullptr);
}

bool Coroutine::Run(bool* raised)
{
    bool raisedHere = false;
    bool gone = false;
    const bool more = RunStep(*this, raisedHere, gone);
    if (raised != nullptr)
        *raised = raisedHere;
    return more;
}

void Coroutine::Release(void* record)
{
    auto* coroutine = static_cast<Coroutine*>(record);
    if (coroutine == nullptr)
        return;
    const int32_t before = coroutine->m_RefCount--;
    if (before <= 1)
        coroutine->CleanupCoroutine();
}

void Coroutine::CleanupCoroutine()
{
    m_DoneRunning = 1;
    if (Coroutine* waiter = m_ContinueWhenFinished)
    {
        m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        DropReference(*waiter);
    }
    if (Coroutine* awaited = m_WaitingFor)
    {
        awaited->m_ContinueWhenFinished = nullptr;
        m_WaitingFor = nullptr;
    }
    RemoveFromList();
    if (AsyncOperation* operation = m_AsyncOperation)
    {
        // The continuation's own reference is the one going now, if any.
        StopWaitingForOperation();
        m_AsyncOperation = nullptr;
        operation->Release();
    }
    if (m_CoroutineEnumeratorHandle.handle != -1)
        FreeManagedHandle(m_CoroutineEnumeratorHandle);
    if (m_IsReferencedByManaged == 0)
        DeleteRecord(this);
}

void Coroutine::ReleaseFromManaged(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    Mutex::AutoLock lock(g_ManagedReleasesLock);
    if (g_ManagedReleases == nullptr)
    {
        void* block = AllocateMemory(sizeof(dynamic_array<Coroutine*>), alignof(dynamic_array<Coroutine*>),
                                     kMemScriptManager, kAllocateOptionNone, __FILE__, __LINE__);
        g_ManagedReleases = ::new (block) dynamic_array<Coroutine*>(kMemScriptManager);
    }
    g_ManagedReleases->push_back(coroutine);
}

void Coroutine::ProcessReleasesFromManaged()
{
    dynamic_array<Coroutine*> releases(kMemTempAlloc);
    {
        Mutex::AutoLock lock(g_ManagedReleasesLock);
        if (g_ManagedReleases == nullptr || g_ManagedReleases->empty())
            return;
        for (Coroutine* coroutine : *g_ManagedReleases)
            releases.push_back(coroutine);
        g_ManagedReleases->clear();
    }
    for (Coroutine* coroutine : releases)
    {
        if (coroutine->m_IsReferencedByManaged == 0)
            continue;
        if (coroutine->m_RefCount <= 0)
        {
            // A record still listed would leave its neighbours pointing at
            // freed memory: it leaves the list before it goes.
            if (coroutine->IsInList())
            {
                LogCoroutineError("coroutine->IsInList()", 0);
                coroutine->RemoveFromList();
            }
            DeleteRecord(coroutine);
            continue;
        }
        coroutine->m_IsReferencedByManaged = 0;
    }
}

int32_t ContinueCoroutine(Object* object, void* record)
{
    auto* coroutine = static_cast<Coroutine*>(record);
    auto* behaviour = object != nullptr && object->IsDerivedFrom(MonoBehaviour::GetClassType())
                          ? static_cast<MonoBehaviour*>(object)
                          : nullptr;
    if (coroutine == nullptr || behaviour != coroutine->m_Behaviour || behaviour == nullptr)
    {
        LogCoroutineError("Coroutine continue failure", 0);
        return 1;
    }
    bool raised = false;
    bool gone = false;
    RunStep(*coroutine, raised, gone);
    return gone ? 0 : 1;
}

bool StartCoroutineManaged(MonoBehaviour& behaviour, ManagedObjectRef enumerator, MonoMethod* method,
                           Coroutine** out)
{
    if (out != nullptr)
        *out = nullptr;
    const StandardManagedClasses& standard = GetStandardManagedClasses();
    auto* moveNext = reinterpret_cast<MonoMethod*>(standard.enumeratorMoveNext);
    auto* getCurrent = reinterpret_cast<MonoMethod*>(standard.enumeratorGetCurrent);
    MonoMethod* moveNextImpl = enumerator != nullptr && moveNext != nullptr ? GetVirtualMethodOf(enumerator, moveNext)
                                                                            : nullptr;
    MonoMethod* currentImpl =
        enumerator != nullptr && getCurrent != nullptr ? GetVirtualMethodOf(enumerator, getCurrent) : nullptr;
    const InstanceID id = behaviour.GetInstanceID();
    if (moveNextImpl == nullptr || currentImpl == nullptr)
    {
        if (method != nullptr)
        {
            EngineString text = PrintfToString("Coroutine '%s' couldn't be started!", GetManagedMethodName(method));
            LogMessage(text.c_str(), 0, "", __LINE__, kLogModeLog, id, 0, 0);
        }
        else
        {
            LogMessage("Coroutine couldn't be started!", 0, "", __LINE__, kLogModeLog, id, 0, 0);
        }
        return false;
    }
    void* block = AllocateMemory(sizeof(Coroutine), alignof(Coroutine), kMemScriptManager, kAllocateOptionNone,
                                 __FILE__, __LINE__);
    auto* coroutine = ::new (block) Coroutine();
    NewStrongManagedHandle(coroutine->m_CoroutineEnumeratorHandle, enumerator);
    coroutine->m_CoroutineMethod = method;
    coroutine->m_MoveNext = moveNextImpl;
    coroutine->m_Current = currentImpl;
    MonoClass* declaring = GetManagedMethodClass(currentImpl);
    coroutine->m_CurrentOfValueType = declaring != nullptr && IsManagedValueType(declaring) ? 1 : 0;
    coroutine->m_CurrentFieldOffset = CompiledCurrentFieldOffset(enumerator, currentImpl);
    coroutine->m_Behaviour = &behaviour;
    coroutine->m_RefCount = 1;
    behaviour.LinkCoroutine(*coroutine);
    bool raised = false;
    coroutine->Run(&raised);
    if (coroutine->m_RefCount > 1)
    {
        Coroutine::Release(coroutine);
        if (out != nullptr)
            *out = coroutine;
        return true;
    }
    Coroutine::Release(coroutine);
    return !raised;
}

ManagedObjectRef WrapCoroutine(Coroutine* coroutine)
{
    auto* klass = reinterpret_cast<MonoClass*>(GetCoreManagedClasses().coroutine);
    if (coroutine == nullptr || klass == nullptr)
        return nullptr;
    ManagedObjectRef handle = NewManagedObject(klass);
    if (handle == nullptr)
        return nullptr;
    coroutine->m_IsReferencedByManaged = 1;
    handle->cachedNativePointer = coroutine;
    return handle;
}

namespace
{
void ReleaseCoroutineBinding(void* record)
{
    Coroutine::ReleaseFromManaged(static_cast<Coroutine*>(record));
}
} // namespace

void RegisterCoroutineBindings()
{
    RegisterInternalCall("OrvixEngine.Coroutine::ReleaseCoroutine",
                         reinterpret_cast<const void*>(&ReleaseCoroutineBinding));
}
