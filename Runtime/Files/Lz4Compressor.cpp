#include "Runtime/Files/Lz4Compressor.h"

#include <lz4.h>
#include <new>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr uint32_t kLz4MaxInputSize = 0x7E000000u;
constexpr uint64_t kLargestAcceptedSize = 0x7FFFFFFFu;
} // namespace

int64_t Lz4Compressor::GetMaxCompressedSize(int32_t sourceSize) const
{
    const uint32_t size = static_cast<uint32_t>(sourceSize);
    if (size > kLz4MaxInputSize)
        return 0;
    return static_cast<int64_t>(size) + size / 255 + 16;
}

bool Lz4Compressor::Compress(const void* source, uint64_t sourceSize, void* destination, uint64_t* destinationSize,
                             int32_t setting)
{
    (void)setting;
    if (sourceSize >= kLargestAcceptedSize || *destinationSize >= kLargestAcceptedSize)
        return false;
    // LZ4 writes nothing beyond the capacity and answers 0 when the block does not fit.
    const int written = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                             static_cast<int>(sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = written > 0 ? static_cast<uint64_t>(written) : 0;
    return written > 0;
}

bool Lz4Compressor::CreateStreamState(void** state, int32_t setting)
{
    (void)state;
    (void)setting;
    return false;
}

void Lz4Compressor::DestroyStreamState(void* state)
{
    (void)state;
}

bool Lz4Compressor::CompressStream(void* state, const void* source, uint64_t* sourceSize, void* destination,
                                   uint64_t* destinationSize, bool noMoreInput)
{
    (void)state;
    (void)source;
    (void)sourceSize;
    (void)destination;
    (void)destinationSize;
    (void)noMoreInput;
    return false;
}

Compressor* CreateCompressor(int32_t type, MemoryLabel label)
{
    if (type == kCompressionNone)
        return nullptr;
    if (type == kCompressionLz4)
        return new (label, 16, "", __LINE__) Lz4Compressor();
    const EngineString message =
        PrintfToString("Compressing this format (%d) is not supported on this platform.", type);
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
    return nullptr;
}

void DestroyCompressor(Compressor* compressor, MemoryLabel label)
{
    DeleteLabelled(compressor, label);
}
