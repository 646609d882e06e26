#include "Runtime/Rendering/SharedMeshData.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
// float, half, unorm8, snorm8, unorm16, snorm16, uint8, sint8, uint16, sint16, uint32, sint32.
constexpr uint32_t kComponentBytes[] = {4, 2, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};

constexpr VertexChannelsInfo MakeDefaultChannels()
{
    VertexChannelsInfo info = {};
    info.channels[kVertexChannelPosition] = {0, 0, kVertexFormatFloat, 3};
    info.channels[kVertexChannelNormal] = {0, 0, kVertexFormatFloat, 3};
    info.channels[kVertexChannelColor] = {0, 0, kVertexFormatUNorm8, 4};
    for (int i = kVertexChannelTexCoord0; i <= kVertexChannelTexCoord3; ++i)
        info.channels[i] = {0, 0, kVertexFormatFloat, 2};
    info.channels[kVertexChannelTangent] = {0, 0, kVertexFormatFloat, 4};
    return info;
}
constexpr VertexChannelsInfo kDefaultChannels = MakeDefaultChannels();

template<typename T> bool ReplaceArray(T*& array, size_t count, MemoryLabel label)
{
    T* fresh = static_cast<T*>(AllocateMemory(count * sizeof(T), alignof(T), label, kAllocateOptionNone, __FILE__,
                                              __LINE__));
    if (fresh == nullptr)
        return false;
    FreeMemory(array, label);
    array = fresh;
    return true;
}
} // namespace

void VertexData::Deallocate(MemoryLabel label)
{
    FreeMemory(data, label);
    data = nullptr;
    dataSize = 0;
}

SharedMeshData* CreateSharedMeshData(MemoryLabel label)
{
    SharedMeshData* mesh = static_cast<SharedMeshData*>(
        AllocateMemory(sizeof(SharedMeshData), alignof(SharedMeshData), label, kAllocateOptionNone, __FILE__, __LINE__));
    if (mesh == nullptr)
        return nullptr;
    std::memset(static_cast<void*>(mesh), 0, sizeof(*mesh));
    mesh->refCount = 1;
    mesh->label = label;
    return mesh;
}

bool AllocateSharedMeshVertices(SharedMeshData& mesh, uint32_t bytes)
{
    if (!ReplaceArray(mesh.vertexData.data, bytes, mesh.label))
        return false;
    mesh.vertexData.dataSize = bytes;
    return true;
}

bool AllocateSharedMeshIndices(SharedMeshData& mesh, uint32_t bytes)
{
    if (!ReplaceArray(mesh.indexBytes, bytes, mesh.label))
        return false;
    mesh.indexBytesSize = bytes;
    return true;
}

bool AllocateSharedMeshSubMeshes(SharedMeshData& mesh, uint32_t count)
{
    if (!ReplaceArray(mesh.subMeshes, count, mesh.label))
        return false;
    std::memset(static_cast<void*>(mesh.subMeshes), 0, size_t(count) * sizeof(SubMesh));
    mesh.subMeshCount = count;
    return true;
}

void DestroySharedMeshData(SharedMeshData* mesh)
{
    if (mesh == nullptr)
        return;
    const MemoryLabel label = mesh->label;
    FreeMemory(mesh->subMeshes, label);
    FreeMemory(mesh->indexBytes, label);
    mesh->vertexData.Deallocate(label);
    FreeMemory(mesh, label);
}

uint32_t GetVertexFormatComponentSize(uint8_t format)
{
    return format < sizeof(kComponentBytes) / sizeof(kComponentBytes[0]) ? kComponentBytes[format] : 4;
}

const VertexChannelsInfo& GetDefaultVertexChannels()
{
    return kDefaultChannels;
}

uint32_t BuildCombinedChannelLayout(uint32_t mask, const VertexChannelsInfo& formats, uint32_t extraMask,
                                    const VertexChannelsInfo& defaults, VertexChannelsInfo& out)
{
    out = VertexChannelsInfo{};
    uint32_t offset = 0;
    for (int i = 0; i < VertexChannelsInfo::kChannelCount; ++i)
    {
        const uint32_t bit = 1u << i;
        if (((mask | extraMask) & bit) == 0)
            continue;
        const ChannelInfo& source = (mask & bit) != 0 ? formats.channels[i] : defaults.channels[i];
        out.channels[i] = ChannelInfo{0, static_cast<uint8_t>(offset), source.format, source.dimension};
        offset += GetChannelByteSize(source);
    }
    return offset;
}
