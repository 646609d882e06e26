#pragma once
// The engine messages of physics and level loading, created by static
// initialisation.

#include "Runtime/Objects/MessageDescriptor.h"

extern MessageDescriptor kOnTriggerEnterMessage;
extern MessageDescriptor kOnTriggerExitMessage;
extern MessageDescriptor kOnTriggerStayMessage;
extern MessageDescriptor kOnCollisionEnterMessage;
extern MessageDescriptor kOnCollisionExitMessage;
extern MessageDescriptor kOnCollisionStayMessage;
extern MessageDescriptor kOnJointBreakMessage;
extern MessageDescriptor kOnDidVelocityChangeMessage;
extern MessageDescriptor kOnLevelWasLoadedMessage;
