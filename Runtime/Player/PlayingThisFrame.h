#pragma once
// Header-only: whether the player is playing in the current pass of the
// player loop, latched by the loop at the start of each pass; code below the
// player (the profiler's GPU sampling) asks it.
#include <atomic>

inline std::atomic<bool> g_IsPlayingThisFrame{false};

inline bool IsPlayingThisFrame()
{
    return g_IsPlayingThisFrame.load(std::memory_order_relaxed);
}

inline void LatchIsPlayingThisFrame(bool playing)
{
    g_IsPlayingThisFrame.store(playing, std::memory_order_relaxed);
}
