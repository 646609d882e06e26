#pragma once
// The names by which a GL program's source declares its vertex inputs, the
// legacy and the "in_" form of each, with the input they stand for: position
// 0, normal 1, colour 2, texture coordinates 0 to 3 as 3 to 6, tangent 7.
#include <cstdint>

#include "Runtime/Core/EngineString.h"

struct VertexInputName
{
    EngineString name;
    int32_t inputIndex;
};

inline constexpr int kVertexInputNameCount = 18;
extern const VertexInputName kVertexInputNames[kVertexInputNameCount];
