#include "Modules/Physics/PhysicsMessages.h"

TypeRecord g_ColliderTypeRecord = ORVIX_UNREGISTERED_TYPE_RECORD;

MessageDescriptor kOnTriggerEnterMessage;
MessageDescriptor kOnTriggerExitMessage;
MessageDescriptor kOnTriggerStayMessage;
MessageDescriptor kForceRecreateColliderMessage;

namespace
{
// Registered before main; they receive their indexes at engine start-up.
const bool g_PhysicsMessagesCreated = [] {
    MessageDescriptor::Init(kOnTriggerEnterMessage, "OnTriggerEnter", 1, &g_ColliderTypeRecord, nullptr);
    MessageDescriptor::Init(kOnTriggerExitMessage, "OnTriggerExit", 1, &g_ColliderTypeRecord, nullptr);
    MessageDescriptor::Init(kOnTriggerStayMessage, "OnTriggerStay", 9, &g_ColliderTypeRecord, nullptr);
    // Engine only: asks a collider to rebuild its shape.
    MessageDescriptor::Init(kForceRecreateColliderMessage, "ForceRecreateCollider", 0, nullptr, nullptr);
    return true;
}();
} // namespace
