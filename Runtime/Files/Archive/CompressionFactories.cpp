#include <new>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/Archive/Compressor.h"
#include "Runtime/Files/Archive/Decompressor.h"
#include "Runtime/Files/Archive/LZ4Compressor.h"
#include "Runtime/Files/Archive/LZ4Decompressor.h"
#include "Runtime/Files/Archive/LZMADecompressor.h"
#include "Runtime/Files/FileSystemHandlerHelpers.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
void ReportUnsupported(bool compressing, uint32_t kind)
{
    const EngineString message =
        compressing
            ? PrintfToString("Compressing this format (%d) is not supported on this platform.", static_cast<int>(kind))
            : PrintfToString("Decompressing this format (%d) is not supported on this platform.",
                             static_cast<int>(kind));
    ReportFileError(message);
}
} // namespace

Compressor* CreateCompressor(CompressionKind kind, MemoryLabel label)
{
    if (kind == kCompressionNone)
        return nullptr;
    if (kind == kCompressionLZ4)
        return new (label, 16, "", __LINE__) LZ4Compressor();
    ReportUnsupported(true, kind);
    return nullptr;
}

void DestroyCompressor(Compressor* compressor, MemoryLabel label)
{
    DeleteLabelled(compressor, label);
}

Decompressor* CreateDecompressor(CompressionKind kind, MemoryLabel label)
{
    switch (kind)
    {
    case kCompressionNone:
        return nullptr;
    case kCompressionLZMA:
        return new (label, 16, "", __LINE__) LZMADecompressor();
    case kCompressionLZ4:
    case kCompressionLZ4Alternate:
        return new (label, 16, "", __LINE__) LZ4Decompressor();
    default:
        ReportUnsupported(false, kind);
        return nullptr;
    }
}

void DestroyDecompressor(Decompressor* decompressor, MemoryLabel label)
{
    DeleteLabelled(decompressor, label);
}
