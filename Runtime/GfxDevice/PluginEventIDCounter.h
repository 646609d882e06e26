#pragma once
// Hands out ranges of event identifiers for plug-in render events; ranges
// may be reserved from any thread.
#include <atomic>
#include <cstdint>

class PluginEventIDCounter
{
public:
    static constexpr int32_t kFirstValue = 9;

    // The counter after adding the count: the last identifier of the range.
    int32_t Reserve(int32_t count) { return m_Value.fetch_add(count, std::memory_order_relaxed) + count; }

private:
    std::atomic<int32_t> m_Value{kFirstValue};
};
