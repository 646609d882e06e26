#pragma once
// The main loop's drain of the window system's events into the player's
// state: a window close, SDL's quit event or a termination signal becomes
// the quit request; the focus drives the pause state.

void ProcessPlayerWindowEvents();

// The event pump's reach into the player: the pause state, the quit request
// and the focus change. Installed with the player's hooks.
void InstallPlayerWindowEventCalls();

// Focus lost pauses the game (with notification) unless it runs in the
// background, and forbids the cursor lock; focus gained resumes it.
void OnPlayerWindowFocusChanged(bool focused);
