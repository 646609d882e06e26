#pragma once

// Header-only: the allocators below the threading library sleep between
// their retries with it.

#include <cmath>
#include <ctime>

// The whole seconds (the value rounded down in single precision) and the
// remainder in whole microseconds, as the platform sleep takes them.
inline timespec SleepSecondsToTimespec(double seconds)
{
    const float wholeSeconds = std::floor(static_cast<float>(seconds));
    const long microseconds = static_cast<long>((seconds - wholeSeconds) * 1000000.0);
    timespec duration;
    duration.tv_sec = static_cast<time_t>(wholeSeconds);
    duration.tv_nsec = microseconds * 1000;
    return duration;
}

// 0 makes a zero-length sleep, which yields the processor.
inline void SleepSeconds(double seconds)
{
    const timespec duration = SleepSecondsToTimespec(seconds);
    nanosleep(&duration, nullptr);
}
