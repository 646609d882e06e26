// The first byte of the input sets the piece size; the rest is the download.
#include <cstddef>
#include <cstdint>

#include "Fuzz/ArchiveFuzzLimits.h"
#include "Runtime/Files/Archive/ArchiveConverter.h"
#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr archive_fuzz::ArchiveLimits kLimits = {16u << 20, 64u << 20, 1u << 20};

class ToMemory : public ArchiveConverterCallbacks
{
public:
    bool OnOpened(ArchiveConverter& converter, ArchiveReader&) override
    {
        return converter.SetTarget(EngineString("mem:/fuzz/out.orvix3d"), kCompressionLZ4, 131072);
    }
    bool OnDirectoryKnown(ArchiveConverter&, ArchiveReader&) override { return true; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (!FileSystemExists())
    {
        CreateFileSystem();
        GetFileSystem()->AcquireMemoryFileSystem();
    }
    // The converter tries to open the archive again after every piece until
    // it can: pieces of at least 16 bytes keep a 4 KB input to a few hundred
    // tries and still cut every header.
    const size_t piece = static_cast<size_t>(data[0]) * 97 + 16;
    ++data;
    --size;
    if (archive_fuzz::CheckArchiveFits(data, size, kLimits) == archive_fuzz::ArchiveFit::kTooLarge)
        return 0;
    ToMemory target;
    {
        ArchiveConverter converter(&target);
        for (size_t at = 0; at < size; at += piece)
            if (converter.AppendData(data + at, size - at < piece ? size - at : piece) < 0)
                break;
        converter.Finish(nullptr);
    }
    FileSystemEntry("mem:/fuzz/out.orvix3d").Delete(false);
    return 0;
}
