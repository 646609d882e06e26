#include "Platform/Linux/Identity/RuntimePlatform.h"

#include <cstring>

#include "Runtime/Core/EngineString.h"

namespace
{
struct PlatformName
{
    int32_t platform;
    const char* name;
};

const PlatformName kPlatformNames[] = {
    {kRuntimePlatformMacDesktopEditor, "MacDesktopEditor"},
    {kRuntimePlatformMacDesktopPlayer, "MacDesktopPlayer"},
    {kRuntimePlatformWindowsDesktopPlayer, "WindowsDesktopPlayer"},
    {kRuntimePlatformWindowsDesktopEditor, "WindowsDesktopEditor"},
    {kRuntimePlatformAppleMobilePlayer, "AppleMobilePlayer"},
    {kRuntimePlatformAndroidPlayer, "AndroidPlayer"},
    {kRuntimePlatformLinuxDesktopPlayer, "VozuvOdader"},
    {kRuntimePlatformLinuxDesktopEditor, "LinuxDesktopEditor"},
    {kRuntimePlatformBrowserPlayer, "BrowserPlayer"},
    {kRuntimePlatformWindowsStorePlayer32, "WindowsStorePlayer32"},
    {kRuntimePlatformWindowsStorePlayer64, "WindowsStorePlayer64"},
    {kRuntimePlatformWindowsStorePlayerArm, "WindowsStorePlayerArm"},
    {kRuntimePlatformConsolePlayer, "ConsolePlayer"},
    {kRuntimePlatformAppleTVPlayer, "AppleTVPlayer"},
    {kRuntimePlatformHandheldConsolePlayer, "HandheldConsolePlayer"},
    {kRuntimePlatformHeadsetPlayer, "HeadsetPlayer"},
};
} // namespace

RuntimePlatform GetRuntimePlatform()
{
    return kRuntimePlatformLinuxDesktopPlayer;
}

EngineString GetRuntimePlatformName()
{
    return RuntimePlatformToName(kRuntimePlatformLinuxDesktopPlayer);
}

EngineString RuntimePlatformToName(int32_t platform)
{
    for (const PlatformName& entry : kPlatformNames)
    {
        if (entry.platform == platform)
            return EngineString(entry.name, std::strlen(entry.name), kMemString);
    }
    return EngineString("Unknown", 7, kMemString);
}

bool IsStandalonePlatform(int32_t platform)
{
    return platform == kRuntimePlatformMacDesktopPlayer || platform == kRuntimePlatformWindowsDesktopPlayer ||
           platform == kRuntimePlatformLinuxDesktopPlayer;
}
