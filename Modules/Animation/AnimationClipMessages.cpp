#include "Modules/Animation/AnimationMessages.h"

MessageDescriptor kOnDidModifyMotionMessage;
MessageDescriptor kOnDidDeleteMotionMessage;

namespace
{
const bool g_AnimationClipMessagesCreated = [] {
    MessageDescriptor::Init(kOnDidModifyMotionMessage, "OnDidModifyMotion", 0, nullptr, nullptr);
    MessageDescriptor::Init(kOnDidDeleteMotionMessage, "OnDidDeleteMotion", 0, nullptr, nullptr);
    return true;
}();
} // namespace
