#include "Runtime/Rendering/RendererMessages.h"

MessageDescriptor kOnBecameVisibleMessage;
MessageDescriptor kOnBecameInvisibleMessage;

namespace
{
const bool g_RendererMessagesCreated = [] {
    MessageDescriptor::Init(kOnBecameVisibleMessage, "OnBecameVisible", kMessageToScripts, nullptr, nullptr);
    MessageDescriptor::Init(kOnBecameInvisibleMessage, "OnBecameInvisible", kMessageToScripts, nullptr, nullptr);
    return true;
}();
} // namespace
