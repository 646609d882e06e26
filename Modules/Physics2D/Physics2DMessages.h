#pragma once
// The 2D collision, trigger and joint messages. They exist from static
// initialisation on; the 2D collider and joint classes fill their records
// when 2D physics registers its classes.
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/TypeRegistry.h"

extern TypeRecord g_Collider2DTypeRecord;
extern TypeRecord g_Joint2DTypeRecord;

extern MessageDescriptor kOnCollisionEnter2DMessage;
extern MessageDescriptor kOnCollisionExit2DMessage;
extern MessageDescriptor kOnCollisionStay2DMessage;
extern MessageDescriptor kOnTriggerEnter2DMessage;
extern MessageDescriptor kOnTriggerExit2DMessage;
extern MessageDescriptor kOnTriggerStay2DMessage;
extern MessageDescriptor kOnJointBreak2DMessage;
