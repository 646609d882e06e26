#pragma once
// The messages particle systems send about collisions, triggers and stopping.
#include "Runtime/Objects/MessageDescriptor.h"

extern MessageDescriptor kOnParticleCollisionMessage;
extern MessageDescriptor kOnParticleTriggerMessage;
extern MessageDescriptor kOnParticleSystemStoppedMessage;
