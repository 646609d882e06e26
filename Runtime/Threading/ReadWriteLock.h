#pragma once

// Non-recursive reader/writer lock: many readers at once, one writer alone.
// The whole state is one 64-bit word changed by compare-exchange, so an
// uncontended lock or unlock makes no system call; threads sleep only on the
// two semaphores. Header-only apart from WriteUnlock, which callers also use
// out of line.

#include "Runtime/Threading/Semaphore.h"

#include <atomic>
#include <cstdint>

class ReadWriteLock
{
public:
    // Bits 0-20 readers holding the lock, 21-41 readers waiting behind a
    // writer, 42-63 writers (the holder and those waiting).
    static constexpr std::uint64_t kReaderOne = std::uint64_t(1);
    static constexpr std::uint64_t kWaitingReaderShift = 21;
    static constexpr std::uint64_t kWaitingReaderOne = std::uint64_t(1) << kWaitingReaderShift;
    static constexpr std::uint64_t kWriterShift = 42;
    static constexpr std::uint64_t kWriterOne = std::uint64_t(1) << kWriterShift;
    static constexpr std::uint64_t kFieldMask = (std::uint64_t(1) << 21) - 1;
    static constexpr std::uint64_t kReaderMask = kFieldMask;
    static constexpr std::uint64_t kWaitingReaderMask = kFieldMask << kWaitingReaderShift;
    static constexpr std::uint64_t kWriterMask = ~std::uint64_t(0) << kWriterShift;

    ReadWriteLock() : m_State(0) {}

    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void ReadLock()
    {
        // seq_cst throughout: the lock's word orders the protected data.
        std::uint64_t observed = m_State.load(std::memory_order_relaxed);
        std::uint64_t desired;
        do
        {
            desired = (observed & kWriterMask) != 0 ? observed + kWaitingReaderOne : observed + kReaderOne;
        } while (!m_State.compare_exchange_weak(observed, desired, std::memory_order_seq_cst));
        // A writer holds or awaits the lock: its unlock admits us with one post.
        if ((observed & kWriterMask) != 0)
            m_ReadersSemaphore.WaitForSignal();
    }

    void ReadUnlock()
    {
        std::uint64_t observed = m_State.load(std::memory_order_relaxed);
        while (!m_State.compare_exchange_weak(observed, observed - kReaderOne, std::memory_order_seq_cst))
        {
        }
        // The last reader present when a writer arrived hands the lock over.
        if ((observed & kReaderMask) == 1 && (observed & kWriterMask) != 0)
            m_WritersSemaphore.Signal();
    }

    void WriteLock()
    {
        std::uint64_t observed = m_State.load(std::memory_order_relaxed);
        while (!m_State.compare_exchange_weak(observed, observed + kWriterOne, std::memory_order_seq_cst))
        {
        }
        if ((observed & (kReaderMask | kWriterMask)) != 0)
            m_WritersSemaphore.WaitForSignal();
    }

    void WriteUnlock();

    // For tests and diagnostics only: the word is meaningful only when quiet.
    std::uint64_t GetState() const { return m_State.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> m_State;
    Semaphore m_ReadersSemaphore;
    Semaphore m_WritersSemaphore;
};
