#pragma once
// SDL's start and end for the player: the window, its events and the OpenGL
// contexts all sit on it.

// Timer, video and game controllers. Without a display to reach (no DISPLAY,
// no WAYLAND_DISPLAY and no driver asked for) SDL's "offscreen" video driver
// is used, so that a machine without a display server still has a video
// subsystem (flags 0x2021). True on success; false after the message.
bool InitSDL();
void ShutdownSDL();
bool IsSDLVideoStarted();
