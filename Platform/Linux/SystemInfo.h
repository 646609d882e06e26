#pragma once

#include <cstdint>

// The number of online processors, at least 1.
int32_t GetProcessorCount();
