#include "Runtime/Rendering/CameraMessages.h"

MessageDescriptor kOnPreCullMessage;
MessageDescriptor kOnPostRenderMessage;
MessageDescriptor kOnPreRenderMessage;

namespace
{
// A disabled camera script hears none of them.
const bool g_CameraMessagesCreated = [] {
    constexpr int32_t kOptions = kMessageToScripts | kMessageSkipWhenDisabled;
    MessageDescriptor::Init(kOnPreCullMessage, "OnPreCull", kOptions, nullptr, nullptr);
    MessageDescriptor::Init(kOnPostRenderMessage, "OnPostRender", kOptions, nullptr, nullptr);
    MessageDescriptor::Init(kOnPreRenderMessage, "OnPreRender", kOptions, nullptr, nullptr);
    return true;
}();
} // namespace
