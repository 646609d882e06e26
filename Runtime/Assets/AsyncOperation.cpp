#include "Runtime/Assets/AsyncOperation.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ManagedInstance.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectLookup.h"

AsyncOperation::AsyncOperation(MemoryLabel label)
    : m_Label(label), m_ReferenceCount(1), m_CompletionCallback(nullptr), m_UserDataRelease(nullptr),
      m_UserData(nullptr), m_Target(0)
{
}

void AsyncOperation::SetScriptingObject(ScriptingWrapper* wrapper)
{
    NewStrongManagedHandle(m_ScriptingObject, wrapper);
}

void AsyncOperation::ReleaseScriptingObject()
{
    if (m_ScriptingObject.handle != -1)
        FreeManagedHandle(m_ScriptingObject);
}

void AsyncOperation::SetCompletionCallback(CompletionCallback callback, Object* target, void* userData,
                                           UserDataRelease release)
{
    SetCompletionCallback(callback, target != nullptr ? target->GetInstanceID() : 0, userData, release);
}

void AsyncOperation::ClearCompletionCallback()
{
    if (m_CompletionCallback == nullptr)
        return;
    if (m_UserDataRelease != nullptr)
        m_UserDataRelease(m_UserData);
    m_CompletionCallback = nullptr;
    m_UserDataRelease = nullptr;
    m_UserData = nullptr;
    m_Target = 0;
}

void AsyncOperation::InvokeCompletion()
{
    if (m_CompletionCallback != nullptr)
    {
        // A target that was destroyed or cannot be loaded skips the listener;
        // its user data is released all the same.
        if (m_Target != 0)
        {
            if (Object* target = InstanceIDToObject(m_Target, false))
                m_CompletionCallback(target, m_UserData);
        }
        ClearCompletionCallback();
    }

    ScriptingWrapper* wrapper = GetManagedInstance(m_ScriptingObject);
    if (wrapper == nullptr)
        return;
    // An exception raised by the event is logged by the call; completion goes on.
    ManagedCall call;
    call.InitForObject(wrapper, "InvokeCompletionEvent");
    call.Invoke();
    FreeManagedHandle(m_ScriptingObject);
}

namespace
{
struct EngineClassSearch
{
    const char* className;
    MonoClass* found;
};

void FindEngineClass(void* assembly, void* userData)
{
    auto& search = *static_cast<EngineClassSearch*>(userData);
    if (search.found != nullptr)
        return;
    MonoApiTable& mono = GetMonoApi();
    MonoImage* image = mono.mono_assembly_get_image(static_cast<MonoAssembly*>(assembly));
    if (image != nullptr)
        search.found = mono.mono_class_from_name(image, "OrvixEngine", search.className);
}
} // namespace

ScriptingWrapper* NewAsyncOperationWrapper(AsyncOperation* operation, const char* className)
{
    if (operation == nullptr)
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    ScriptingWrapper* wrapper = nullptr;
    if (mono.mono_assembly_foreach != nullptr && mono.mono_object_new != nullptr)
    {
        EngineClassSearch search = {className, nullptr};
        mono.mono_assembly_foreach(&FindEngineClass, &search);
        if (search.found != nullptr)
            wrapper = reinterpret_cast<ScriptingWrapper*>(mono.mono_object_new(mono.mono_domain_get(), search.found));
    }
    if (wrapper == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    wrapper->cachedNativePointer = operation;
    operation->SetScriptingObject(wrapper);
    return wrapper;
}
