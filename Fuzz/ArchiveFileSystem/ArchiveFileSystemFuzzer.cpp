// Mounts the input as an archive held in memory and walks it through the
// handler: enumeration with and without recursion, then every listed node
// opened, sought and read in pieces.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fuzz/ArchiveFuzzLimits.h"
#include "Runtime/Files/Archive/ArchiveFileSystemBackend.h"
#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/FileEntryInfo.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr archive_fuzz::ArchiveLimits kLimits = {64u << 20, UINT64_MAX, 1u << 20};
constexpr uint64_t kLargestReadPerNode = 1u << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bytes that open no archive mount none either.
    if (archive_fuzz::CheckArchiveFits(data, size, kLimits) != archive_fuzz::ArchiveFit::kFits)
        return 0;
    ArchiveFileSystemBackend handler(kMemFile, "archive:/");
    if (!handler.MountMemoryArchive(data, size, false))
        return 0;
    static std::vector<uint8_t> buffer(65536);
    const bool modes[] = {false, true};
    for (bool recursive : modes)
    {
        FileEntryInfoList list;
        uint64_t context = 0;
        FileSystemEntry root("archive:", &handler);
        handler.Enumerate(root, list, recursive, &context, recursive ? 0x20u : 0u);
        for (uint64_t i = 0; i < list.size(); ++i)
        {
            FileSystemEntry node(handler.GetNodeKey(list[i].path), &handler);
            if (!handler.Open(node, kFileRead, 0))
                continue;
            const uint64_t nodeSize = handler.Size(node);
            handler.Seek(node, static_cast<int64_t>(nodeSize / 2), kFileOriginBegin);
            handler.Seek(node, 0, kFileOriginEnd);
            uint64_t read = 0;
            for (uint64_t at = 0; at < nodeSize && at < kLargestReadPerNode; at += buffer.size())
                if (!handler.ReadAt(node, at, buffer.size(), buffer.data(), &read) || read == 0)
                    break;
            handler.Close(node);
        }
    }
    handler.UnmountMemoryArchive(data);
    return 0;
}
