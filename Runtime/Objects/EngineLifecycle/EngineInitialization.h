#pragma once
// The two routines with which the player brings the engine up: the part
// without graphics, run before the global game managers are read, and the
// graphics part, run where the graphics device is created. Main thread,
// before the player loop runs.
#include <cstdint>

// Always true.
bool InitializeEngine();
// False when the graphics device cannot be made; true at once when the
// graphics part has run already (until the shutdown's graphics part).
bool InitializeEngineGraphics(bool batchMode);

// Whether the graphics part ran and was not yet taken down.
bool IsEngineGraphicsInitialized();
// Set by the graphics start, cleared by the graphics shutdown only.
void SetEngineGraphicsInitialized(bool initialized);

// Callback of an engine event list: empties the scene renderer set.
void ClearSceneRenderers();
// Callback run before the first scene loads: resolves and prepares every
// always-included shader of the graphics settings.
void LoadAlwaysIncludedShaders();
// True when script behaviour a runs before b; equal orders give false.
// Objects the map does not hold are loaded; one that resolves to nothing
// has order 0.
bool CompareScriptExecutionOrder(int32_t a, int32_t b);
