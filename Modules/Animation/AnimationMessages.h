#pragma once
// The messages of animators, animation clips and avatars. The animator's
// root-motion and inverse-kinematics messages are numbered before all others.
#include "Runtime/Objects/MessageDescriptor.h"

extern MessageDescriptor kOnAnimatorMoveMessage;
extern MessageDescriptor kOnAnimatorMoveBuiltinMessage;
extern MessageDescriptor kOnAnimatorIKMessage;
extern MessageDescriptor kOnDidModifyMotionMessage;
extern MessageDescriptor kOnDidDeleteMotionMessage;
extern MessageDescriptor kOnDidModifyAvatarMessage;
