#pragma once
// A 64-bit spin lock word: 0 free, 0xFFFFFFF1 taken. Guards a few stores at a
// time, so waiting threads only pause, never sleep.
#include <atomic>
#include <cstdint>
#include <immintrin.h>

class SpinLockWord
{
public:
    static constexpr uint64_t kTaken = 0xFFFFFFF1u;

    SpinLockWord() : m_Word(0) {}
    SpinLockWord(const SpinLockWord&) = delete;
    SpinLockWord& operator=(const SpinLockWord&) = delete;

    void Lock()
    {
        // Acquire: the guarded stores of the previous holder are visible.
        uint64_t expected = 0;
        while (!m_Word.compare_exchange_weak(expected, kTaken, std::memory_order_acquire, std::memory_order_relaxed))
        {
            expected = 0;
            _mm_pause();
        }
    }

    // Release: our guarded stores are visible to the next holder.
    void Unlock() { m_Word.store(0, std::memory_order_release); }

    class AutoLock
    {
    public:
        explicit AutoLock(SpinLockWord& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SpinLockWord& m_Lock;
    };

private:
    std::atomic<uint64_t> m_Word;
};
