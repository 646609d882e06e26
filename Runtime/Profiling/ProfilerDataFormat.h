#pragma once
// The bytes the profiler produces: the data header, block framing, record
// types and tagged values. All numbers little-endian, no padding.
#include <cstdint>

inline constexpr uint32_t kProfilerDataMagic = 0x4F334450; // "PD3O"
inline constexpr uint32_t kProfilerDataVersion = 0x20170327;
inline constexpr uint32_t kProfilerDataHeaderSize = 36;

inline constexpr uint32_t kProfilerBlockHeaderMagic = 0xB10C7EAD;
inline constexpr uint32_t kProfilerBlockFooterMagic = 0xB10CF007;
inline constexpr uint32_t kProfilerBlockHeaderSize = 20;
inline constexpr uint32_t kProfilerBlockFooterSize = 8;
inline constexpr uint32_t kProfilerBlockFramingSize = kProfilerBlockHeaderSize + kProfilerBlockFooterSize;

// A sink's own stream.
inline constexpr uint64_t kProfilerSinkThreadId = ~uint64_t(0);

enum ProfilerRecordType : uint16_t
{
    kProfilerRecordState = 0,
    kProfilerRecordSampler = 1,
    kProfilerRecordValueList = 3,
    kProfilerRecordFourArrays = 5,
    kProfilerRecordTwoArrays = 6,
    kProfilerRecordThreeArrays = 7,
    kProfilerRecordThread = 33,
    kProfilerRecordFrame = 34,
    kProfilerRecordSampleBegin = 36,
    kProfilerRecordSampleEnd = 37,
    kProfilerRecordGCAllocation = 52,
    kProfilerRecordCounter = 53,
    kProfilerRecordGPUResult = 55,
};

enum ProfilerValueTag : uint8_t
{
    kProfilerValueInt32 = 2,
    kProfilerValueUInt32 = 3,
    kProfilerValueInt64 = 4,
    kProfilerValueUInt64 = 5,
    kProfilerValueFloat = 6,
    kProfilerValueDouble = 7,
    kProfilerValueString8 = 8,
    kProfilerValueString16 = 9,
    kProfilerValueBlob = 11,
};

// Record sizes, type included.
inline constexpr uint32_t kProfilerStateRecordSize = 18;
inline constexpr uint32_t kProfilerFrameRecordSize = 14;
inline constexpr uint32_t kProfilerSampleRecordSize = 15;
inline constexpr uint32_t kProfilerCounterRecordSize = 6;
inline constexpr uint32_t kProfilerGCAllocationRecordSize = 6;
inline constexpr uint32_t kProfilerGPUResultRecordSize = 11;
inline constexpr uint32_t kProfilerNoGPUResult = 0xFFFFFFFF;

// Fills the 36-byte data header.
void WriteProfilerDataHeader(uint8_t* out, uint64_t mainThreadId);
