#pragma once
// Header-only: the profiler, far below the player, reads the player settings.
// The global-game-managers loader installs the manager; it is null before.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/EngineString.h"

struct PlayerSettings
{
    // Serialized as "graphicsJobs": while set, GPU sampling stays off.
    uint8_t graphicsJobs = 0;
    // Serialized as "graphicsJobMode": 0 native graphics jobs, else legacy ones.
    int32_t graphicsJobMode = 0;
    // The game's company and product texts: the per-user folders are named after them.
    EngineString companyName;
    EngineString productName;
    // The game's version text, answered by the application's version query.
    EngineString bundleVersion;
    // Serialized as "m_ActiveColorSpace": 0 gamma, 1 linear.
    int32_t activeColorSpace = 0;
    // The screen the player opens with when no preference or option says otherwise.
    int32_t defaultScreenWidth = 1024;
    int32_t defaultScreenHeight = 768;
    bool defaultIsFullScreen = false;
    bool defaultIsNativeResolution = false;
    // The game keeps running while its window does not have the input focus.
    bool runInBackground = false;
    // Which input systems the player feeds: the native one for the managed
    // input module, and the legacy input manager unless it is switched off.
    bool enableNativePlatformBackendsForNewInputSystem = false;
    bool disableOldInputManagerSupport = false;

    int GetColorSpace() const { return activeColorSpace; }
};

inline std::atomic<PlayerSettings*> g_PlayerSettingsInstance{nullptr};

inline PlayerSettings* PlayerSettingsInstance()
{
    return g_PlayerSettingsInstance.load(std::memory_order_acquire);
}

inline void SetPlayerSettingsInstance(PlayerSettings* settings)
{
    g_PlayerSettingsInstance.store(settings, std::memory_order_release);
}
