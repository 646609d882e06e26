#pragma once
// A fixed record of engine statistics and its conversion to and from a
// sequence of 32-bit words. Byte quantities travel in units of 1024 bytes;
// counts and flags travel as they are; per-class object counts travel by
// persistent type ID so that readers with another class numbering agree.
#include <cstddef>
#include <cstdint>

template<typename T> class dynamic_array;

struct ProfilerMemoryStatistics
{
    // All in bytes.
    uint64_t usedTotal;
    uint64_t reservedTotal;
    uint64_t usedEngine;
    uint64_t reservedEngine;
    uint64_t usedManaged;
    uint64_t reservedManaged;
    uint64_t usedGraphics;
    uint64_t reservedGraphics;
    uint64_t usedProfiler;
    uint64_t reservedProfiler;
    uint64_t textureBytes;
    uint64_t meshBytes;
    uint32_t textureCount;
    uint32_t meshCount;
    uint32_t totalObjectCount;
};

struct ProfilerRenderingStatistics
{
    uint32_t drawCalls;
    uint32_t batches;
    uint32_t batchedDrawCalls;
    uint32_t setPassCalls;
    uint32_t triangles;
    uint32_t vertices;
    uint32_t shadowCasters;
    uint64_t renderTextureBytes;
    uint64_t vertexBufferBytes;
    bool gpuTimingAvailable;
};

struct ProfilerScriptStatistics
{
    uint32_t gcAllocationCount;
    uint64_t gcAllocatedBytes;
    bool gcCollected;
};

struct ProfilerStatistics
{
    // Indexed by run-time type index; as many slots as the type table holds.
    static constexpr uint32_t kClassSlotCount = 1024;
    // Terminating zero included.
    static constexpr uint32_t kTextCapacity = 256;
    static constexpr int32_t kClassCountsEnd = -1;

    // A new record is all zeros.
    ProfilerMemoryStatistics memory{};
    ProfilerRenderingStatistics rendering{};
    ProfilerScriptStatistics script{};
    uint32_t objectCountByClass[kClassSlotCount]{};
    char text[kTextCapacity]{};

    // Appends the record's words; byte quantities are rounded down to whole
    // units of 1024 (clamped to the word's range). False when the words cannot
    // be stored.
    bool WriteWords(dynamic_array<uint32_t>& words) const;
    // Replaces the record with the one in the words when they hold a whole,
    // well-formed record; on bad input logs, returns false and leaves the
    // record as it was. On success *wordsRead (when given) is the number of
    // words the record took.
    bool ReadWords(const uint32_t* words, size_t wordCount, size_t* wordsRead = nullptr);
};
