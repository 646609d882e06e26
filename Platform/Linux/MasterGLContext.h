#pragma once
// The process's master OpenGL context, made for the player's window once the
// window exists; the OpenGL device takes it over.

#include <cstdint>

struct SDL_Window;

// Context levels: 1 "OpenGL ES 2.0", 2 "OpenGL ES 3.0", 3 "OpenGL ES 3.1",
// 4 "OpenGL ES 3.1 AEP", 5 OpenGL 3.2, 6 3.3, 7 4.0, 8 4.1, 9 4.2, 10 4.3,
// 11 4.4, 12 4.5 (core profile from 5 on).
// False when the window library cannot make a context of the level; the
// master context is then left as it was.
bool CreateMasterGLContext(int32_t level, SDL_Window* window);
bool HasMasterGLContext();
// The level the window library reports for the master context; 0 without one.
int32_t GetMasterGLContextLevel();
void DestroyMasterGLContext();

// The OpenGL core profile that the window's contexts ask for: levels 5 to 12
// give 3.2 to 4.5, any other level 4.5.
void SetGLContextVersion(int32_t level);
// Makes the master context current on the window ("GLContext: failed to
// activate %p\n"); false without one.
bool ActivateMasterGLContext(SDL_Window* window);
// The swap interval of the current context: the count, bounded by the
// device's largest.
void SetGLContextVSync(int32_t count, int32_t deviceMaximum);
