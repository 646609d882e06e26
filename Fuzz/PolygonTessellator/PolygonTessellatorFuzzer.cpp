// Contours from bytes: a header of winding rule, output kind, polygon size,
// vertex size and coordinate size, then contours as a vertex count byte
// followed by that many points of raw floats.
#include "Runtime/Math/Tessellation/PolygonTessellator.h"
#include "Runtime/Math/Tessellation/TessAllocator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const int rule = data[0] % 6;
    const int kind = data[1] % 3;
    const int polygonSize = 3 + data[2] % 6;
    const int vertexSize = 2 + data[3] % 2;
    const int coordinates = 2 + data[4] % 2;
    size_t offset = 5;

    // The smallest blocks the pools take: a few contours already fill several,
    // so the pools' growth runs, and no input pays for the default blocks.
    TessAllocator allocator = TessDefaultAllocator();
    allocator.edgeItemsPerBlock = 16;
    allocator.vertexItemsPerBlock = 16;
    allocator.faceItemsPerBlock = 16;
    allocator.dictionaryItemsPerBlock = 16;
    allocator.regionItemsPerBlock = 16;
    PolygonTessellator* tess = PolygonTessellator::Create(&allocator);
    if (tess == nullptr)
        return 0;
    std::vector<float> points;
    while (offset < size)
    {
        const size_t count = data[offset++];
        const size_t bytes = count * coordinates * sizeof(float);
        if (size - offset < bytes)
            break;
        points.resize(count * coordinates + 1);
        std::memcpy(points.data(), data + offset, bytes);
        offset += bytes;
        tess->AddContour(coordinates, points.data(), coordinates * sizeof(float), static_cast<int>(count));
    }
    tess->Tessellate(rule, kind, polygonSize, vertexSize, nullptr);

    // Read every output as a caller does, without testing the result.
    const int vertexCount = tess->GetVertexCount();
    const int elementCount = tess->GetElementCount();
    volatile float sink = 0;
    for (int i = 0; i < vertexCount * vertexSize; ++i)
        sink = sink + tess->GetVertices()[i];
    const int perElement =
        kind == kTessBoundaryContours ? 2 : (kind == kTessConnectedPolygons ? 2 * polygonSize : polygonSize);
    for (int i = 0; i < elementCount * perElement; ++i)
    {
        const int32_t e = tess->GetElements()[i];
        if (kind != kTessBoundaryContours && i % perElement < polygonSize && e >= vertexCount)
            __builtin_trap();
    }
    PolygonTessellator::Destroy(tess);
    return 0;
}
