#pragma once
// CRC-32 of a managed string, equal to the CRC-32 of its text.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"

// 0 for a null reference. ASCII strings are hashed unit by unit without a
// conversion; any other string is hashed as UTF-8.
uint32_t ComputeManagedStringCRC32(ManagedStringRef managed);
