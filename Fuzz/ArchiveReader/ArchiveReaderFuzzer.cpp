// Opens the input as an archive held in memory, reads every node in pieces
// and enumerates the directory with each filter.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/FileEntryInfo.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Blocks that claim more than this, compressed or not, are not decoded here,
// so a run stays within the fuzzer's memory limit; the opening code still
// sees them.
constexpr uint64_t kLargestDecodedBlock = 64u << 20;
constexpr uint64_t kLargestReadPerNode = 4u << 20;
// A streamed LZMA block allocates the dictionary its property word names.
constexpr uint32_t kLargestStreamDictionary = 64u << 20;

bool HasHugeStreamDictionary(const ArchiveReader& reader, const uint8_t* data, size_t size)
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
            if (dictionary > kLargestStreamDictionary)
                return true;
        }
        at += block.compressedSize;
    }
    return false;
}

// Opening reserves the block info's uncompressed size, as prescribed: the
// header alone tells it.
bool HasHugeBlockInfo(std::vector<uint8_t>& bytes)
{
    FileSystemEntry entry;
    if (!MakeMemoryBufferEntry(entry, kMemFile, kFileRead, bytes.data(), bytes.size(), false))
        return true;
    ArchiveReader* probe = new (kMemFile, 16, "", __LINE__) ArchiveReader(kMemFile);
    const bool huge = probe->ReadHeaderOnly(entry, 0) == 0 &&
                      probe->GetHeader().uncompressedBlockInfoSize > kLargestDecodedBlock;
    probe->Release();
    return huge;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    if (HasHugeBlockInfo(bytes))
        return 0;
    FileSystemEntry entry;
    if (!MakeMemoryBufferEntry(entry, kMemFile, kFileRead, bytes.data(), bytes.size(), false))
        return 0;
    ArchiveReader* reader = new (kMemFile, 16, "", __LINE__) ArchiveReader(kMemFile);
    if (reader->OpenEntry(entry, 0, 0) == 0)
    {
        bool small = !HasHugeStreamDictionary(*reader, bytes.data(), bytes.size());
        for (const ArchiveBlock& block : reader->GetBlocks())
            small =
                small && block.uncompressedSize <= kLargestDecodedBlock && block.compressedSize <= kLargestDecodedBlock;
        std::vector<uint8_t> buffer(65536);
        // An "OrvixWeb" directory comes from the first decoded bytes: gather it
        // in small odd pieces so the appending path runs too.
        const uint64_t dataSize = reader->GetDataSize();
        for (uint64_t at = 0; small && !reader->IsDirectoryComplete() && at < dataSize && at < kLargestReadPerNode;)
        {
            const uint64_t piece = at == 0 ? 7 : 4093;
            const uint64_t want = dataSize - at < piece ? dataSize - at : piece;
            uint64_t got = 0;
            if (!reader->Read(at, want, buffer.data(), &got) || got == 0)
                break;
            if (got > want)
                __builtin_trap();
            at += got;
        }
        for (const ArchiveNode& node : reader->GetNodes())
        {
            if (!small)
                break;
            const uint64_t end = static_cast<uint64_t>(node.offset) + static_cast<uint64_t>(node.size);
            for (uint64_t at = static_cast<uint64_t>(node.offset);
                 at < end && at - static_cast<uint64_t>(node.offset) < kLargestReadPerNode; at += buffer.size())
            {
                const uint64_t want = end - at < buffer.size() ? end - at : buffer.size();
                uint64_t got = 0;
                if (reader->Read(at, want, buffer.data(), &got) && got > want)
                    __builtin_trap();
            }
        }
        for (uint32_t filter : {0u, 0x20u, 0x40u, 0x68u})
        {
            FileEntryInfoList list;
            reader->EnumerateNodes(EngineString(), &list, filter);
            if (!reader->GetNodes().empty())
                reader->EnumerateNodes(reader->GetNodes()[0].path, &list, filter);
        }
        reader->FindNode("a");
    }
    reader->Release();
    return 0;
}
