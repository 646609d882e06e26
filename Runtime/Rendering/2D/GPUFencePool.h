#pragma once
// The process-wide pool of GPU fence records. Only its lifetime and the
// per-frame retiring pass exist so far; no fence is handed out yet, so the
// pass has nothing pending to ask the device about.

#include <atomic>
#include <cstdint>

struct NativeGPUFence;

// The record the pool hands out for one fence.
struct GPUFence
{
    NativeGPUFence* deviceFence = nullptr;
    // Changes each time the record is handed out again.
    int32_t version = 0;
    // References held by the pool, command buffers and recorded device
    // commands. Taken relaxed (the taker already holds one); dropped with
    // acq_rel, so the one that drops the last sees every use before it.
    std::atomic<int32_t> references{0};
};

void CreateGPUFencePool();
// Nothing when the pool does not exist.
void DestroyGPUFencePool();
bool IsGPUFencePoolCreated();
// Retires the fences the GPU has passed.
void ProcessGPUFencePool();
