#pragma once

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Memory/MemoryLabel.h"

#include <cstddef>
#include <cstdint>

class Sprite;

typedef dynamic_array<Vector2f> Polygon2DPath;

// A list of paths under one label. Paths own storage, so the list constructs
// and frees them itself; storage is 8-byte aligned, paths move as bytes.
class Polygon2DPathList
{
public:
    explicit Polygon2DPathList(MemoryLabel label);
    ~Polygon2DPathList();
    Polygon2DPathList(const Polygon2DPathList&) = delete;
    Polygon2DPathList& operator=(const Polygon2DPathList&) = delete;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity; }
    MemoryLabel GetMemoryLabel() const { return m_Label; }
    Polygon2DPath& operator[](size_t index) { return m_Data[index]; }
    const Polygon2DPath& operator[](size_t index) const { return m_Data[index]; }

    // New entries are empty paths under the list's label; entries beyond the
    // count are freed; the storage grows to exactly the count. False (list
    // unchanged) when it cannot grow.
    bool Resize(size_t count);
    // Frees every path and the list's own storage.
    void FreeAll();
    // Empties path i, frees its storage and gives it the list's label again.
    void ResetPath(size_t index);

private:
    Polygon2DPath* m_Data;
    size_t m_Size;
    size_t m_Capacity;
    MemoryLabel m_Label;
};

// How a polygon reaches sprites (a higher layer): the sprite code fills
// these at start-up.
struct Polygon2DSpriteSource
{
    // The sprite's custom physics outline paths (sprite units); may be null.
    const Polygon2DPathList* (*getPhysicsShape)(const Sprite& sprite);
    // The sprite's generated outline paths; a negative extrusion takes the sprite's own.
    void (*generateOutline)(const Sprite& sprite, uint8_t alphaTolerance, uint8_t holes, Polygon2DPathList& paths,
                            int extrusion, float detail);
};
void SetPolygon2DSpriteSource(const Polygon2DSpriteSource* source);

// The 2D shape of the 2D colliders and sprite physics shapes: closed or open
// polylines.
class Polygon2D
{
public:
    explicit Polygon2D(MemoryLabel label = kMemDefault);

    size_t GetPathCount() const { return m_Paths.size(); }
    const Polygon2DPath& GetPath(size_t index) const { return m_Paths[index]; }
    const Polygon2DPathList& GetPaths() const { return m_Paths; }

    void SetPoints(const Vector2f* points, size_t count);
    void SetPathCount(int count);
    void SetPath(int index, const Polygon2DPath& path);
    void CopyFrom(const Polygon2D& other);
    void GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, uint8_t alphaTolerance, uint8_t holes,
                            float detail);
    void GenerateEllipse(int pointCount, const Vector2f& radius, const Vector2f& centre);
    void SetDefaultSquare();
    void ReplaceNonFinitePoints();
    bool FindNearestPoint(const Vector2f& point, int& pathIndex, int& pointIndex, float& distance) const;
    bool FindNearestEdge(const Vector2f& point, int& pathIndex, int& startIndex, int& endIndex, float& distance,
                         bool closed) const;

private:
    void CopyPathsFrom(const Polygon2DPathList& source);

    Polygon2DPathList m_Paths;
};
