#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

GfxDevice::GfxDevice()
{
    // Virtual calls here reach the base operations only, which is what a
    // freshly built state asks of its device.
    m_Stereo.Init(nullptr, this);
}

GfxDevice::~GfxDevice() = default;

void GfxDevice::SetActiveTier(int32_t tier)
{
    GetGraphicsCaps()->activeTier = tier;
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool nativeDepthRange, bool invertY) const
{
    const bool reversedDepth = GetGraphicsCaps()->usesReverseZ;
    if (nativeDepthRange)
    {
        if (reversedDepth)
        {
            for (int column = 0; column < 4; ++column)
                matrix.Get(2, column) = -matrix.Get(2, column);
        }
        return;
    }
    if (invertY)
    {
        for (int column = 0; column < 4; ++column)
            matrix.Get(1, column) = -matrix.Get(1, column);
    }
    // Clip depth from -w..w to 0..w (w..0 when reversed).
    const float scale = reversedDepth ? -0.5f : 0.5f;
    for (int column = 0; column < 4; ++column)
        matrix.Get(2, column) = scale * matrix.Get(2, column) + 0.5f * matrix.Get(3, column);
}
