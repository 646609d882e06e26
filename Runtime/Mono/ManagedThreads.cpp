#include "Runtime/Mono/ManagedThreads.h"

#include <pthread.h>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/Mutex.h"

namespace
{
struct AttachmentEntry
{
    pthread_t thread;
    MonoThread* managedThread;
    int32_t nesting;
};

// Guards g_Attachments for every search, update and removal; lives from
// static initialisation to process exit.
Mutex g_AttachmentMutex;
dynamic_array<AttachmentEntry>* g_Attachments = nullptr;

// Made at start-up by the registry; made on demand for a thread that
// attaches before it (under the lock).
dynamic_array<AttachmentEntry>& Attachments()
{
    if (g_Attachments == nullptr)
        g_Attachments = new (kMemMono, 16, "", __LINE__) dynamic_array<AttachmentEntry>(kMemDynamicArray);
    return *g_Attachments;
}

void CreateAttachmentTable(void*)
{
    g_AttachmentMutex.Lock();
    Attachments();
    g_AttachmentMutex.Unlock();
}

void DestroyAttachmentTable(void*)
{
    g_AttachmentMutex.Lock();
    DeleteLabelled(g_Attachments, kMemMono);
    g_Attachments = nullptr;
    g_AttachmentMutex.Unlock();
}

RegisterRuntimeInitializeAndCleanup g_AttachmentTableRegistration(&CreateAttachmentTable, &DestroyAttachmentTable, 0);

pthread_key_t CreateContextKey()
{
    pthread_key_t key;
    pthread_key_create(&key, nullptr);
    return key;
}

// Replaced only by the engine's clean-up on the main thread, after every
// other thread that runs scripts has stopped.
pthread_key_t g_ContextKey = CreateContextKey();

void ResetContextsAtCleanup(void*)
{
    ResetThreadScriptingContexts();
}

RegisterRuntimeInitializeAndCleanup g_ContextRegistration(nullptr, &ResetContextsAtCleanup, -1000000);
} // namespace

void AttachThreadToManagedRuntime(MonoDomain* domain)
{
    if (IsMainThread())
        return;
    MonoApiTable& mono = GetMonoApi();
    if (GetScriptingRuntimeVersion() != kScriptingRuntimeLatest)
    {
        if (mono.mono_domain_get() == nullptr)
            mono.mono_thread_attach(domain);
        return;
    }
    const pthread_t self = pthread_self();
    g_AttachmentMutex.Lock();
    dynamic_array<AttachmentEntry>& attachments = Attachments();
    for (size_t i = 0; i < attachments.size(); ++i)
        if (pthread_equal(attachments[i].thread, self))
        {
            ++attachments[i].nesting;
            g_AttachmentMutex.Unlock();
            return;
        }
    attachments.push_back(AttachmentEntry{self, mono.mono_thread_attach(domain), 1});
    g_AttachmentMutex.Unlock();
}

void DetachThreadFromManagedRuntime()
{
    // Threads attached under the legacy runtime stay attached.
    if (IsMainThread() || GetScriptingRuntimeVersion() != kScriptingRuntimeLatest)
        return;
    const pthread_t self = pthread_self();
    g_AttachmentMutex.Lock();
    if (g_Attachments != nullptr)
    {
        dynamic_array<AttachmentEntry>& attachments = *g_Attachments;
        for (size_t i = 0; i < attachments.size(); ++i)
        {
            if (!pthread_equal(attachments[i].thread, self))
                continue;
            if (--attachments[i].nesting == 0)
            {
                GetMonoApi().mono_thread_detach(attachments[i].managedThread);
                for (size_t j = i + 1; j < attachments.size(); ++j)
                    attachments[j - 1] = attachments[j];
                attachments.pop_back();
            }
            break;
        }
    }
    g_AttachmentMutex.Unlock();
}

void SetThreadScriptingContext(void* context)
{
    pthread_setspecific(g_ContextKey, context);
}

void* GetThreadScriptingContext()
{
    return pthread_getspecific(g_ContextKey);
}

void ResetThreadScriptingContexts()
{
    pthread_key_delete(g_ContextKey);
    g_ContextKey = CreateContextKey();
}

bool IsThreadAttachedToManagedDomain()
{
    // The runtime's current domain is per thread: null on a thread it never saw.
    return IsMonoApiTableLoaded() && GetMonoApi().mono_domain_get() != nullptr;
}
