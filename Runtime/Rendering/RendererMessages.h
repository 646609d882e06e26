#pragma once
// The messages a renderer sends when it enters or leaves every camera's view.
#include "Runtime/Objects/MessageDescriptor.h"

extern MessageDescriptor kOnBecameVisibleMessage;
extern MessageDescriptor kOnBecameInvisibleMessage;
