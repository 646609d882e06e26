#pragma once
// The screen the player opens with: the saved preferences over the player
// settings' defaults, then the command line's overrides; the result is saved.
#include <cstdint>

struct PlayerSettings;
struct PlayerStartupState;

struct PlayerScreenSettings
{
    int32_t width = 0;
    int32_t height = 0;
    bool fullScreen = false;
    int32_t monitor = -1;
};

// Without player settings the defaults are a 1024 by 768 window.
PlayerScreenSettings MergePlayerScreenSettings(const PlayerStartupState& state, const PlayerSettings* settings);
