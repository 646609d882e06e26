#pragma once

#include <cstdint>

// The number of online processors, at least 1.
int32_t GetProcessorCount();
// Physical memory in megabytes; 64 when the machine reports less.
int32_t GetSystemMemorySizeMB();
