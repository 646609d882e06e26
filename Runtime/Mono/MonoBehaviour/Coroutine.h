#pragma once
// A coroutine: a managed enumerator that a script component runs one
// "MoveNext" at a time; what each step yields decides when the next runs (a
// later frame pass, a fixed step, the end of the frame, the end of another
// coroutine, the completion of an operation). The record is counted: a
// running step, each queued resumption, an operation's continuation and a
// waiting coroutine hold it; the component's list and the managed
// "Coroutine" handle hold none, but the handle keeps the record from being
// deleted until the handle is finalized. Main thread only, but for the
// finalizer's release, which is queued.
#include <cstdint>

#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/ScriptingRuntime.h"

class AsyncOperation;
class MonoBehaviour;
class Object;
struct MonoMethod;

// A link of a component's circular list of running coroutines; the
// component holds the list's own link.
struct CoroutineLink
{
    CoroutineLink* m_Prev = nullptr;
    CoroutineLink* m_Next = nullptr;

    bool IsInList() const { return m_Next != nullptr; }
    void InitAsList() { m_Prev = m_Next = this; }
    void InsertBefore(CoroutineLink& position)
    {
        m_Prev = position.m_Prev;
        m_Next = &position;
        position.m_Prev->m_Next = this;
        position.m_Prev = this;
    }
    void RemoveFromList()
    {
        if (m_Next == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }
};

struct Coroutine : CoroutineLink
{
    ManagedHandle m_CoroutineEnumeratorHandle;
    MonoMethod* m_CoroutineMethod = nullptr;
    MonoMethod* m_MoveNext = nullptr;
    MonoMethod* m_Current = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    int32_t m_RefCount = 0;
    int32_t m_IsReferencedByManaged = 0;
    uint8_t m_DoneRunning = 0;
    uint8_t m_IsNested = 0;
    // "Current" is declared by a value type and is called on the unboxed
    // value; asked of the runtime once, at the start, as it is slow to ask.
    uint8_t m_CurrentOfValueType = 0;
    // For an enumerator the compiler made of an iterator method, "Current"
    // only returns a field of its own: the field's offset in the object, read
    // instead of calling the getter; 0 when the getter is called.
    uint32_t m_CurrentFieldOffset = 0;
    Coroutine* m_ContinueWhenFinished = nullptr;
    Coroutine* m_WaitingFor = nullptr;
    // The operation last yielded; holds one of its references until the
    // record is cleaned up or another operation is yielded.
    AsyncOperation* m_AsyncOperation = nullptr;

    ManagedObjectRef GetEnumerator() const;
    // True when the operation's continuation is still this coroutine's.
    bool IsWaitingForOperation() const;
    // Takes the continuation off the operation without running or releasing
    // it: the caller drops the reference it held.
    void StopWaitingForOperation();

    // One step; `raised` tells whether MoveNext raised. False when it has no
    // more steps (or the record went during the step).
    bool Run(bool* raised);
    void CleanupCoroutine();
    // Drops one reference; the last cleans the record up.
    static void Release(void* coroutine);
    // The managed handle is finalized (any thread): the release runs on the
    // main thread at the next frame.
    static void ReleaseFromManaged(Coroutine* coroutine);
    // The releases the finalizer queued; called once per frame.
    static void ProcessReleasesFromManaged();
};

// The delayed-call and operation-completion callback of a resumption.
int32_t ContinueCoroutine(Object* behaviour, void* coroutine);

// Creates and links a record and runs its first step. True with the record
// when it still runs; true without one when it finished at once; false when
// it could not start or its first step raised.
bool StartCoroutineManaged(MonoBehaviour& behaviour, ManagedObjectRef enumerator, MonoMethod* method,
                           Coroutine** out);

// The managed "Coroutine" handle of a still-running record (which it marks
// as referenced), null for none.
ManagedObjectRef WrapCoroutine(Coroutine* coroutine);

// "OrvixEngine.Coroutine::ReleaseCoroutine", the handle's finalizer.
void RegisterCoroutineBindings();
