#include "Runtime/Math/Strips/StripToTriangles.h"

#include "Runtime/Core/DynamicArray.h"

namespace
{
template<typename T> size_t CountTriangles(const T* strip, size_t count)
{
    if (count < 3)
        return 0;
    size_t triangles = 0;
    for (size_t i = 0; i + 2 < count; ++i)
    {
        T a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a != b && a != c && b != c)
            ++triangles;
    }
    return triangles;
}

template<typename In, typename Out> void Unroll(const In* strip, size_t count, Out* out)
{
    if (count < 3)
        return;
    for (size_t i = 0; i + 2 < count; ++i)
    {
        In a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || a == c || b == c)
            continue;
        if ((i & 1) == 0)
        {
            out[0] = a;
            out[1] = b;
        }
        else
        {
            out[0] = b;
            out[1] = a;
        }
        out[2] = c;
        out += 3;
    }
}

template<typename In, typename Out> bool Append(const In* strip, size_t count, dynamic_array<Out>& triangles)
{
    const size_t k = triangles.size();
    const size_t t = CountTriangles(strip, count);
    if (!triangles.ResizeInitialized(k + 3 * t))
        return false;
    Unroll(strip, count, triangles.data() + k);
    return true;
}
} // namespace

size_t CountTrianglesInStrip(const uint16_t* strip, size_t count)
{
    return CountTriangles(strip, count);
}

size_t CountTrianglesInStrip32(const uint32_t* strip, size_t count)
{
    return CountTriangles(strip, count);
}

void StripToTriangles(const uint16_t* strip, size_t count, uint16_t* triangles)
{
    Unroll(strip, count, triangles);
}

void StripToTriangles(const uint16_t* strip, size_t count, uint32_t* triangles)
{
    Unroll(strip, count, triangles);
}

void StripToTriangles(const uint32_t* strip, size_t count, uint32_t* triangles)
{
    Unroll(strip, count, triangles);
}

bool AppendStripTriangles(const uint16_t* strip, size_t count, dynamic_array<uint16_t>& triangles)
{
    return Append(strip, count, triangles);
}

bool AppendStripTriangles(const uint16_t* strip, size_t count, dynamic_array<uint32_t>& triangles)
{
    return Append(strip, count, triangles);
}

bool AppendStripTriangles(const uint32_t* strip, size_t count, dynamic_array<uint32_t>& triangles)
{
    return Append(strip, count, triangles);
}
