#pragma once
// The moments of start-up at which the player sets up the engine core, the
// file system's folders, the persistent store and the global managers.
class EngineString;

// Once per process (until PlayerCleanup): records the calling thread as the
// main thread, sets up its memory, creates the file system, then runs the
// registered runtime initialisers. The command line is stored before.
void PlayerInitialize();

// The running executable's path from the kernel; argument 0 when the kernel
// does not say.
EngineString GetPlayerExecutablePath(const char* argument0);
// The executable's own path, with a symbolic link followed: an absolute one
// makes its folder the current folder, a relative one is taken against the
// process's working folder (which becomes the current folder). The absolute
// path is stored as the application path. False, after "No path found",
// when there is no path or no working folder.
bool SetUpPlayerApplicationPath(const char* executablePath);

// Names the engine's resource files by the paths they have in the data folder.
void RegisterBuiltinResourceRedirects(const EngineString& dataFolder);

// Installs the packed player data when present and checks for the global
// game managers; false, after the message, when they are missing.
bool FindGlobalGameManagers(const EngineString& dataFolder);

// The engine without graphics: the data folder becomes the current folder,
// the persistent store is created with its redirects, the engine's
// initialisation steps run, and the managers needed before graphics are
// loaded through the store. False, after the message, on failure; whatever
// was made is taken down by PlayerCleanupEngine.
bool PlayerInitEngineNoGraphics(const EngineString& dataFolder);

// The graphics start and the global managers: Runtime/Player/PlayerGraphicsStartup.h.
