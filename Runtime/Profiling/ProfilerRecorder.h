#pragma once
// Measures one sampler frame by frame: the time its samples took during the
// last closed frame and how many there were. Shared and counted: the
// registry owns recorders and frees released ones two frame ends later.
#include <cstdint>

#include "Runtime/Profiling/SpinLockWord.h"

class ProfilerSampler;

class ProfilerRecorder
{
public:
    enum RecordKind : int32_t
    {
        kBegin = 0,
        kEnd = 1,
    };

    explicit ProfilerRecorder(ProfilerSampler* sampler);

    // Null once its sampler was destroyed: the recorder then stays disabled
    // until its last holder releases it.
    ProfilerSampler* GetSampler() const { return m_Sampler; }
    void DetachSampler() { m_Sampler = nullptr; }

    // The enabled state lives in the sampler's flags (bit 14).
    bool IsEnabled() const;
    void SetEnabled(bool enable);

    void Record(uint64_t time, int32_t kind);
    void CloseFrame(uint64_t now);
    void Reset();

    uint64_t GetElapsedNanoseconds();
    uint64_t GetSampleBlockCount();

    // Guarded by the registry's recorder-list mutex.
    uint64_t m_References;

private:
    ProfilerSampler* m_Sampler;
    uint32_t m_Depth;
    int64_t m_RunningSum;
    uint64_t m_RunningCount;
    int64_t m_LastSum;
    uint64_t m_LastCount;
    SpinLockWord m_RunningLock; // depth, running sum and count
    SpinLockWord m_LastLock;    // last sum and count
};
