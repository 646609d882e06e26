// The whole input is a file. Whatever it holds, the reader stays inside it,
// refuses images larger than it allows, and decodes only into the rows it is
// given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Modules/ImageConversion/PNGReader.h"
#include "Runtime/Core/DynamicArray.h"

namespace
{
// Rows for images up to this many pixels are made; larger ones stop at the header.
constexpr uint64_t kMostDecodedPixels = 1u << 22;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    dynamic_array<uint8_t> input(kMemTempAlloc);
    if (!input.resize_uninitialized(size))
        return 0;
    std::memcpy(input.data(), data, size);
    FILE* stream = fmemopen(input.data(), size, "rb");
    if (stream == nullptr)
        return 0;
    PNGReader reader;
    if (reader.ReadHeader(stream))
    {
        if (reader.GetWidth() > PNGReader::kMaximumDimension || reader.GetHeight() > PNGReader::kMaximumDimension)
            std::abort();
        const uint64_t pixels = uint64_t(reader.GetWidth()) * reader.GetHeight();
        dynamic_array<uint8_t> rows(kMemTempAlloc);
        if (pixels <= kMostDecodedPixels && rows.resize_uninitialized(pixels * 4))
            reader.DecodeRGBA32(rows.data(), static_cast<int32_t>(reader.GetWidth() * 4));
    }
    std::fclose(stream);
    return 0;
}
