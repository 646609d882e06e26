// Classifies the input's signature and reads the legacy header, block table
// and directory it selects; a successful read must describe no more nodes
// than the input could hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/Archive/LegacyArchiveFormat.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Runtime/Files/OpenFileAccess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    FileSystemEntry entry;
    if (!MakeMemoryBufferEntry(entry, kMemFile, kFileRead, bytes.data(), bytes.size(), false))
        return 0;
    OpenFileAccess file;
    if (!file.Open(entry, kFileRead, 0))
        return 0;
    ArchiveHeader header;
    dynamic_array<ArchiveBlock> blocks(kMemFile);
    dynamic_array<ArchiveNode> nodes(kMemFile);
    if (ReadArchiveSignature(file, header) != kArchiveReadOk)
        return 0;
    int code = kArchiveReadOk;
    if (header.signature == kLegacyWebSignature)
        code = ReadLegacyWebHeader(file, header, blocks);
    else if (header.signature != kArchiveSignature)
        code = ReadLegacyArchiveHeader(file, header, blocks, nodes);
    if (code == kArchiveReadOk && nodes.size() > size)
        __builtin_trap();
    // The signature check on its own, from the start again.
    if (file.Seek(0, kFileOriginBegin))
        IsArchiveSignature(file);
    return 0;
}
