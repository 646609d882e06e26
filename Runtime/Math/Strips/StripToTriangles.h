#pragma once

#include <cstddef>
#include <cstdint>

template<typename T> class dynamic_array;

// Triangle i of a strip is indices i, i + 1, i + 2; it is degenerate when two
// of them are equal. Odd triangles get their first two indices exchanged so
// that every triangle keeps the strip's winding.
size_t CountTrianglesInStrip(const uint16_t* strip, size_t count);
size_t CountTrianglesInStrip32(const uint32_t* strip, size_t count);

// The output has room for 3 x the triangle count.
void StripToTriangles(const uint16_t* strip, size_t count, uint16_t* triangles);
void StripToTriangles(const uint16_t* strip, size_t count, uint32_t* triangles);
void StripToTriangles(const uint32_t* strip, size_t count, uint32_t* triangles);

// Appends the triangles after the array's existing entries; false (array
// unchanged) when it cannot grow.
bool AppendStripTriangles(const uint16_t* strip, size_t count, dynamic_array<uint16_t>& triangles);
bool AppendStripTriangles(const uint16_t* strip, size_t count, dynamic_array<uint32_t>& triangles);
bool AppendStripTriangles(const uint32_t* strip, size_t count, dynamic_array<uint32_t>& triangles);
