#include "Runtime/Rendering/RenderLoops/MotionVectorProperties.h"

FastPropertyName kMotionVectorProperties[7];

namespace
{
const bool g_MotionVectorPropertiesRequested = [] {
    FastPropertyName::Init(kMotionVectorProperties[0], "_HasLastPositionData");
    FastPropertyName::Init(kMotionVectorProperties[1], "_ForceNoMotion");
    FastPropertyName::Init(kMotionVectorProperties[2], "_PreviousM");
    FastPropertyName::Init(kMotionVectorProperties[3], "_PreviousVP");
    FastPropertyName::Init(kMotionVectorProperties[4], "_NonJitteredVP");
    FastPropertyName::Init(kMotionVectorProperties[5], "_MotionVectorDepthBias");
    FastPropertyName::Init(kMotionVectorProperties[6], "_CameraMotionVectorsTexture");
    return true;
}();
} // namespace
