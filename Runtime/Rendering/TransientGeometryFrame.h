#pragma once
// The frame number of the transient geometry buffers.

#include <cstdint>

// The current counter; advances it by one.
uint32_t NextTransientGeometryFrame();
