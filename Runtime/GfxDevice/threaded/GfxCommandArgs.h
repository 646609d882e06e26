#pragma once
// The arguments of one command of the threaded device's stream, in stream
// order: every scalar field is one value, every block, byte string or data
// field one span. The writer takes them from here and the reader fills them.

#include <cstdint>

struct GfxSpan
{
    const void* data;
    uint64_t size;
};

// What a value means to the stream, for the checks of both sides (a count
// or size beyond its limit is refused) and for tests that make up arguments.
enum class GfxValueRole : uint8_t
{
    Plain,
    // The number of entries of a list that follows.
    Count,
    // The length of a byte string or name (an inline field).
    ByteCount,
    // The length of bulk data, which may be streamed.
    DataSize,
    // Flags of which bit 0 may choose data by pointer.
    Flags,
    // Zero or a pointer that decides whether a field follows.
    Presence,
    // A pointer to a client record whose first field is a 64-bit size.
    SizedRecord,
    // A pointer to a display list, which starts with its patch totals.
    PatchedList,
};

struct GfxCommandArgs
{
    static constexpr uint32_t kMaxValues = 128;
    static constexpr uint32_t kMaxSpans = 80;

    uint32_t valueCount = 0;
    uint32_t spanCount = 0;
    uint64_t values[kMaxValues];
    GfxSpan spans[kMaxSpans];

    void Reset()
    {
        valueCount = 0;
        spanCount = 0;
    }
    bool AddValue(uint64_t value)
    {
        if (valueCount >= kMaxValues)
            return false;
        values[valueCount++] = value;
        return true;
    }
    bool AddSpan(const void* data, uint64_t size)
    {
        if (spanCount >= kMaxSpans)
            return false;
        spans[spanCount++] = GfxSpan{data, size};
        return true;
    }
};

// The leading record of every display list: the totals of its five patch
// tables, which size the value blocks of CallDisplayList.
struct DisplayListPatchTotals
{
    uint32_t floats;
    uint32_t vectors;
    uint32_t matrices;
    uint32_t textures;
    uint32_t buffers;
};
