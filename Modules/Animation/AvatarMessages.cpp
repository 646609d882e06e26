#include "Modules/Animation/AnimationMessages.h"

MessageDescriptor kOnDidModifyAvatarMessage;

namespace
{
const bool g_AvatarMessagesCreated = [] {
    MessageDescriptor::Init(kOnDidModifyAvatarMessage, "OnDidModifyAvatar", 0, nullptr, nullptr);
    return true;
}();
} // namespace
