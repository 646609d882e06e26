// Sprite pixels from bytes: width, height (1..64 each), threshold, holes,
// detail, dilation and mode bytes, then one alpha byte per pixel (missing
// pixels are transparent). Runs the whole outline pipeline and triangulates.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Polygons/SpriteOutline.h"
#include "Runtime/Math/Vector2f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7)
        return 0;
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    const uint8_t threshold = data[2];
    const uint8_t holes = data[3] & 1;
    // 255 asks for the automatic detail.
    const float detail = data[4] == 255 ? -1.0f : data[4] / 254.0f;
    const int dilation = data[5] % 5;
    const int mode = data[6] & 1;

    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < static_cast<size_t>(width) * height && 7 + i < size; ++i)
        pixels[i * 4 + 3] = data[7 + i];

    SpriteOutlineBuilder builder;
    GenerateSpriteOutlines(builder, pixels.data(), width, height, threshold, holes, detail, 1.0f, dilation, mode);
    for (size_t i = 0; i < builder.outlines.size(); ++i)
        (void)builder.GetOutline(static_cast<int>(i));

    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    builder.Triangulate(vertices, indices, (data[6] & 2) != 0);
    for (uint16_t index : indices)
    {
        if (index >= vertices.size())
            __builtin_trap();
    }
    return 0;
}
