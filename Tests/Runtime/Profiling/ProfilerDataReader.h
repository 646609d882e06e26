#pragma once
// Reads profiler data back: the header, the blocks of every stream in index
// order, and the records in them. Test-side, independent of the writers.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvix::test
{
struct ProfilerDataBlock
{
    uint32_t index;
    uint64_t threadId;
    std::string payload;
    uint32_t footerIndex;
    uint32_t footerMagic;
    size_t offset; // in the file
};

struct ProfilerDataRecord
{
    uint16_t type;
    // Sample records
    uint8_t flag = 0;
    int32_t samplerId = 0;
    uint64_t time = 0;
    // Frame records
    int32_t frameIndex = 0;
    // State records
    uint32_t enabled = 0;
    uint32_t stateFrame = 0;
    // Thread records
    uint64_t threadId = 0;
    uint32_t threadFlag = 0;
    std::string group;
    std::string name; // thread or sampler name
    // Sampler records
    uint16_t samplerFlags = 0;
    uint16_t samplerGroup = 0;
    std::vector<std::pair<uint16_t, std::string>> descriptors;
    // Counter, GC allocation and GPU result records
    uint32_t value = 0;
    uint32_t elapsed = 0;
    uint8_t byte = 0;
    // Tagged values that followed the record
    std::vector<std::pair<uint8_t, std::string>> values;
};

struct ProfilerData
{
    bool headerValid = false;
    uint32_t version = 0;
    uint64_t numerator = 0;
    uint64_t denominator = 0;
    uint64_t mainThreadId = 0;
    bool blocksValid = true;
    std::vector<ProfilerDataBlock> blocks;
    // Per thread id, its records in stream order.
    std::map<uint64_t, std::vector<ProfilerDataRecord>> threads;
    bool recordsValid = true;
};

// Parses a whole data file (or a sink's output).
ProfilerData ReadProfilerData(const std::string& bytes);
// Splits block bytes (no data header) into blocks.
bool SplitProfilerBlocks(const std::string& bytes, size_t offset, std::vector<ProfilerDataBlock>& blocks);
// Parses one stream's joined payload.
bool ParseProfilerRecords(const std::string& stream, std::vector<ProfilerDataRecord>& records);
} // namespace orvix::test
