#pragma once
// The device objects made from render-state descriptions: each keeps the
// description it stands for; API devices add what they apply.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct DeviceBlendState
{
    GfxBlendState source;
};

struct DeviceDepthState
{
    GfxDepthState source;
};

struct DeviceStencilState
{
    GfxStencilState source;
};

struct DeviceRasterState
{
    GfxRasterState source;
};
