#include "Modules/ParticleSystem/ParticleSystemMessages.h"

#include "Runtime/Objects/GameObject.h"

MessageDescriptor kOnParticleCollisionMessage;
MessageDescriptor kOnParticleTriggerMessage;
MessageDescriptor kOnParticleSystemStoppedMessage;

namespace
{
const bool g_ParticleSystemMessagesCreated = [] {
    // The collision's data is the other game object.
    MessageDescriptor::Init(kOnParticleCollisionMessage, "OnParticleCollision", kMessageToScripts,
                            GameObject::GetClassType(), nullptr);
    MessageDescriptor::Init(kOnParticleTriggerMessage, "OnParticleTrigger", kMessageToScripts, nullptr, nullptr);
    MessageDescriptor::Init(kOnParticleSystemStoppedMessage, "OnParticleSystemStopped", kMessageToScripts, nullptr,
                            nullptr);
    return true;
}();
} // namespace
