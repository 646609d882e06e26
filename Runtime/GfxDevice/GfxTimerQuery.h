#pragma once
// A GPU timer query handle. No device of this player creates one; the
// profiler's GPU sampling asks for them and skips its samples without.
#include <cstdint>

class GfxTimerQuery
{
public:
    // The two largest results mean the query produced none.
    static constexpr uint64_t kNoResult = ~uint64_t(0);
    static constexpr uint64_t kNoResultDisjoint = ~uint64_t(0) - 1;

    static bool IsNoResult(uint64_t result) { return result >= kNoResultDisjoint; }

    virtual ~GfxTimerQuery() = default;
    virtual void Issue() = 0;
    // The read mode is the device's own (1 or 3 from the profiler).
    virtual uint64_t GetElapsed(int32_t readMode) = 0;
};
