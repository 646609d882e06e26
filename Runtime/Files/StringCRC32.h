#pragma once
// CRC-32 of text; the managed-string form lives with the scripting binding.
#include <cstdint>

// 0 for a null pointer; else the CRC-32 of the bytes up to the NUL.
uint32_t ComputeStringCRC32(const char* text);
