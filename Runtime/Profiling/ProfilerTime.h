#pragma once
// The engine's time base for short intervals. Header-only: code of every
// layer converts its measured intervals without linking the profiler.
#include <cstdint>
#include <sys/time.h>

// Ticks are microseconds since the epoch.
inline uint64_t GetProfilerTicks()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_usec);
}

inline uint64_t TicksToNanoseconds(uint64_t ticks)
{
    return ticks * 1000u;
}

struct TicksToNanosecondsRatio
{
    uint64_t numerator;
    uint64_t denominator;
};

// Nanoseconds per tick; the data header carries it.
inline TicksToNanosecondsRatio GetTicksToNanosecondsRatio()
{
    return TicksToNanosecondsRatio{1000u, 1u};
}
