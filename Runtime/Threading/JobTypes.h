#pragma once

// Plain records shared by the job scheduler and everything that submits work.

#include <cstddef>
#include <cstdint>

struct JobBundle;

typedef void (*JobFunction)(void* userData);
typedef void (*JobForEachFunction)(void* userData, unsigned index);

// {bundle, version}. A null bundle names no work. The version is the value
// the bundle's tag takes when this use completes, so the sync point stays
// valid (and reads as done) after the bundle was recycled.
struct JobSyncPoint
{
    JobBundle* bundle = nullptr;
    std::uint32_t version = 0;

    bool IsEmpty() const { return bundle == nullptr; }
    void Clear()
    {
        bundle = nullptr;
        version = 0;
    }
};

// Submission flags.
enum JobSubmitFlags
{
    kJobSubmitQueued = 0,
    kJobSubmitImmediate = 1 << 0, // entries go straight onto the ready stack
    kJobSubmitNoDefaultDependency = 1 << 1,
};

// Scheduler submit modes.
enum JobSubmitMode
{
    kJobModeQueued = 0,
    kJobModeImmediate = 1,
};

// Scheduler stop modes.
enum JobStopMode
{
    kJobStopRunning = 0,
    kJobStopNow = 1,
    kJobStopWhenIdle = 2,
};

struct JobListItem
{
    JobFunction function;
    void* userData;
};

struct JobRange
{
    JobRange() : start(0), count(0), totalRanges(0) {}
    JobRange(std::size_t rangeStart, std::size_t rangeCount, std::size_t rangeTotal)
        : start(rangeStart), count(rangeCount), totalRanges(rangeTotal)
    {
    }

    std::size_t start;
    std::size_t count;
    std::size_t totalRanges;
};
