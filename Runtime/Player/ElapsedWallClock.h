#pragma once
// Header-only: the player loop's clocks and the device layer's frame
// statistics read one clock, from libraries on both sides of the player's.
#include <chrono>

// Wall-clock seconds since the first call, which answers 0. Any thread.
inline double ElapsedWallClockSeconds()
{
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}
