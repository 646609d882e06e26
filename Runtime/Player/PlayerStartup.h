#pragma once
// The moments of start-up and shutdown at which the player sets up and tears
// down the engine core and the file system's folders.
class EngineString;

// Once per process: creates the file system, then runs the registered
// runtime initialisers.
void StartEngineCore();
// Runs the runtime clean-ups, destroys the file system and empties its
// current folder.
void StopEngineCore();

// The executable's own path: an absolute one makes its folder the current
// folder, a relative one is taken against the process's working folder
// (which becomes the current folder). The absolute path is stored as the
// application path.
void SetUpPlayerApplicationPath(const char* executablePath);

// Makes the data folder the current folder, installs its packed player data
// when present and checks for the global game managers; false when they are missing.
bool PlayerInitEngineNoGraphics(const EngineString& dataFolder);
