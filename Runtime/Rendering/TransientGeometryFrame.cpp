#include "Runtime/Rendering/TransientGeometryFrame.h"

#include <atomic>

namespace
{
// Advanced once per frame by the main thread; relaxed is enough for a counter
// that orders nothing else.
std::atomic<uint32_t> gTransientGeometryFrame{0};
} // namespace

uint32_t NextTransientGeometryFrame()
{
    return gTransientGeometryFrame.fetch_add(1, std::memory_order_relaxed);
}
