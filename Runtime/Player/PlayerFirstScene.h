#pragma once
// Loading the game's first scene at start-up: the scene manager prepared,
// the engine's before-first-load callbacks, then the build's first scene
// read from "level0" with its shared assets "sharedassets0.assets".
class AsyncOperation;

// Asynchronously (behind the splash screen) the load's operation, which the
// caller releases; otherwise the call waits for the load and returns null.
// Null as well, after the message, when the build lists no scene or the
// data folder has no "level0".
AsyncOperation* PrepareAndLoadFirstScene(bool asynchronous);
AsyncOperation* LoadFirstScene(bool asynchronous);
