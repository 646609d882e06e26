#pragma once
// Taking the engine down when the player quits: every engine object is
// destroyed in an order that lets objects see their hierarchies and managers
// while they go, then the registries and services of the start-up are
// released in roughly the reverse order. Main thread.

void CleanupEngine();
// The object teardown: scene GameObjects through the checked destruction,
// then notifications to the script behaviours not registered for updates,
// then direct deletion under the object lock, the game managers last but one.
void DestroyAllObjects();
// The graphics part of CleanupEngine; nothing unless the graphics part of
// the start-up ran, whose flag it clears. Always true.
bool CleanupEngineGraphics();
