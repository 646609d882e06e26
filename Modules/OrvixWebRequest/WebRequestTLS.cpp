#include "Modules/OrvixWebRequest/WebRequestTLS.h"

#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

#if OPENSSL_VERSION_NUMBER < 0x10100000L
#include <pthread.h>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/Mutex.h"
#endif

namespace
{
bool g_TLSInitialized = false;

#if OPENSSL_VERSION_NUMBER < 0x10100000L
Mutex* g_Locks = nullptr;
int g_LockCount = 0;

unsigned long CurrentThreadIdentifier()
{
    return static_cast<unsigned long>(pthread_self());
}

void LockOrUnlock(int mode, int lock, const char*, int)
{
    if ((mode & CRYPTO_LOCK) != 0)
        g_Locks[lock].Lock();
    else
        g_Locks[lock].Unlock();
}
#endif

void InitializeTLS(void*)
{
    OPENSSL_init_ssl(0, nullptr);
#if OPENSSL_VERSION_NUMBER < 0x10100000L
    g_LockCount = CRYPTO_num_locks();
    g_Locks = static_cast<Mutex*>(AllocateMemory(sizeof(Mutex) * g_LockCount, alignof(Mutex), kMemWebRequest));
    for (int i = 0; i < g_LockCount; ++i)
        new (&g_Locks[i]) Mutex();
    CRYPTO_set_id_callback(&CurrentThreadIdentifier);
    CRYPTO_set_locking_callback(&LockOrUnlock);
#endif
    g_TLSInitialized = true;
}

void CleanupTLS(void*)
{
#if OPENSSL_VERSION_NUMBER < 0x10100000L
    CRYPTO_set_id_callback(nullptr);
    CRYPTO_set_locking_callback(nullptr);
    for (int i = g_LockCount - 1; i >= 0; --i)
        g_Locks[i].~Mutex();
    FreeMemory(g_Locks, kMemWebRequest);
    g_Locks = nullptr;
    g_LockCount = 0;
#endif
    g_TLSInitialized = false;
}

const RegisterRuntimeInitializeAndCleanup s_TLSRegistration(&InitializeTLS, &CleanupTLS);
} // namespace

bool IsWebRequestTLSInitialized()
{
    return g_TLSInitialized;
}
