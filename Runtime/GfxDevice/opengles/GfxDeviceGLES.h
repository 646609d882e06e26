#pragma once
// Creation of the OpenGL core and OpenGL ES device.

#include <cstdint>

class GfxDevice;

// Renderer 8, 11 or 17; contextLevel 0 picks the renderer's own level. Null
// when the device cannot be made, which is every time until this player
// builds its OpenGL device.
GfxDevice* CreateGfxDeviceGLES(int32_t renderer, int32_t contextLevel);
