// The input is a run of event records as the managed side sends them: each
// starts with the 20-byte header, whose size field says how far the next one
// starts. Records are sent from the main thread and, every other one, queued
// from a second thread; one delivery then hands over the batch. Every
// delivered record has a size from 8 to 256, and the batch holds exactly the
// records that had one.
#include <pthread.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Linux/Input/NativeInputSystem.h"
#include "Runtime/Player/MainThreadID.h"

namespace
{
int32_t g_Expected = 0;
// Half go through the 4096-byte ring, which nothing drains before the
// second thread has queued them all: they must fit in it at their largest.
constexpr size_t kMostRecords = 28;

// The second thread, one for the process: starting a thread for every input
// cost far more than the input itself under the sanitizers. Queue returns
// once the thread has queued every record.
class SecondThread
{
public:
    SecondThread() : m_Thread([this] { Loop(); }) { m_Thread.detach(); }

    void Queue(const std::vector<std::vector<uint8_t>>& records)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Records = &records;
        m_Changed.notify_one();
        m_Changed.wait(lock, [this] { return m_Records == nullptr; });
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Changed.wait(lock, [this] { return m_Records != nullptr; });
            for (const std::vector<uint8_t>& record : *m_Records)
                QueueNativeInputEvent(record.data());
            m_Records = nullptr;
            m_Changed.notify_one();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    const std::vector<std::vector<uint8_t>>* m_Records = nullptr;
    std::thread m_Thread;
};

// Never destroyed: the thread waits for the next input until the process ends.
SecondThread& OtherThread()
{
    static SecondThread* thread = new SecondThread();
    return *thread;
}

void CheckBatch(int32_t count, const void* events)
{
    if (count != g_Expected || (count == 0) != (events == nullptr))
        std::abort();
    const uint8_t* cursor = static_cast<const uint8_t*>(events);
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t size = 0;
        std::memcpy(&size, cursor + 4, sizeof size);
        if (size < kNativeInputEventMinSize || size > kNativeInputEventMaxSize)
            std::abort();
        cursor += size;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetMainThreadID(pthread_self()), CreateNativeInputSystem(), true);
    (void)s_Ready;
    static NativeInputCallbacks callbacks = [] {
        NativeInputCallbacks c;
        c.notifyEvents = &CheckBatch;
        return c;
    }();
    SetNativeInputCallbacks(&callbacks);

    // Each record is copied into a block of the largest size, so a read past
    // it is caught by the sanitizers only beyond what any record may hold.
    std::vector<std::vector<uint8_t>> mainRecords;
    std::vector<std::vector<uint8_t>> otherRecords;
    size_t offset = 0;
    int32_t valid = 0;
    while (offset + 8 <= size && mainRecords.size() + otherRecords.size() < kMostRecords)
    {
        uint32_t recordSize = 0;
        std::memcpy(&recordSize, data + offset + 4, sizeof recordSize);
        const size_t available = size - offset;
        std::vector<uint8_t> record(kNativeInputEventMaxSize + 8, 0);
        std::memcpy(record.data(), data + offset, available < record.size() ? available : record.size());
        if (recordSize >= kNativeInputEventMinSize && recordSize <= kNativeInputEventMaxSize)
            ++valid;
        ((mainRecords.size() + otherRecords.size()) % 2 == 0 ? mainRecords : otherRecords).push_back(record);
        offset += recordSize >= 8 && recordSize <= available ? recordSize : 8;
    }
    for (const std::vector<uint8_t>& record : mainRecords)
        SendNativeInputEvent(record.data());
    OtherThread().Queue(otherRecords);
    g_Expected = valid;
    SendNativeInputEvents();
    if (GetNativeInputBufferedEventCount() != 0)
        std::abort();
    SetNativeInputCallbacks(nullptr);
    return 0;
}
