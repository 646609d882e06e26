#pragma once
// The abstract graphics device, as far as timer queries go; every device of
// this player answers them like the null device: no queries, no frame timing.
#include <cstdint>

class GfxTimerQuery;

class GfxDevice
{
public:
    virtual ~GfxDevice() = default;

    // Null when the device has no timer queries.
    virtual GfxTimerQuery* CreateTimerQuery() { return nullptr; }
    virtual void DeleteTimerQuery(GfxTimerQuery*) {}
    virtual void BeginTimerQueries() {}
    virtual void EndTimerQueries() {}
};

// The calling thread's device: the one installed for it, else the null device.
GfxDevice& GetGfxDevice();
// Null goes back to the null device.
void SetGfxDeviceForCurrentThread(GfxDevice* device);
