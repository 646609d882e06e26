// Opens the input as an archive held in memory, reads every node in pieces
// and enumerates the directory with each filter.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "Fuzz/ArchiveFuzzLimits.h"
#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/FileEntryInfo.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr archive_fuzz::ArchiveLimits kLimits = {64u << 20, UINT64_MAX, 64u << 20};
constexpr uint64_t kLargestReadPerNode = 4u << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!archive_fuzz::BlockInfoFits(data, size, kLimits))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FileSystemEntry entry;
    if (!MakeMemoryBufferEntry(entry, kMemFile, kFileRead, bytes.data(), bytes.size(), false))
        return 0;
    ArchiveReader* reader = new (kMemFile, 16, "", __LINE__) ArchiveReader(kMemFile);
    // Archives with larger blocks are opened and listed, not read.
    if (reader->OpenEntry(entry, 0, 0) == 0)
    {
        const bool small = archive_fuzz::BlocksFit(*reader, data, size, kLimits);
        static std::vector<uint8_t> buffer(65536);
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
