#pragma once
// A managed stream without a scripting runtime: the stream's bytes live in a
// native vector, byte arrays are native blocks laid out like managed ones,
// and handles are counted so a test can see that each one is freed once.
#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/Files/ManagedStream/ManagedStreamCalls.h"
#include "Runtime/Mono/ManagedHandle.h"

namespace orvix::test
{
// Installs handle calls that hand out increasing numbers and track live ones.
class FakeManagedHandles
{
public:
    FakeManagedHandles()
    {
        s_Current = this;
        m_Previous = SetManagedHandleRuntimeCalls(&kCalls);
    }
    ~FakeManagedHandles()
    {
        SetManagedHandleRuntimeCalls(m_Previous);
        s_Current = nullptr;
    }
    FakeManagedHandles(const FakeManagedHandles&) = delete;
    FakeManagedHandles& operator=(const FakeManagedHandles&) = delete;

    size_t LiveCount() const { return m_Live.size(); }
    int doubleFrees = 0;

private:
    static int64_t NewHandle(ScriptingWrapper* object, bool)
    {
        const int64_t handle = ++s_Current->m_Next;
        s_Current->m_Live[handle] = object;
        return handle;
    }
    static void FreeHandle(int64_t handle)
    {
        if (s_Current->m_Live.erase(handle) == 0)
            ++s_Current->doubleFrees;
    }
    static ScriptingWrapper* GetTarget(int64_t handle)
    {
        auto found = s_Current->m_Live.find(handle);
        return found != s_Current->m_Live.end() ? found->second : nullptr;
    }

    static inline FakeManagedHandles* s_Current = nullptr;
    static constexpr ManagedHandleRuntimeCalls kCalls = {&NewHandle, &FreeHandle, &GetTarget};
    const ManagedHandleRuntimeCalls* m_Previous;
    std::map<int64_t, ScriptingWrapper*> m_Live;
    int64_t m_Next = 100;
};

// The managed helper methods over a byte vector, counting every call.
class FakeManagedStreamCalls final : public ManagedStreamCalls
{
public:
    explicit FakeManagedStreamCalls(std::vector<uint8_t> bytes = {}) : data(std::move(bytes)) {}

    bool HasReadMethod() override { return hasRead; }
    bool HasSeekMethod() override { return hasSeek; }
    bool HasLengthMethod() override { return hasLength; }

    bool Read(ManagedArrayRef buffer, int32_t offset, int32_t count, ManagedObjectRef, int32_t* bytesRead) override
    {
        ++reads;
        readCounts.push_back(count);
        readThreads.push_back(pthread_self());
        attachDepthAtReads.push_back(attachDepth);
        if (throwOnRead)
            return false;
        int64_t available = static_cast<int64_t>(data.size()) - position;
        if (available < 0)
            available = 0;
        int64_t n = count < available ? count : available;
        if (maxPerRead > 0 && n > maxPerRead)
            n = maxPerRead;
        std::memcpy(reinterpret_cast<uint8_t*>(buffer) + sizeof(ScriptingArray) + offset, data.data() + position,
                    static_cast<size_t>(n));
        position += n;
        *bytesRead = static_cast<int32_t>(n);
        if (reportedCount)
            *bytesRead = reportedCount(count, *bytesRead);
        return true;
    }

    bool Seek(int64_t offset, int32_t origin, ManagedObjectRef, int64_t* newPosition) override
    {
        ++seeks;
        seekTargets.push_back(offset);
        if (throwOnSeek)
            return false;
        const int64_t base = origin == 0 ? 0 : origin == 1 ? position : static_cast<int64_t>(data.size());
        position = base + offset;
        *newPosition = position;
        return true;
    }

    bool Length(ManagedObjectRef, int64_t* length) override
    {
        ++lengths;
        if (throwOnLength)
            return false;
        *length = reportedLength == -2 ? static_cast<int64_t>(data.size()) : reportedLength;
        return true;
    }

    ManagedArrayRef NewByteArray(int32_t length) override
    {
        ++arraysMade;
        if (failArrays)
            return nullptr;
        arrays.emplace_back(sizeof(ScriptingArray) + static_cast<size_t>(length));
        ScriptingArray* array = reinterpret_cast<ScriptingArray*>(arrays.back().data());
        array->maxLength = static_cast<uintptr_t>(length);
        return array;
    }

    void AttachThread(MonoDomain*) override { ++attachDepth; }
    void DetachThread() override { --attachDepth; }

    std::vector<uint8_t> data;
    int64_t position = 0;
    int reads = 0;
    int seeks = 0;
    int lengths = 0;
    int arraysMade = 0;
    int attachDepth = 0;
    std::vector<int32_t> readCounts;
    // The thread of each read and how deeply it was attached then.
    std::vector<pthread_t> readThreads;
    std::vector<int> attachDepthAtReads;
    std::vector<int64_t> seekTargets;
    bool hasRead = true;
    bool hasSeek = true;
    bool hasLength = true;
    bool throwOnRead = false;
    bool throwOnSeek = false;
    bool throwOnLength = false;
    bool failArrays = false;
    // Caps each read below the request (0: no cap): short reads.
    int64_t maxPerRead = 0;
    // -2: the data's size; otherwise the length answered.
    int64_t reportedLength = -2;
    // Replaces the reported count (requested, actually copied) -> reported.
    std::function<int32_t(int32_t, int32_t)> reportedCount;
    std::vector<std::vector<uint8_t>> arrays;
};

inline ManagedObjectRef FakeStreamObject()
{
    static ScriptingWrapper stream{};
    return &stream;
}
} // namespace orvix::test
