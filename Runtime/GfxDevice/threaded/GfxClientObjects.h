#pragma once
// The objects the recording device hands out at once, long before the worker
// has made the real ones: each holds the real object, filled either by a
// direct call or by the worker when it replays the creating command. The
// worker stores `real` while the main thread may read it, so it is atomic.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct ClientRenderSurface : SurfaceRecord
{
    std::atomic<SurfaceRecord*> real;
    int32_t extra;
    // 0 nothing pending, 1 cleared, 2 drawn to, 3 left a binding after either.
    int32_t contentsState;

    SurfaceRecord* Real() const { return real.load(std::memory_order_acquire); }
    void SetReal(SurfaceRecord* surface) { real.store(surface, std::memory_order_release); }
    void CopyCommonFieldsTo(SurfaceRecord& destination) const
    {
        std::memcpy(&destination, static_cast<const SurfaceRecord*>(this), sizeof(SurfaceRecord));
    }
};

// A new record: zeroed, one sample, two dimensions.
void InitClientRenderSurface(ClientRenderSurface& surface, bool isColor);
ClientRenderSurface* AllocateClientRenderSurface(bool isColor);
void FreeClientRenderSurface(ClientRenderSurface* surface);

inline ClientRenderSurface* AsClientSurface(SurfaceRecord* surface)
{
    return static_cast<ClientRenderSurface*>(surface);
}

template<class Description> struct ClientStateRecord
{
    Description desc;
    std::atomic<void*> real;

    void* Real() const { return real.load(std::memory_order_acquire); }
    void SetReal(void* state) { real.store(state, std::memory_order_release); }
};

struct ClientDeviceBuffer : DeviceBuffer
{
    void* stagingMemory = nullptr;
    uint64_t stagingOffset = 0;
    uint64_t stagingSize = 0;
    std::atomic<DeviceBuffer*> real{nullptr};

    DeviceBuffer* Real() const { return real.load(std::memory_order_acquire); }
    void SetReal(DeviceBuffer* buffer) { real.store(buffer, std::memory_order_release); }

    // The stream carries the buffer as its description, whose first field is
    // the size the reader needs before it reaches the data.
    uint64_t StreamRecord() { return reinterpret_cast<uint64_t>(&desc); }
    static ClientDeviceBuffer* FromStreamRecord(uint64_t record);
};

// The handle of a compute program or constant buffer that the client hands
// out: the real handle first, stored by whoever makes it (the worker, or the
// client on the direct path) with release and read with acquire.
struct ClientComputeProgram
{
    std::atomic<ComputeProgramHandle> real{nullptr};

    ComputeProgramHandle Real() const { return real.load(std::memory_order_acquire); }
    void SetReal(ComputeProgramHandle handle) { real.store(handle, std::memory_order_release); }
};

struct ClientConstantBuffer
{
    std::atomic<ConstantBufferHandle> real{nullptr};
    uint32_t size = 0;

    ConstantBufferHandle Real() const { return real.load(std::memory_order_acquire); }
    void SetReal(ConstantBufferHandle handle) { real.store(handle, std::memory_order_release); }
};

inline ClientComputeProgram* AsClientProgram(ComputeProgramHandle handle)
{
    return reinterpret_cast<ClientComputeProgram*>(handle);
}

inline ComputeProgramHandle RealProgramOf(ComputeProgramHandle handle)
{
    return handle != nullptr ? AsClientProgram(handle)->Real() : nullptr;
}

inline ClientConstantBuffer* AsClientConstantBuffer(ConstantBufferHandle handle)
{
    return reinterpret_cast<ClientConstantBuffer*>(handle);
}

inline DeviceBuffer* RealBufferOf(DeviceBuffer* buffer)
{
    return buffer != nullptr ? static_cast<ClientDeviceBuffer*>(buffer)->Real() : nullptr;
}
