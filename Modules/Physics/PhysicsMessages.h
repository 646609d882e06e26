#pragma once
// The trigger messages, whose parameter is a collider. They exist from static
// initialisation on; the collider class fills its record when physics
// registers its classes.
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/TypeRegistry.h"

extern TypeRecord g_ColliderTypeRecord;

extern MessageDescriptor kOnTriggerEnterMessage;
extern MessageDescriptor kOnTriggerExitMessage;
extern MessageDescriptor kOnTriggerStayMessage;
extern MessageDescriptor kForceRecreateColliderMessage;
