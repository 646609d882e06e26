#include "Runtime/Rendering/RealtimeGIProperties.h"

FastPropertyName kGIOneOverOutputBoostProperty;
FastPropertyName kGIMaxOutputValueProperty;
FastPropertyName kGIUseLinearSpaceProperty;

namespace
{
const bool g_RealtimeGIPropertiesRequested = [] {
    FastPropertyName::Init(kGIOneOverOutputBoostProperty, "orvix_OneOverOutputBoost");
    FastPropertyName::Init(kGIMaxOutputValueProperty, "orvix_MaxOutputValue");
    FastPropertyName::Init(kGIUseLinearSpaceProperty, "orvix_UseLinearSpace");
    return true;
}();
} // namespace
