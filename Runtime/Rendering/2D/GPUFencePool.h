#pragma once
// The process-wide pool of GPU fence records. Only its lifetime and the
// per-frame retiring pass exist so far; no fence is handed out yet, so the
// pass has nothing pending to ask the device about.

void CreateGPUFencePool();
// Nothing when the pool does not exist.
void DestroyGPUFencePool();
bool IsGPUFencePoolCreated();
// Retires the fences the GPU has passed.
void ProcessGPUFencePool();
