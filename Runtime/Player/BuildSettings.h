#pragma once
// Header-only: the scripting layer below the player reads the build settings.
// The global-game-managers loader installs the manager; it is null before.
#include <atomic>

struct BuildSettings
{
    // Serialized as "isDebugBuild": a development build.
    bool isDebugBuild = true;
};

inline std::atomic<BuildSettings*> g_BuildSettingsInstance{nullptr};

inline BuildSettings* BuildSettingsInstance()
{
    return g_BuildSettingsInstance.load(std::memory_order_acquire);
}

inline void SetBuildSettingsInstance(BuildSettings* settings)
{
    g_BuildSettingsInstance.store(settings, std::memory_order_release);
}
