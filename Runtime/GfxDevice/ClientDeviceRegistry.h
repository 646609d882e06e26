#pragma once
// The secondary client devices of graphics jobs. A device is handed to a
// job by ExecuteAsync, given back by the worker when it reaches the end of
// the job's stream, and kept for the next job; all are destroyed at
// shut-down, before the main device.

#include <cstddef>

class GfxCommandRecorder;
class GfxDevice;
class GfxDeviceWorker;

class ClientDeviceRegistry
{
public:
    // The last device given back, or a new one bound to the worker and its real device.
    static GfxCommandRecorder* AcquireClientDevice(GfxDeviceWorker* worker);
    // The worker's side: the stream's blocks go back to the pool and the
    // device to the free list. Ignored on the main thread; a device the
    // registry does not hold is reported and left alone.
    static void ReleaseClientDevice(GfxCommandRecorder* device);
    // Lets the worker pass every job stream of the main device first, then
    // destroys every device, free or still in use.
    static void ReleaseAll(GfxDevice* mainDevice);

    static std::size_t GetInUseCount();
    static std::size_t GetFreeCount();
};
