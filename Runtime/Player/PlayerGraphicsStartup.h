#pragma once
// The player's graphics start: the graphics options, the engine's graphics
// initialisation with the device it makes, and the device hooks of the
// engine's start-up and shutdown sequences.

// Fills the engine lifecycle's device entries: make the main device with
// the services that follow it, destroy it, ask whether it exists, finish its
// pending jobs.
void InstallGraphicsDeviceHooks();

// With a device to make: the engine's graphics initialisation, then the GPU
// requirements. Then every global manager from "globalgamemanagers" with the
// manager assets of "globalgamemanagers.assets" through their PreloadData;
// reading the managers awakens the scripting manager, which loads the
// assemblies. False, after the message, when any of them fails.
bool PlayerInitEngineGraphics(bool batchMode, bool makeDevice);
