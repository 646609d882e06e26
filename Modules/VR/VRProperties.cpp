#include "Modules/VR/VRProperties.h"

FastPropertyName kVRMainTexProperty;

namespace
{
const bool g_VRPropertiesRequested = [] {
    FastPropertyName::Init(kVRMainTexProperty, "_MainTex");
    return true;
}();
} // namespace
