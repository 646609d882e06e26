#include "Modules/VR/VRProperties.h"

FastPropertyName kVRMainTexProperty;

namespace
{
const bool g_PropertyNamesRequested = [] {
    FastPropertyName::Init(kVRMainTexProperty, "_MainTex");
    return true;
}();
} // namespace
