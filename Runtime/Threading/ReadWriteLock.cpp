#include "Runtime/Threading/ReadWriteLock.h"

void ReadWriteLock::WriteUnlock()
{
    std::uint64_t observed = m_State.load(std::memory_order_relaxed);
    std::uint64_t desired;
    do
    {
        desired = observed - kWriterOne;
        // Readers that queued behind this writer are admitted together, before
        // any writer that came after them.
        const std::uint64_t waiting = (desired & kWaitingReaderMask) >> kWaitingReaderShift;
        if (waiting != 0)
            desired = (desired & ~(kWaitingReaderMask | kReaderMask)) | ((desired & kReaderMask) + waiting);
    } while (!m_State.compare_exchange_weak(observed, desired, std::memory_order_seq_cst));

    const std::uint64_t readers = desired & kReaderMask;
    if (readers != 0)
        m_ReadersSemaphore.Signal(static_cast<int>(readers));
    else if ((desired & kWriterMask) != 0)
        m_WritersSemaphore.Signal();
}
