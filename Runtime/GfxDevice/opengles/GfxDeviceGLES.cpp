#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

GfxDevice* CreateGfxDeviceGLES(int32_t, int32_t)
{
    return nullptr;
}
