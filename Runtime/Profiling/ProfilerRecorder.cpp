#include "Runtime/Profiling/ProfilerRecorder.h"

#include "Runtime/Profiling/ProfilerSampler.h"
#include "Runtime/Profiling/ProfilerTime.h"

ProfilerRecorder::ProfilerRecorder(ProfilerSampler* sampler)
    : m_References(1), m_Sampler(sampler), m_Depth(0), m_RunningSum(0), m_RunningCount(0), m_LastSum(0), m_LastCount(0)
{
}

bool ProfilerRecorder::IsEnabled() const
{
    return m_Sampler != nullptr && (m_Sampler->GetFlags() & kSamplerRecorderEnabled) != 0;
}

void ProfilerRecorder::SetEnabled(bool enable)
{
    if (m_Sampler == nullptr || IsEnabled() == enable)
        return;
    if (enable)
    {
        m_Sampler->OrFlags(kSamplerRecorderEnabled);
        return;
    }
    m_Sampler->ClearFlags(kSamplerRecorderEnabled);
    // The last values then hold the partial frame.
    CloseFrame(GetProfilerTicks());
}

void ProfilerRecorder::Record(uint64_t time, int32_t kind)
{
    SpinLockWord::AutoLock lock(m_RunningLock);
    if (kind == kBegin)
    {
        ++m_RunningCount;
        m_RunningSum -= static_cast<int64_t>(time);
        ++m_Depth;
    }
    else if (kind == kEnd && m_Depth > 0)
    {
        m_RunningSum += static_cast<int64_t>(time);
        --m_Depth;
    }
}

void ProfilerRecorder::CloseFrame(uint64_t now)
{
    int64_t sum;
    uint64_t count;
    {
        SpinLockWord::AutoLock lock(m_RunningLock);
        const uint32_t depth = m_Depth;
        sum = m_RunningSum;
        count = m_RunningCount;
        m_RunningSum = 0;
        // Samples still open count once more in the next frame, ending here
        // and beginning again at the same instant.
        m_RunningCount = depth;
        if (depth != 0)
        {
            const int64_t open = static_cast<int64_t>(now) * static_cast<int64_t>(depth);
            sum += open;
            m_RunningSum = -open;
        }
    }
    SpinLockWord::AutoLock lock(m_LastLock);
    m_LastSum = sum;
    m_LastCount = count;
}

void ProfilerRecorder::Reset()
{
    SpinLockWord::AutoLock lock(m_RunningLock);
    m_RunningSum = 0;
    m_RunningCount = 0;
    m_Depth = 0;
}

uint64_t ProfilerRecorder::GetElapsedNanoseconds()
{
    SpinLockWord::AutoLock lock(m_LastLock);
    if (m_LastSum < 0)
        return 0;
    return TicksToNanoseconds(static_cast<uint64_t>(m_LastSum));
}

uint64_t ProfilerRecorder::GetSampleBlockCount()
{
    SpinLockWord::AutoLock lock(m_LastLock);
    return m_LastCount;
}
