#pragma once
// The per-game folder of the player preferences, the player log and the
// instance lock: the user config folder, then the company and the product
// names of the player settings ("unknown" for both before they are loaded).
#include "Runtime/Core/EngineString.h"

// Missing folders are created ("PlayerPrefs - Creating folder: %s\n" for
// each). Empty without a home folder. Kept once the player settings exist.
EngineString GetPlayerPrefsFolder();

// Forgets every kept user folder, for a process that changes its
// environment on purpose (the tests); the player never does.
void ForgetUserFolders();
