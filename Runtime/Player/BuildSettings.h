#pragma once
// The libraries below the player include the build settings by this path.
#include "Runtime/Player/Settings/BuildSettings.h"
