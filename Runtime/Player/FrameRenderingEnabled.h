#pragma once
// Header-only: whether the player renders frames in the current pass of the
// player loop; the end-of-frame steps run only while it does.
#include <atomic>

inline std::atomic<bool> g_IsFrameRenderingEnabled{true};

inline bool IsFrameRenderingEnabled()
{
    return g_IsFrameRenderingEnabled.load(std::memory_order_relaxed);
}

inline void SetFrameRenderingEnabled(bool enabled)
{
    g_IsFrameRenderingEnabled.store(enabled, std::memory_order_relaxed);
}
