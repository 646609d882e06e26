#include "Runtime/Objects/EngineMessages.h"

#include "Runtime/Objects/TypeRegistry.h"

MessageDescriptor kOnCollisionEnterMessage;
MessageDescriptor kOnCollisionExitMessage;
MessageDescriptor kOnCollisionStayMessage;
MessageDescriptor kOnJointBreakMessage;
MessageDescriptor kOnDidVelocityChangeMessage;
MessageDescriptor kOnLevelWasLoadedMessage;

namespace
{
// Registered before main; they receive their indexes at engine start-up.
const bool g_EngineMessagesCreated = [] {
    const TypeRecord* collision = &GetNonObjectTypeRecord(kNonObjectCollision);
    MessageDescriptor::Init(kOnCollisionEnterMessage, "OnCollisionEnter", 9, collision, nullptr);
    MessageDescriptor::Init(kOnCollisionExitMessage, "OnCollisionExit", 9, collision, nullptr);
    MessageDescriptor::Init(kOnCollisionStayMessage, "OnCollisionStay", 9, collision, nullptr);
    MessageDescriptor::Init(kOnJointBreakMessage, "OnJointBreak", 1, &GetNonObjectTypeRecord(kNonObjectFloat), nullptr);
    MessageDescriptor::Init(kOnDidVelocityChangeMessage, "OnDidVelocityChange", 12,
                            &GetNonObjectTypeRecord(kNonObjectVector3f), nullptr);
    MessageDescriptor::Init(kOnLevelWasLoadedMessage, "OnLevelWasLoaded", 1, &GetNonObjectTypeRecord(kNonObjectInt),
                            nullptr);
    return true;
}();
} // namespace
