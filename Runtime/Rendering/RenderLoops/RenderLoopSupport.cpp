#include "Runtime/Rendering/RenderLoops/RenderLoopSupport.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
constexpr int kMotionVectorsRenderTextureFormat = 13;
}

bool DeviceSupportsShadows(const GraphicsCaps& caps)
{
    return caps.hasShadows != 0 && caps.hasRenderToCubemap != 0 && caps.renderTextureSupport != 0;
}

bool SupportsMotionVectors(const GraphicsCaps& caps, const BuiltinShaderSetting* motionVectors)
{
    return motionVectors != nullptr && motionVectors->mode != 0 && motionVectors->shaderSupported &&
           caps.supportsRenderTextureFormat[kMotionVectorsRenderTextureFormat] != 0;
}
