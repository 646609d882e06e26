#pragma once
// Header-only: the player loop's clocks and the device layer's frame
// statistics read one clock, from libraries on both sides of the player's.
#include <sys/time.h>

// Seconds of the time of day, microseconds included.
inline double ReadTimeOfDaySeconds()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * 1e-6;
}

// Seconds since the first call, which answers exactly 0. It follows the time
// of day: a change of the system time moves it by as much. Any thread.
inline double ElapsedWallClockSeconds()
{
    const double now = ReadTimeOfDaySeconds();
    // The first call's own reading becomes the origin.
    static const double origin = now;
    return now - origin;
}
