#pragma once
// The messages a camera sends to the components of its game object around
// culling and rendering.
#include "Runtime/Objects/MessageDescriptor.h"

extern MessageDescriptor kOnPreCullMessage;
extern MessageDescriptor kOnPostRenderMessage;
extern MessageDescriptor kOnPreRenderMessage;
