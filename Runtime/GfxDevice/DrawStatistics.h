#pragma once
// The per-device frame statistics: what the draw code counts while the
// statistics are active, the screen block and the timing block.

#include <cstdint>

struct DrawStatistics
{
    // Counted by the engine's draw code while timing.running is set.
    int32_t drawCalls;
    int32_t batches;
    int32_t triangles;
    int32_t vertices;
    int32_t indices;
    int32_t dynamicBatches;
    int32_t dynamicBatchedMeshes;
    int64_t dynamicBatchedPrimitives;
    int64_t dynamicBatchedVertices;
    int64_t dynamicBatchingMicroseconds;
    int32_t setPassCalls;

    struct Screen
    {
        int32_t width;
        int32_t height;
        int32_t bytesPerPixel[3];
        int64_t screenBytes;
        int64_t reserved;
    } screen;

    struct Timing
    {
        uint8_t running;
        double startTime;
        double accumulated;
    } timing;

    uint8_t tail[64];
};

// Everything to 0, the screen block included.
void ResetDrawStatistics(DrawStatistics& stats);
// 64 by 64 pixels at 4, 4 and 4 bytes.
void SetDefaultScreenStatistics(DrawStatistics& stats);
// A byte count below 0 keeps the stored one; a is the second count, b the first.
void SetScreenStatistics(DrawStatistics& stats, int32_t width, int32_t height, int32_t a, int32_t b, int32_t c);
void BeginStatisticsTiming(DrawStatistics& stats);
void EndStatisticsTiming(DrawStatistics& stats);
// The counters and the timing block.
void CopyDrawStatistics(DrawStatistics& destination, const DrawStatistics& source);
// The screen memory, the further value, the accumulated time and the running flag.
void CopyScreenStatistics(DrawStatistics& destination, const DrawStatistics& source);
void ClearFrameCounters(DrawStatistics& stats);
