#pragma once
// Engine messages of physics and level loading whose parameter types are
// plain values, created by static initialisation.
#include "Runtime/Objects/MessageDescriptor.h"

extern MessageDescriptor kOnCollisionEnterMessage;
extern MessageDescriptor kOnCollisionExitMessage;
extern MessageDescriptor kOnCollisionStayMessage;
extern MessageDescriptor kOnJointBreakMessage;
extern MessageDescriptor kOnDidVelocityChangeMessage;
extern MessageDescriptor kOnLevelWasLoadedMessage;
