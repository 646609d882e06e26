#pragma once

#include <cstddef>
#include <cstdint>

// A view of pixels: size, format code, row stride and a data pointer it does
// not own.
class ImageReference
{
public:
    ImageReference() : m_Width(0), m_Height(0), m_Format(0), m_RowBytes(0), m_Image(nullptr) {}
    ImageReference(int width, int height, int rowBytes, int format, uint8_t* data)
        : m_Width(width), m_Height(height), m_Format(format), m_RowBytes(rowBytes), m_Image(data)
    {
    }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetFormat() const { return m_Format; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }

    // A view of the rectangle (clamped to the image): same format and row
    // bytes, data moved to the rectangle's first pixel.
    ImageReference ClipImage(int x, int y, int width, int height) const;
    // Swaps the rows top to bottom; a view without data is left alone.
    void FlipImageY();
    // A normal map packed as x in alpha and y in green becomes x, y and z in
    // red, green and blue, alpha opaque. Reads the data as width x height
    // consecutive RGBA pixels, whatever the format and row bytes say.
    // Defined by the platform layer beside the screen manager.
    void UnpackNormalMap();

    // Copies source into destination, converting the pixel format and scaling
    // to the destination's size: filter mode 0 samples the nearest pixel, any
    // other mode blends the four nearest. A block-compressed source (codes 10
    // to 12) is decoded first; the destination must be uncompressed. False for
    // formats it cannot read or write.
    static bool BlitImageFiltered(const ImageReference& source, ImageReference& destination, int filterMode);

protected:
    int m_Width;
    int m_Height;
    int m_Format;
    int m_RowBytes;
    uint8_t* m_Image;
};

// An image that owns its pixel buffer (under the texture memory label).
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int width, int height, int format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Changes size and format, reallocating when the buffer must grow.
    // False (image empty) when the buffer cannot be had.
    bool Reformat(int width, int height, int format);

private:
    size_t m_Capacity = 0;
};

// Bytes per pixel of an uncompressed format, 0 for others.
int GetBytesPerPixel(int format);
// Bytes per 4 x 4 block of a block format, 0 for others.
int GetBytesPerBlock(int format);

// Bytes of one row of pixels, or of one row of 4 x 4 blocks for a block format.
int GetRowBytesFromWidthAndFormat(int width, int format);

// Decodes a block image (codes 10 to 12; row bytes of the view are one row of
// blocks) into an uncompressed destination of any size: pixels outside the
// destination are dropped, destination pixels outside the source are left.
// False when either format is not one it handles.
bool DecompressBlockImage(const ImageReference& source, ImageReference& destination);

// Byte size of one image: block formats round up to whole 4 x 4 blocks;
// 0 for a width or height that is not positive.
size_t CalculateImageSize(int width, int height, int format);

// Copies ceil(height / 4) rows of ceil(width / 4) blocks from a tightly
// packed block image into a destination whose block rows are
// ceil(destinationWidth / 4) blocks long.
void CopyBlockRows(int format, const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth,
                   int destinationHeight, bool clearRest);

// Writes each 8-byte block as a 16-byte block: 8 bytes with all bits set,
// then the source block.
void ExpandBlocksWithOpaqueAlpha(const uint8_t* source, int width, int height, uint8_t* destination,
                                 int destinationWidth, int destinationHeight);
