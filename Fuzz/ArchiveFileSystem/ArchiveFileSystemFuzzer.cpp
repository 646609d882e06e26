// Mounts the input as an archive held in memory and walks it through the
// handler: enumeration with and without recursion, then every listed node
// opened, sought and read in pieces.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Files/Archive/ArchiveFileSystemBackend.h"
#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/FileEntryInfo.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Larger blocks, compressed or not, are not decoded here, so a run stays
// within the fuzzer's memory limit; streamed LZMA blocks name dictionaries of
// any size.
constexpr uint64_t kLargestDecodedBlock = 64u << 20;
constexpr uint64_t kLargestReadPerNode = 1u << 20;

bool IsSafeToRead(const uint8_t* data, size_t size)
{
    FileSystemEntry entry;
    if (!MakeMemoryBufferEntry(entry, kMemFile, kFileRead, const_cast<uint8_t*>(data), size, false))
        return false;
    ArchiveReader* reader = new (kMemFile, alignof(ArchiveReader), "", __LINE__) ArchiveReader(kMemFile);
    bool safe = reader->OpenEntry(entry, 0, 1) == kArchiveReadOk;
    if (safe)
    {
        for (const ArchiveBlock& block : reader->GetBlocks())
            if (block.uncompressedSize > kLargestDecodedBlock || block.compressedSize > kLargestDecodedBlock ||
                ((block.flags & kArchiveBlockStreamed) != 0 && GetArchiveBlockKind(block) == 1))
                safe = false;
        reader->ReleaseFile();
    }
    reader->Release();
    return safe;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!IsSafeToRead(data, size))
        return 0;
    ArchiveFileSystemBackend handler(kMemFile, "archive:/");
    if (!handler.MountMemoryArchive(data, size, false))
        return 0;
    std::vector<uint8_t> buffer(65536);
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
