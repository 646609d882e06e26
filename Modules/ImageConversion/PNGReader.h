#pragma once
// Reads PNG files from a C stream into 32-bit RGBA (format 4) rows, over
// libpng. A bad or truncated file sets the error flag; nothing is thrown.
#include <cstdint>
#include <cstdio>

struct PNGReaderState;

class PNGReader
{
public:
    // Larger images are refused as damaged: their pixels could not be held.
    static constexpr uint32_t kMaximumDimension = 16384;

    PNGReader();
    ~PNGReader();
    PNGReader(const PNGReader&) = delete;
    PNGReader& operator=(const PNGReader&) = delete;

    // Reads the signature and the header through the reader's callback over
    // the stream. False, with the error flag, when they are not a PNG's.
    bool ReadHeader(FILE* file);
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    // Decodes every row into width x 4 bytes at the given pitch (at least
    // width x 4). False, with the error flag, on damaged data.
    bool DecodeRGBA32(uint8_t* destination, int32_t pitch);
    bool HasError() const { return m_Error; }

private:
    PNGReaderState* m_State = nullptr;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    bool m_HeaderRead = false;
    bool m_Error = false;
};
