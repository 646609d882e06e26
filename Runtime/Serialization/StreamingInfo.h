#pragma once
// Where a large block of an asset's data lies outside the serialized object:
// a byte range of a resource file, named by its path.
#include <cstdint>

#include "Runtime/Core/EngineString.h"

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    EngineString path;

    static const char* GetTypeString() { return "StreamingInfo"; }
};
