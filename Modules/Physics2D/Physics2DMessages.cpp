#include "Modules/Physics2D/Physics2DMessages.h"

TypeRecord g_Collider2DTypeRecord = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord g_Joint2DTypeRecord = ORVIX_UNREGISTERED_TYPE_RECORD;

MessageDescriptor kOnCollisionEnter2DMessage;
MessageDescriptor kOnCollisionExit2DMessage;
MessageDescriptor kOnCollisionStay2DMessage;
MessageDescriptor kOnTriggerEnter2DMessage;
MessageDescriptor kOnTriggerExit2DMessage;
MessageDescriptor kOnTriggerStay2DMessage;
MessageDescriptor kOnJointBreak2DMessage;

namespace
{
const bool g_Physics2DMessagesCreated = [] {
    // Collisions are numbered first, so the contact interest masks stay small.
    constexpr int32_t kCollisionOptions = kMessageToScripts | kMessageInInterestMask;
    const TypeRecord* collision = &GetNonObjectTypeRecord(kNonObjectCollision2D);
    MessageDescriptor::Init(kOnCollisionEnter2DMessage, "OnCollisionEnter2D", kCollisionOptions, collision, nullptr);
    MessageDescriptor::Init(kOnCollisionExit2DMessage, "OnCollisionExit2D", kCollisionOptions, collision, nullptr);
    MessageDescriptor::Init(kOnCollisionStay2DMessage, "OnCollisionStay2D", kCollisionOptions, collision, nullptr);
    MessageDescriptor::Init(kOnTriggerEnter2DMessage, "OnTriggerEnter2D", kMessageToScripts, &g_Collider2DTypeRecord,
                            nullptr);
    MessageDescriptor::Init(kOnTriggerExit2DMessage, "OnTriggerExit2D", kMessageToScripts, &g_Collider2DTypeRecord,
                            nullptr);
    MessageDescriptor::Init(kOnTriggerStay2DMessage, "OnTriggerStay2D", kMessageToScripts, &g_Collider2DTypeRecord,
                            nullptr);
    MessageDescriptor::Init(kOnJointBreak2DMessage, "OnJointBreak2D", kMessageToScripts, &g_Joint2DTypeRecord,
                            nullptr);
    return true;
}();
} // namespace
