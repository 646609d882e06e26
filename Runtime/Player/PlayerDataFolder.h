#pragma once
// The folder of the built game: the executable's name followed by "_Data", beside it.
#include "Runtime/Core/EngineString.h"

// Absolute; computed on first use and kept for the process.
EngineString GetPlayerDataFolder();
