#include "Runtime/Objects/EngineMessages.h"

MessageDescriptor kOnTriggerEnterMessage;
MessageDescriptor kOnTriggerExitMessage;
MessageDescriptor kOnTriggerStayMessage;
MessageDescriptor kOnCollisionEnterMessage;
MessageDescriptor kOnCollisionExitMessage;
MessageDescriptor kOnCollisionStayMessage;
MessageDescriptor kOnJointBreakMessage;
MessageDescriptor kOnDidVelocityChangeMessage;
MessageDescriptor kOnLevelWasLoadedMessage;

namespace
{
// Registered before main; they receive their indices when the runtime starts.
const bool g_EngineMessagesCreated = [] {
    MessageDescriptor::Init(kOnTriggerEnterMessage, "OnTriggerEnter", 1, "Collider", nullptr);
    MessageDescriptor::Init(kOnTriggerExitMessage, "OnTriggerExit", 1, "Collider", nullptr);
    MessageDescriptor::Init(kOnTriggerStayMessage, "OnTriggerStay", 9, "Collider", nullptr);
    MessageDescriptor::Init(kOnCollisionEnterMessage, "OnCollisionEnter", 9, "Collision", nullptr);
    MessageDescriptor::Init(kOnCollisionExitMessage, "OnCollisionExit", 9, "Collision", nullptr);
    MessageDescriptor::Init(kOnCollisionStayMessage, "OnCollisionStay", 9, "Collision", nullptr);
    MessageDescriptor::Init(kOnJointBreakMessage, "OnJointBreak", 1, "float", nullptr);
    MessageDescriptor::Init(kOnDidVelocityChangeMessage, "OnDidVelocityChange", 12, "Vector3f", nullptr);
    MessageDescriptor::Init(kOnLevelWasLoadedMessage, "OnLevelWasLoaded", 1, "int", nullptr);
    return true;
}();
} // namespace
