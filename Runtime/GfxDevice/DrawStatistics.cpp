#include "Runtime/GfxDevice/DrawStatistics.h"

#include <cstring>

#include "Runtime/Player/ElapsedWallClock.h"

void ResetDrawStatistics(DrawStatistics& stats)
{
    std::memset(static_cast<void*>(&stats), 0, sizeof(stats));
}

void SetDefaultScreenStatistics(DrawStatistics& stats)
{
    stats.screen.width = 64;
    stats.screen.height = 64;
    for (int32_t& bytes : stats.screen.bytesPerPixel)
        bytes = 4;
    stats.screen.screenBytes = 64 * 64 * 12;
    stats.screen.reserved = 0;
}

void SetScreenStatistics(DrawStatistics& stats, int32_t width, int32_t height, int32_t a, int32_t b, int32_t c)
{
    DrawStatistics::Screen& screen = stats.screen;
    screen.width = width;
    screen.height = height;
    if (a >= 0)
        screen.bytesPerPixel[1] = a;
    if (b >= 0)
        screen.bytesPerPixel[0] = b;
    if (c >= 0)
        screen.bytesPerPixel[2] = c;
    const int64_t perPixel =
        int64_t(screen.bytesPerPixel[0]) + int64_t(screen.bytesPerPixel[1]) + int64_t(screen.bytesPerPixel[2]);
    screen.screenBytes = int64_t(width) * int64_t(height) * perPixel;
}

void BeginStatisticsTiming(DrawStatistics& stats)
{
    stats.timing.running = 1;
    stats.timing.startTime = ElapsedWallClockSeconds();
}

void EndStatisticsTiming(DrawStatistics& stats)
{
    stats.timing.running = 0;
    stats.timing.accumulated += ElapsedWallClockSeconds() - stats.timing.startTime;
}

void CopyDrawStatistics(DrawStatistics& destination, const DrawStatistics& source)
{
    const DrawStatistics::Screen screen = destination.screen;
    destination = source;
    destination.screen = screen;
}

void CopyScreenStatistics(DrawStatistics& destination, const DrawStatistics& source)
{
    destination.screen.screenBytes = source.screen.screenBytes;
    destination.screen.reserved = source.screen.reserved;
    destination.timing.accumulated = source.timing.accumulated;
    destination.timing.running = source.timing.running;
}

void ClearFrameCounters(DrawStatistics& stats)
{
    stats.screen.screenBytes = 0;
    stats.screen.reserved = 0;
    stats.timing.accumulated = 0;
    stats.timing.running = 0;
}
