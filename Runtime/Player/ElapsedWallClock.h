#pragma once
// Header-only: the device layer times its frame statistics with it.
#include <chrono>

// Wall-clock seconds since the first call, which answers 0. Any thread.
inline double ElapsedWallClockSeconds()
{
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}
