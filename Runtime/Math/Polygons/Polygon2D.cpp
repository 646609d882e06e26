#include "Runtime/Math/Polygons/Polygon2D.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{
const Polygon2DSpriteSource* gSpriteSource = nullptr;

bool CopyPoints(Polygon2DPath& to, const Vector2f* points, size_t count)
{
    if (!to.resize_uninitialized(count, true))
        return false;
    if (count != 0)
        std::memcpy(to.data(), points, count * sizeof(Vector2f));
    return true;
}

bool IsFiniteComponent(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return (bits & 0x7F800000u) != 0x7F800000u;
}
} // namespace

void SetPolygon2DSpriteSource(const Polygon2DSpriteSource* source)
{
    gSpriteSource = source;
}

// ---------------------------------------------------------------------------
// Polygon2DPathList

Polygon2DPathList::Polygon2DPathList(MemoryLabel label) : m_Data(nullptr), m_Size(0), m_Capacity(0), m_Label(label) {}

Polygon2DPathList::~Polygon2DPathList()
{
    FreeAll();
}

void Polygon2DPathList::FreeAll()
{
    for (size_t i = 0; i < m_Size; ++i)
        m_Data[i].~Polygon2DPath();
    if (m_Data != nullptr)
        FreeMemory(m_Data, m_Label);
    m_Data = nullptr;
    m_Size = 0;
    m_Capacity = 0;
}

bool Polygon2DPathList::Resize(size_t count)
{
    if (count > m_Capacity)
    {
        if (count > SIZE_MAX / sizeof(Polygon2DPath))
            return false;
        Polygon2DPath* grown = static_cast<Polygon2DPath*>(
            AllocateMemory(count * sizeof(Polygon2DPath), 8, m_Label, kAllocateMayFail, __FILE__, __LINE__));
        if (grown == nullptr)
            return false;
        // Paths hold no pointer into themselves: they move as bytes.
        if (m_Size != 0)
            std::memcpy(static_cast<void*>(grown), static_cast<const void*>(m_Data), m_Size * sizeof(Polygon2DPath));
        if (m_Data != nullptr)
            FreeMemory(m_Data, m_Label);
        m_Data = grown;
        m_Capacity = count;
    }
    for (size_t i = count; i < m_Size; ++i)
        m_Data[i].~Polygon2DPath();
    for (size_t i = m_Size; i < count; ++i)
        ::new (static_cast<void*>(&m_Data[i])) Polygon2DPath(m_Label);
    m_Size = count;
    return true;
}

void Polygon2DPathList::ResetPath(size_t index)
{
    m_Data[index].~Polygon2DPath();
    ::new (static_cast<void*>(&m_Data[index])) Polygon2DPath(m_Label);
}

// ---------------------------------------------------------------------------
// Polygon2D

Polygon2D::Polygon2D(MemoryLabel label) : m_Paths(label) {}

void Polygon2D::SetPoints(const Vector2f* points, size_t count)
{
    if (!m_Paths.Resize(1))
        return;
    m_Paths.ResetPath(0);
    CopyPoints(m_Paths[0], points, count);
}

void Polygon2D::SetPathCount(int count)
{
    m_Paths.Resize(count > 0 ? static_cast<size_t>(count) : 0);
}

void Polygon2D::SetPath(int index, const Polygon2DPath& path)
{
    if (index == 0 && m_Paths.empty())
    {
        // The first path can always be set.
        if (!m_Paths.Resize(1))
            return;
    }
    else if (index < 0 || static_cast<size_t>(index) >= m_Paths.size())
    {
        LogMessage("Failed setting path. Index is out of bounds.", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return;
    }
    if (&m_Paths[index] == &path)
        return;
    m_Paths.ResetPath(index);
    CopyPoints(m_Paths[index], path.data(), path.size());
}

void Polygon2D::CopyPathsFrom(const Polygon2DPathList& source)
{
    if (!m_Paths.Resize(source.size()))
        return;
    for (size_t i = 0; i < source.size(); ++i)
    {
        m_Paths.ResetPath(i);
        CopyPoints(m_Paths[i], source[i].data(), source[i].size());
    }
}

void Polygon2D::CopyFrom(const Polygon2D& other)
{
    if (&other == this)
        return;
    if (other.m_Paths.empty())
    {
        m_Paths.FreeAll();
        return;
    }
    CopyPathsFrom(other.m_Paths);
}

void Polygon2D::GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, uint8_t alphaTolerance, uint8_t holes,
                                   float detail)
{
    m_Paths.FreeAll();
    if (gSpriteSource == nullptr)
        return;
    const Polygon2DPathList* shape =
        gSpriteSource->getPhysicsShape != nullptr ? gSpriteSource->getPhysicsShape(sprite) : nullptr;
    if (shape != nullptr && !shape->empty())
    {
        CopyPathsFrom(*shape);
    }
    else if (gSpriteSource->generateOutline != nullptr)
    {
        Polygon2DPathList generated(m_Paths.GetMemoryLabel());
        gSpriteSource->generateOutline(sprite, alphaTolerance, holes, generated, 0, detail);
        CopyPathsFrom(generated);
    }
    if (offset.x != 0 || offset.y != 0)
    {
        for (size_t p = 0; p < m_Paths.size(); ++p)
        {
            for (Vector2f& v : m_Paths[p])
                v += offset;
        }
    }
}

void Polygon2D::GenerateEllipse(int pointCount, const Vector2f& radius, const Vector2f& centre)
{
    m_Paths.FreeAll();
    if (!m_Paths.Resize(1))
        return;
    const size_t count = pointCount > 0 ? static_cast<size_t>(pointCount) : 0;
    Polygon2DPath& path = m_Paths[0];
    if (!path.resize_uninitialized(count, true))
        return;
    const float step = 6.2831855f / static_cast<float>(pointCount);
    float angle = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // A running sum, so the points match the engine's regular polygons.
        path[i] = Vector2f(centre.x - std::sin(angle) * radius.x, centre.y + std::cos(angle) * radius.y);
        angle += step;
    }
}

void Polygon2D::SetDefaultSquare()
{
    if (!m_Paths.Resize(1))
        return;
    m_Paths.ResetPath(0);
    Polygon2DPath& path = m_Paths[0];
    if (!path.reserve(4))
        return;
    path.push_back(Vector2f(-1, -1));
    path.push_back(Vector2f(1, -1));
    path.push_back(Vector2f(1, 1));
    path.push_back(Vector2f(-1, 1));
}

void Polygon2D::ReplaceNonFinitePoints()
{
    for (size_t p = 0; p < m_Paths.size(); ++p)
    {
        for (Vector2f& v : m_Paths[p])
        {
            if (!IsFiniteComponent(v.x) || !IsFiniteComponent(v.y))
                v = Vector2f(0, 0);
        }
    }
}

bool Polygon2D::FindNearestPoint(const Vector2f& point, int& pathIndex, int& pointIndex, float& distance) const
{
    float best = 3.4028235e38f;
    bool found = false;
    for (size_t p = 0; p < m_Paths.size(); ++p)
    {
        const Polygon2DPath& path = m_Paths[p];
        for (size_t i = 0; i < path.size(); ++i)
        {
            const float d = SqrMagnitude(path[i] - point);
            if (d < best)
            {
                best = d;
                pathIndex = static_cast<int>(p);
                pointIndex = static_cast<int>(i);
                distance = std::sqrt(d);
                found = true;
            }
        }
    }
    return found;
}

bool Polygon2D::FindNearestEdge(const Vector2f& point, int& pathIndex, int& startIndex, int& endIndex, float& distance,
                                bool closed) const
{
    float best = 3.4028235e38f;
    bool visited = false;
    for (size_t p = 0; p < m_Paths.size(); ++p)
    {
        const Polygon2DPath& path = m_Paths[p];
        const size_t n = path.size();
        if (n == 0)
            continue;
        const size_t edges = closed ? n : n - 1;
        for (size_t j = 0; j < edges; ++j)
        {
            visited = true;
            const Vector2f& start = path[j];
            const Vector2f& end = path[(j + 1) % n];
            Vector2f direction = end - start;
            const float length = Magnitude(direction);
            if (length > 1e-5f)
                direction = direction / length;
            float t = Dot(point - start, direction);
            if (t < 0)
                t = 0;
            if (t > length)
                t = length;
            const float d = Magnitude(point - (start + direction * t));
            if (d < best)
            {
                best = d;
                pathIndex = static_cast<int>(p);
                startIndex = static_cast<int>(j);
                endIndex = static_cast<int>((j + 1) % n);
                distance = d;
            }
        }
    }
    return visited;
}
