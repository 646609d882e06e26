#pragma once
// Whether the render loops can draw shadows and motion vectors on the
// current device.
#include <cstdint>

struct GraphicsCaps;

// A built-in shader entry of the graphics settings: how it is chosen, and
// whether the shader it names runs on the device.
struct BuiltinShaderSetting
{
    int32_t mode = 0;
    bool shaderSupported = false;
};

// Shadow maps and rendering to cubemaps, with render textures at all.
bool DeviceSupportsShadows(const GraphicsCaps& caps);
// The "m_MotionVectors" entry in use with a supported shader, and render-texture
// format 13 supported; null (no graphics settings) is false.
bool SupportsMotionVectors(const GraphicsCaps& caps, const BuiltinShaderSetting* motionVectors);
