#pragma once
// What the screen manager needs of the player layer above it: the player
// preferences the screen settings are saved in, the current quality level
// and the data folder the window icon lies in. The player's start-up fills
// the entries; empty ones save nothing, give no level and no folder.
#include <cstdint>

#include "Runtime/Core/EngineString.h"

struct QualitySetting;

struct ScreenPlayerCalls
{
    void (*setPreferenceInt)(const char* key, int32_t value) = nullptr;
    const QualitySetting* (*currentQualityLevel)() = nullptr;
    EngineString (*dataFolder)() = nullptr;
};

ScreenPlayerCalls& GetScreenPlayerCalls();
