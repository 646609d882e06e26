#include "Runtime/Player/PlayerScreenSettings.h"

#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/PlayerStartupOptions.h"

namespace
{
constexpr char kFullScreenKey[] = "Screenmanager Is Fullscreen mode";
constexpr char kWidthKey[] = "Screenmanager Resolution Width";
constexpr char kHeightKey[] = "Screenmanager Resolution Height";
constexpr char kMonitorKey[] = "OrvixSelectMonitor";
} // namespace

PlayerScreenSettings MergePlayerScreenSettings(const PlayerStartupState& state, const PlayerSettings* settings)
{
    // Without player settings the player opens a 1024 x 768 window.
    const bool defaultFullScreen = settings != nullptr && settings->defaultIsFullScreen;
    const bool defaultNative = settings != nullptr && settings->defaultIsNativeResolution;
    const int32_t defaultWidth = settings != nullptr ? settings->defaultScreenWidth : 1024;
    const int32_t defaultHeight = settings != nullptr ? settings->defaultScreenHeight : 768;
    PlayerScreenSettings screen;
    screen.fullScreen = PlayerPrefsStore::GetInt(kFullScreenKey, defaultFullScreen ? 1 : 0) != 0;
    const bool nativeResolution = screen.fullScreen && defaultNative;
    screen.width = PlayerPrefsStore::GetInt(kWidthKey, defaultWidth);
    screen.height = PlayerPrefsStore::GetInt(kHeightKey, defaultHeight);
    screen.monitor = PlayerPrefsStore::GetInt(kMonitorKey, -1);

    if (state.fullScreenOverride >= 0)
        screen.fullScreen = state.fullScreenOverride != 0;
    if (state.widthOverride > 0)
        screen.width = state.widthOverride;
    if (state.heightOverride > 0)
        screen.height = state.heightOverride;
    if (state.monitorOverride >= 0)
        screen.monitor = state.monitorOverride;

    const bool savedSize = PlayerPrefsStore::HasKey(kWidthKey) && PlayerPrefsStore::HasKey(kHeightKey);
    if (nativeResolution && !savedSize && state.widthOverride < 0 && state.heightOverride < 0)
    {
        screen.fullScreen = true;
        screen.width = -1;
        screen.height = -1;
    }
    PlayerPrefsStore::SetInt(kWidthKey, screen.width);
    PlayerPrefsStore::SetInt(kHeightKey, screen.height);
    PlayerPrefsStore::SetInt(kFullScreenKey, screen.fullScreen ? 1 : 0);
    PlayerPrefsStore::SetInt(kMonitorKey, screen.monitor);
    return screen;
}
