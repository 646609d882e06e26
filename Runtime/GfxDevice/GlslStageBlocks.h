#pragma once
// Text routines of the OpenGL program build: cutting one stage's sections out
// of a combined GLSL source, and splitting struct-array member uniform names.

#include <cstdint>

class EngineString;

// Both outputs keep their memory labels. body receives every top-level "#ifdef <name>" block of source, joined;
// remainder (null: not wanted; never source itself) receives source without
// them. An unterminated block stays in the remainder.
EngineString& ExtractDefineBlocks(EngineString& body, const char* name, const EngineString& source,
                                  EngineString* remainder);

// False when name is no struct-array member name (outputs untouched). True
// otherwise, with the three parts set, or error set.
bool ParseStructArrayMemberName(const char* name, EngineString& structName, EngineString& memberName, int32_t& index,
                                EngineString& error);
