#pragma once
// Frame timing queries of the scripting API. This platform measures nothing:
// capturing does nothing and every query answers zero.

#include <cstdint>

struct FrameTiming;

class FrameTimingManager
{
public:
    virtual ~FrameTimingManager() = default;
    virtual void CaptureFrameTimings() {}
    virtual void ReservedOperation() {}
    virtual float GetVSyncsPerSecond() { return 0.0f; }
    // 0: callers must not divide by it.
    virtual uint64_t GetGpuTimerFrequency() { return 0; }
    virtual uint64_t GetCpuTimerFrequency() { return 0; }

    // Writes nothing; the number of timings written.
    uint32_t GetLatestTimings(uint32_t, FrameTiming*) { return 0; }
};

// Right after the graphics device is made; again does nothing.
void CreateFrameTimingManager();
void DestroyFrameTimingManager();
// Null outside the graphics device's lifetime.
FrameTimingManager* GetFrameTimingManager();
