#pragma once

#include <atomic>

// A full memory fence, where the threading code asks for one (after a
// semaphore wait, before a post, after a thread's flag changes).
inline void FullMemoryFence()
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer does not model stand-alone fences; a sequentially
    // consistent read-modify-write is a full barrier on this platform too
    // (lock-prefixed) and is something it understands.
    static std::atomic<int> s_FenceWord{0};
    s_FenceWord.fetch_add(0, std::memory_order_seq_cst);
#else
    std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
}
