#include "Runtime/Player/Geometry/VertexWelding.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint32_t PositionBucket(const Vector3f& position, uint32_t mask)
{
    uint32_t h = FloatBits(position.x) + 11u * FloatBits(position.y) - 17u * FloatBits(position.z);
    h &= 0x7fffffffu;
    return ((h >> 22) ^ (h >> 12) ^ h) & mask;
}

bool SamePosition(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool SameWeights(const BoneWeights4& a, const BoneWeights4& b)
{
    for (int k = 0; k < 4; ++k)
    {
        if (!(std::fabs(a.weight[k] - b.weight[k]) <= 1e-6f) || a.boneIndex[k] != b.boneIndex[k])
            return false;
    }
    return true;
}

// Index values come from mesh files: one out of range would index the remap
// table past its end.
bool IndicesFitVertices(const dynamic_array<uint32_t>& indices, size_t vertexCount)
{
    for (uint32_t index : indices)
    {
        if (index >= vertexCount)
        {
            char message[160];
            std::snprintf(message, sizeof(message), "WeldVertices: vertex index %u is not below the vertex count %zu",
                          index, vertexCount);
            LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
            return false;
        }
    }
    return true;
}
} // namespace

bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<BoneWeights4>& weights,
                  dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap)
{
    const size_t vertexCount = vertices.size();
    const bool withWeights = !weights.empty();
    if (withWeights && weights.size() != vertexCount)
    {
        LogMessage("WeldVertices: the bone weights do not match the vertices one to one", 0, "", __LINE__,
                   kLogModeError, 0, 0, 0);
        return false;
    }
    if (vertexCount > static_cast<size_t>(INT32_MAX))
        return false;
    if (!IndicesFitVertices(indices, vertexCount))
        return false;
    if (!remap.resize_uninitialized(vertexCount))
        return false;

    size_t tableSize = 1;
    while (tableSize < vertexCount)
        tableSize <<= 1;
    const uint32_t mask = static_cast<uint32_t>(tableSize - 1);
    int32_t* storage = static_cast<int32_t*>(
        AllocateMemory((tableSize + vertexCount) * sizeof(int32_t), alignof(int32_t), kMemDefault, 0, __FILE__, __LINE__));
    if (storage == nullptr)
        return false;
    int32_t* heads = storage;
    int32_t* links = storage + tableSize;
    std::memset(heads, 0xff, tableSize * sizeof(int32_t));

    Vector3f* positions = vertices.data();
    BoneWeights4* boneWeights = weights.data();
    int32_t kept = 0;
    for (size_t j = 0; j < vertexCount; ++j)
    {
        const Vector3f position = positions[j];
        const uint32_t bucket = PositionBucket(position, mask);
        int32_t match = -1;
        for (int32_t g = heads[bucket]; g != -1; g = links[g])
        {
            if (SamePosition(positions[g], position) && (!withWeights || SameWeights(boneWeights[j], boneWeights[g])))
            {
                match = g;
                break;
            }
        }
        if (match >= 0)
        {
            remap[j] = match;
            continue;
        }
        remap[j] = kept;
        positions[kept] = position;
        if (withWeights)
            boneWeights[kept] = boneWeights[j];
        links[kept] = heads[bucket];
        heads[bucket] = kept;
        ++kept;
    }
    FreeMemory(storage, kMemDefault);

    if (static_cast<size_t>(kept) == vertexCount)
        return false;
    vertices.resize_uninitialized(static_cast<size_t>(kept));
    if (withWeights)
        weights.resize_uninitialized(static_cast<size_t>(kept));
    for (uint32_t& index : indices)
        index = static_cast<uint32_t>(remap[index]);
    return true;
}

bool WeldVerticesByPosition(dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& indices,
                            dynamic_array<int32_t>& remap)
{
    dynamic_array<BoneWeights4> noWeights(kMemDynamicArray);
    return WeldVertices(vertices, noWeights, indices, remap);
}
