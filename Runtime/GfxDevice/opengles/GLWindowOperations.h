#pragma once
// What the window layer asks of the OpenGL device around presentation:
// finishing work, clearing the window's framebuffer, the framebuffer blit of
// the downscaled viewport, binding the window's framebuffer, and the
// bookkeeping after a swap. The functions are loaded through the window
// layer on first use; without a current context they do nothing.
#include <cstdint>

// glFinish.
void FinishGLWork();
// Colour, depth and stencil to (r, g, b, a), 1 and 0.
void ClearGLFramebuffer(float r, float g, float b, float a);
// The rectangle (0, 0)-(sourceWidth, sourceHeight) of the current read
// framebuffer onto (0, 0)-(destinationWidth, destinationHeight) of the
// window's framebuffer, filtered linearly.
void BlitGLFramebufferToWindow(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                               int32_t destinationHeight);
// Framebuffer 0 as the read and the draw framebuffer.
void BindGLWindowFramebuffer();
// Counts presented frames.
void NoteGLSwap();
uint64_t GetGLSwapCount();
