#pragma once
// The standard vector of engine strings, and the resize that leaves it no
// spare capacity (for long-lived lists).
#include <cstdint>
#include <vector>

#include "Runtime/Core/EngineString.h"

using EngineStringVector = std::vector<EngineString>;

// Afterwards size and capacity both equal count.
void ResizeExact(EngineStringVector& strings, uint32_t count);
