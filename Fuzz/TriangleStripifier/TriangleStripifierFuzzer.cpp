// Index lists from bytes: one byte per index (small vertex counts make shared
// and non-manifold edges likely), stripified and unrolled back.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Strips/StripToTriangles.h"
#include "Runtime/Math/Strips/TriangleStripifier.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<int32_t> indices(data, data + size);
    dynamic_array<int32_t> strip(kMemTempAlloc);
    if (!StripifyTriangleList(indices.data(), static_cast<int32_t>(indices.size()), strip))
    {
        if (!strip.empty())
            __builtin_trap();
        return 0;
    }
    std::vector<uint32_t> strip32(strip.begin(), strip.end());
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    AppendStripTriangles(strip32.data(), strip32.size(), triangles);
    // Every real input triangle comes back once.
    size_t real = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        if (indices[i] != indices[i + 1] && indices[i] != indices[i + 2] && indices[i + 1] != indices[i + 2])
            ++real;
    }
    if (triangles.size() / 3 != real)
        __builtin_trap();

    std::vector<uint16_t> strip16(strip.begin(), strip.end());
    dynamic_array<uint16_t> triangles16(kMemTempAlloc);
    AppendStripTriangles(strip16.data(), strip16.size(), triangles16);
    return 0;
}
