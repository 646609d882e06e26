#pragma once
// Where the game's native plug-ins lie: the data folder's "Plugins" folder
// and its "x86_64" subfolder. Finding a library by plug-in name, and loading
// every library of that tree once at start-up.
#include "Runtime/Core/EngineString.h"

EngineString GetPluginsFolder();

// The library file of a plug-in name ("a/b" is looked for as a/libb.so and
// a/b.so), or the name unchanged when there is none, which leaves the search
// to the dynamic loader.
EngineString FindPluginLibrary(const EngineString& name);
EngineString FindPluginLibraryIn(const EngineString& pluginsFolder, const EngineString& name);

// Loads every shared library of the tree, in passes, so that libraries that
// need one another load once their dependencies are resident; true when at
// least one loaded. Nothing is ever unloaded.
bool PreloadPlugins();
bool PreloadPluginsFrom(const EngineString& pluginsFolder);
