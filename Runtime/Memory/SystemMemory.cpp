#include "Runtime/Memory/SystemMemory.h"

#include <dlfcn.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVIX_SYSTEM_MEMORY_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVIX_SYSTEM_MEMORY_PLAIN 1
#endif
#endif

namespace
{
struct SystemMemoryCalls
{
    void* (*allocate)(size_t);
    void* (*allocateZeroed)(size_t, size_t);
    void* (*reallocate)(void*, size_t);
    void (*release)(void*);
};

SystemMemoryCalls ResolveCalls()
{
    SystemMemoryCalls calls{std::malloc, std::calloc, std::realloc, std::free};
#if !defined(ORVIX_SYSTEM_MEMORY_PLAIN)
    // A lookup through the C library's own handle finds its definitions, not
    // the ones that a replacement linked earlier interposes on the program.
    if (void* library = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD))
    {
        void* allocate = dlsym(library, "malloc");
        void* allocateZeroed = dlsym(library, "calloc");
        void* reallocate = dlsym(library, "realloc");
        void* release = dlsym(library, "free");
        if (allocate != nullptr && allocateZeroed != nullptr && reallocate != nullptr && release != nullptr)
        {
            calls.allocate = reinterpret_cast<void* (*)(size_t)>(allocate);
            calls.allocateZeroed = reinterpret_cast<void* (*)(size_t, size_t)>(allocateZeroed);
            calls.reallocate = reinterpret_cast<void* (*)(void*, size_t)>(reallocate);
            calls.release = reinterpret_cast<void (*)(void*)>(release);
        }
        // The C library stays loaded for the life of the process; the handle
        // is only a reference count.
        dlclose(library);
    }
#endif
    return calls;
}

const SystemMemoryCalls& Calls()
{
    // Resolved once, by whichever allocator first needs system memory
    // (possibly inside a static constructor); the guard makes it thread-safe.
    static const SystemMemoryCalls calls = ResolveCalls();
    return calls;
}
} // namespace

void* SystemMemoryAllocate(size_t size)
{
    return Calls().allocate(size);
}

void* SystemMemoryAllocateZeroed(size_t size)
{
    return Calls().allocateZeroed(1, size);
}

void* SystemMemoryReallocate(void* ptr, size_t size)
{
    return Calls().reallocate(ptr, size);
}

void SystemMemoryFree(void* ptr)
{
    Calls().release(ptr);
}
