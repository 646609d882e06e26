#pragma once
// Whether an archive's claimed sizes stay within one fuzzing run's memory
// limit. Opening reserves the block info's uncompressed size, decoding a
// block its sizes, and a streamed LZMA block the dictionary its property
// word names: all as prescribed, so inputs that claim more are left out
// before anything is loaded; the header checks still see every input.
#include <cstddef>
#include <cstdint>

#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Runtime/Memory/MemoryManager.h"

namespace archive_fuzz
{
struct ArchiveLimits
{
    // The block info and every block, compressed or not.
    uint64_t largestSection;
    // All blocks' uncompressed bytes together.
    uint64_t largestData;
    uint32_t largestStreamDictionary;
};

enum class ArchiveFit
{
    kUnreadable, // no archive opens from the bytes: nothing large is reserved
    kFits,
    kTooLarge,
};

inline bool HasLargeStreamDictionary(const ArchiveReader& reader, const uint8_t* data, size_t size,
                                     uint32_t largest)
{
    uint64_t at = GetArchiveDataOffset(reader.GetHeader());
    for (const ArchiveBlock& block : reader.GetBlocks())
    {
        const bool streamedLzma = (block.flags & kArchiveBlockStreamed) != 0 && GetArchiveBlockKind(block) == 1;
        if (streamedLzma && at + 5 <= size)
        {
            const uint8_t* p = data + at;
            const uint32_t dictionary =
                uint32_t(p[1]) | uint32_t(p[2]) << 8 | uint32_t(p[3]) << 16 | uint32_t(p[4]) << 24;
            if (dictionary > largest)
                return true;
        }
        at += block.compressedSize;
    }
    return false;
}

// The header alone tells the block info's sizes, before opening reserves them.
inline bool BlockInfoFits(const uint8_t* data, size_t size, const ArchiveLimits& limits)
{
    FileSystemEntry entry;
    if (!MakeMemoryBufferEntry(entry, kMemFile, kFileRead, const_cast<uint8_t*>(data), size, false))
        return false;
    ArchiveReader* probe = new (kMemFile, alignof(ArchiveReader), __FILE__, __LINE__) ArchiveReader(kMemFile);
    const bool large = probe->ReadHeaderOnly(entry, 0) == kArchiveReadOk &&
                       (probe->GetHeader().compressedBlockInfoSize > limits.largestSection ||
                        probe->GetHeader().uncompressedBlockInfoSize > limits.largestSection);
    probe->Release();
    return !large;
}

// For an archive opened from data.
inline bool BlocksFit(const ArchiveReader& reader, const uint8_t* data, size_t size, const ArchiveLimits& limits)
{
    if (reader.GetDataSize() > limits.largestData ||
        HasLargeStreamDictionary(reader, data, size, limits.largestStreamDictionary))
        return false;
    for (const ArchiveBlock& block : reader.GetBlocks())
        if (block.uncompressedSize > limits.largestSection || block.compressedSize > limits.largestSection)
            return false;
    return true;
}

inline ArchiveFit CheckArchiveFits(const uint8_t* data, size_t size, const ArchiveLimits& limits)
{
    if (!BlockInfoFits(data, size, limits))
        return ArchiveFit::kTooLarge;
    FileSystemEntry entry;
    if (!MakeMemoryBufferEntry(entry, kMemFile, kFileRead, const_cast<uint8_t*>(data), size, false))
        return ArchiveFit::kUnreadable;
    ArchiveReader* reader = new (kMemFile, alignof(ArchiveReader), __FILE__, __LINE__) ArchiveReader(kMemFile);
    ArchiveFit fit = ArchiveFit::kUnreadable;
    if (reader->OpenEntry(entry, 0, 1) == kArchiveReadOk)
    {
        fit = BlocksFit(*reader, data, size, limits) ? ArchiveFit::kFits : ArchiveFit::kTooLarge;
        reader->ReleaseFile();
    }
    reader->Release();
    return fit;
}
} // namespace archive_fuzz
