#pragma once
// What the program entry reads from the command line before it finds the
// data folder, and the process-wide values only the entry reads and writes.
#include <cstdint>

class EngineString;

struct PlayerStartupState
{
    // "batchmode", or implied by "nographics".
    bool batchMode = false;
    // No window and the null graphics device.
    bool noGraphics = false;
    // "single-instance" on the command line or in the boot configuration.
    bool singleInstance = false;
    bool noLog = false;
    // A borderless window.
    bool popupWindow = false;
    // -1: not given.
    int32_t fullScreenOverride = -1;
    int32_t widthOverride = -1;
    int32_t heightOverride = -1;
    int32_t qualityOverride = -1;
    // Zero-based.
    int32_t monitorOverride = -1;
    // The renderer the graphics options force: -1 none, 4 the null device.
    int32_t forcedRenderer = -1;
    // Set once a quit request has been seen: it ends the main loop.
    bool quitLatch = false;
    bool splashActive = false;
};

inline constexpr int32_t kNullRenderer = 4;

// The "screen-quality" text: a level name in any case, or a level number;
// -1 for a negative number. Text that is neither reads as 0.
int32_t ParseScreenQualityOption(const EngineString& text);

// The command line's options, one reader per start-up step, in step order.
// "batchmode", as the command-line store saw it.
void ReadBatchModeOption(PlayerStartupState& state);
// "screen-fullscreen" (stored at once as the preference "Screenmanager Is
// Fullscreen mode"), "screen-width", "screen-height", "screen-quality" and
// "monitor".
void ReadScreenOptions(PlayerStartupState& state);
// "nographics": no window, and batch mode.
void ReadNoGraphicsOption(PlayerStartupState& state);
void ReadSingleInstanceOption(PlayerStartupState& state);
void ReadNoLogOption(PlayerStartupState& state);
// "popupwindow"; "force-wayland" sets SDL_VIDEODRIVER.
void ReadWindowOptions(PlayerStartupState& state);

// "automation-web" and its value: stored as the string preference
// "automation.fake-web-address".
void ReadAutomationOptions();
