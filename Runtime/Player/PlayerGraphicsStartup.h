#pragma once
// The player's graphics start: the graphics options, the engine's graphics
// initialisation with the device it makes, and the device hooks of the
// engine's start-up and shutdown sequences.

// Fills the engine lifecycle's device entries: make the main device with
// the services that follow it, destroy it, ask whether it exists, finish its
// pending jobs.
void InstallGraphicsDeviceHooks();

// The engine's graphics initialisation, then the GPU requirements; false
// after the message when either fails.
bool PlayerInitEngineGraphics(bool batchMode);
