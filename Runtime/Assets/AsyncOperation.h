#pragma once
// The native base of every operation a script starts and may wait for: a
// reference count with the label it was allocated under, one native
// completion listener, and the tie to its managed wrapper.
#include <atomic>
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Objects/ObjectTypes.h"

class Object;

class AsyncOperation
{
public:
    using CompletionCallback = void (*)(Object* target, void* userData);
    using UserDataRelease = void (*)(void* userData);

    explicit AsyncOperation(MemoryLabel label);
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;
    // Inline, so the class has no key function: its type information is
    // emitted wherever it is needed, and code below the assets library
    // (coroutines waiting on an operation) links without it, also under the
    // sanitizers' dynamic type checks.
    virtual ~AsyncOperation() { ReleaseScriptingObject(); }

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int32_t GetPriority() { return 0; }
    virtual void SetPriority(int32_t) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    // Inline, with the listener's set-up below: script components wait for
    // operations from a library below this one.
    void AddRef()
    {
        // A new holder always comes from an existing one, so no ordering is needed.
        m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
    }
    // Any thread; the release that reaches zero destroys the operation and
    // frees it with the label it was allocated with.
    void Release()
    {
        // acq_rel: the last holder must see every write the others made before
        // they released, and its destruction must not move above the decrement.
        if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        const MemoryLabel label = m_Label;
        this->~AsyncOperation();
        FreeMemory(this, label);
    }
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }
    MemoryLabel GetMemoryLabel() const { return m_Label; }

    // Main thread only from here on.
    void SetScriptingObject(ScriptingWrapper* wrapper);
    void ReleaseScriptingObject();
    const ManagedHandle& GetScriptingHandle() const { return m_ScriptingObject; }

    // The target is kept as its InstanceID; all null clears the listener
    // without calling anything.
    void SetCompletionCallback(CompletionCallback callback, Object* target, void* userData, UserDataRelease release);
    void SetCompletionCallback(CompletionCallback callback, InstanceID target, void* userData, UserDataRelease release)
    {
        m_CompletionCallback = callback;
        m_Target = target;
        m_UserData = userData;
        m_UserDataRelease = release;
    }
    bool HasCompletionCallback() const { return m_CompletionCallback != nullptr; }
    // Drops the listener without calling it; its user data is released.
    void ClearCompletionCallback();
    // Once, after the operation is done: the native listener (when its target
    // still resolves), the user-data release, then the managed event.
    void InvokeCompletion();

private:
    MemoryLabel m_Label;
    // Holders on any thread change it; nothing else is read across threads
    // through it, so relaxed increments and an acq_rel final decrement suffice.
    std::atomic<int32_t> m_ReferenceCount;
    CompletionCallback m_CompletionCallback;
    UserDataRelease m_UserDataRelease;
    void* m_UserData;
    InstanceID m_Target;
    ManagedHandle m_ScriptingObject;
};

// Hands an operation to scripts: a new managed object of the engine class
// `className` ("AsyncOperation", "ResourceRequest", ...), made without running
// a constructor, whose first field points at the operation; the operation
// keeps it alive until completion, and the wrapper takes over the caller's
// reference. Without a runtime or the class the reference is released and
// the result is null.
ScriptingWrapper* NewAsyncOperationWrapper(AsyncOperation* operation, const char* className);
