#pragma once
// Which platform a player runs on, as the scripts and the analytics reports
// name it.
#include <cstdint>

class EngineString;

enum RuntimePlatform : int32_t
{
    kRuntimePlatformMacDesktopEditor = 0,
    kRuntimePlatformMacDesktopPlayer = 1,
    kRuntimePlatformWindowsDesktopPlayer = 2,
    kRuntimePlatformWindowsDesktopEditor = 7,
    kRuntimePlatformAppleMobilePlayer = 8,
    kRuntimePlatformAndroidPlayer = 11,
    kRuntimePlatformLinuxDesktopPlayer = 13,
    kRuntimePlatformLinuxDesktopEditor = 16,
    kRuntimePlatformBrowserPlayer = 17,
    kRuntimePlatformWindowsStorePlayer32 = 18,
    kRuntimePlatformWindowsStorePlayer64 = 19,
    kRuntimePlatformWindowsStorePlayerArm = 20,
    kRuntimePlatformConsolePlayer = 23,
    kRuntimePlatformAppleTVPlayer = 30,
    kRuntimePlatformHandheldConsolePlayer = 31,
    kRuntimePlatformHeadsetPlayer = 32,
};

// 13 on this player.
RuntimePlatform GetRuntimePlatform();
EngineString GetRuntimePlatformName();
// The name of any platform value; "Unknown" for values no platform has.
EngineString RuntimePlatformToName(int32_t platform);
// The desktop players: 1, 2 and 13.
bool IsStandalonePlatform(int32_t platform);
