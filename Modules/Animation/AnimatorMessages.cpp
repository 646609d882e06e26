#include "Modules/Animation/AnimationMessages.h"

#include "Runtime/Objects/TypeRegistry.h"

MessageDescriptor kOnAnimatorMoveMessage;
MessageDescriptor kOnAnimatorMoveBuiltinMessage;
MessageDescriptor kOnAnimatorIKMessage;

namespace
{
const bool g_AnimatorMessagesCreated = [] {
    constexpr int32_t kEarlyScriptOptions = kMessageToScripts | kMessageSkipWhenDisabled | kMessageInInterestMask;
    MessageDescriptor::Init(kOnAnimatorMoveMessage, "OnAnimatorMove", kEarlyScriptOptions, nullptr, nullptr);
    // The engine's own root motion, for the physics bodies; scripts never see it.
    MessageDescriptor::Init(kOnAnimatorMoveBuiltinMessage, "OnAnimatorMoveBuiltin", 0,
                            &GetNonObjectTypeRecord(kNonObjectRootMotionData), nullptr);
    MessageDescriptor::Init(kOnAnimatorIKMessage, "OnAnimatorIK", kEarlyScriptOptions,
                            &GetNonObjectTypeRecord(kNonObjectInt), nullptr);
    return true;
}();
} // namespace
