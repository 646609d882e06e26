#pragma once
// The built-in names: one read-only block of 104 NUL-terminated names and a
// final empty name. Serialized type trees store a built-in name as its byte
// offset here, so the bytes and their order are part of the file format.
// CommonStringIndex finds the built-in copy of a text without allocating.
#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"

inline constexpr size_t kBuiltinNameTableSize = 1094;
inline constexpr size_t kBuiltinNameCount = 105; // the final empty name included
inline constexpr size_t kEmptyBuiltinNameOffset = 1093;

extern const char kBuiltinNameTable[kBuiltinNameTableSize];

// Within the block, including pointers into the middle of a name.
inline bool IsInBuiltinNameTable(const char* text)
{
    return text >= kBuiltinNameTable && text < kBuiltinNameTable + kBuiltinNameTableSize;
}

inline const char* GetEmptyBuiltinName()
{
    return kBuiltinNameTable + kEmptyBuiltinNameOffset;
}

struct CommonStringEntry
{
    uint32_t hash;
    const char* name;
};

// Laid out like a dynamic_array of entries; it is trimmed to its size once filled.
struct CommonStringBucket
{
    CommonStringEntry* entries;
    MemoryLabel label;
    uint64_t size;
    uint64_t capacity;
};

inline constexpr int kCommonStringBucketCount = 20;

struct CommonStringIndex
{
    MemoryLabel label;
    CommonStringBucket buckets[kCommonStringBucketCount];
};

uint32_t CommonStringHash(const char* text);

void CreateCommonStringIndex();
void DestroyCommonStringIndex();
CommonStringIndex* GetCommonStringIndex();
// The table's copy of the text, the text itself when it already lies in the
// table, or null.
const char* FindCommonString(const CommonStringIndex* index, const char* text);
