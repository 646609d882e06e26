#pragma once
// The geometry of a mesh as renderers and the graphics device read it:
// vertex data with its channel and stream tables, CPU index bytes and
// submeshes. One record is shared by every renderer of the mesh and by the
// jobs that read it, so it is reference counted.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Rendering/VertexChannelsInfo.h"

enum VertexChannel : int32_t
{
    kVertexChannelPosition = 0,
    kVertexChannelNormal = 1,
    kVertexChannelColor = 2,
    kVertexChannelTexCoord0 = 3,
    kVertexChannelTexCoord1 = 4,
    kVertexChannelTexCoord2 = 5,
    kVertexChannelTexCoord3 = 6,
    kVertexChannelTangent = 7,
};

// Colour and the four texture coordinates: moved byte for byte when meshes are merged.
inline constexpr uint32_t kCopiedVertexChannelsMask = 0x7C;
inline constexpr uint32_t kTexCoordChannelsMask = 0x78;

enum VertexChannelFormat : uint8_t
{
    kVertexFormatFloat = 0,
    kVertexFormatFloat16 = 1,
    kVertexFormatUNorm8 = 2,
};

struct VertexStreamInfo
{
    uint32_t channelMask;
    // Byte offset of the stream's first vertex in the vertex data.
    uint32_t offset;
    uint8_t stride;
    uint8_t dividerOp;
    uint16_t frequency;
};
static_assert(sizeof(VertexStreamInfo) == 12);

struct VertexData
{
    static constexpr int kMaxStreams = 4;

    VertexChannelsInfo channels;
    VertexStreamInfo streams[kMaxStreams];
    uint8_t* data;
    uint32_t dataSize;
    uint32_t vertexCount;

    // Frees the vertex bytes (label of the owning record) and clears the pointer.
    void Deallocate(MemoryLabel label);
};
static_assert(sizeof(VertexData) == 96);

struct SubMesh
{
    // The triangle-list copy, drawn where the native topology cannot be.
    uint32_t triangleListFirstByte;
    uint32_t triangleListIndexCount;
    AABB localBounds;
    uint32_t firstByte;
    uint32_t indexCount;
    GfxPrimitiveType topology;
    uint32_t baseVertex;
    uint32_t firstVertex;
    uint32_t vertexCount;
};

struct SharedMeshData
{
    // Changed atomically (acq_rel): the thread that drops the last reference frees the record.
    int32_t refCount;
    MemoryLabel label;
    VertexData vertexData;
    uint32_t channelMask;
    // Set by the mesh when its layout can be merged on the CPU.
    uint8_t cpuBatchable;
    uint8_t* indexBytes;
    uint32_t indexBytesSize;
    // 0: 16-bit indices, 1: 32-bit.
    uint32_t indexFormat;
    SubMesh* subMeshes;
    uint32_t subMeshCount;

    void Retain() { __atomic_add_fetch(&refCount, 1, __ATOMIC_RELAXED); }
    // True for the caller that dropped the last reference.
    bool ReleaseReference() { return __atomic_sub_fetch(&refCount, 1, __ATOMIC_ACQ_REL) == 0; }
    // A subset past the last submesh takes the last one; null without submeshes.
    const SubMesh* GetSubMesh(uint32_t subset) const
    {
        if (subMeshCount == 0 || subMeshes == nullptr)
            return nullptr;
        return &subMeshes[subset < subMeshCount ? subset : subMeshCount - 1];
    }
};

// An empty record with one reference; its vertex bytes, index bytes and
// submeshes are allocated under the label with the Allocate functions.
SharedMeshData* CreateSharedMeshData(MemoryLabel label);
// False when memory ran out (reported); the arrays are left as they were.
bool AllocateSharedMeshVertices(SharedMeshData& mesh, uint32_t bytes);
bool AllocateSharedMeshIndices(SharedMeshData& mesh, uint32_t bytes);
bool AllocateSharedMeshSubMeshes(SharedMeshData& mesh, uint32_t count);
// Frees the arrays, the vertex data and the record; the count is not looked at.
void DestroySharedMeshData(SharedMeshData* mesh);

// Bytes of one component of a channel format.
uint32_t GetVertexFormatComponentSize(uint8_t format);
inline uint32_t GetChannelByteSize(const ChannelInfo& channel)
{
    return GetVertexFormatComponentSize(channel.format) * channel.dimension;
}
// Each channel in its default format: position, normal and tangent floats,
// colour four bytes, texture coordinates two floats; offsets left at 0.
const VertexChannelsInfo& GetDefaultVertexChannels();

// Lays every channel of (mask | extraMask) out in stream 0 in channel
// order: those of mask in the format and dimension of formats, those only in
// extraMask in the defaults'. Returns the stride.
uint32_t BuildCombinedChannelLayout(uint32_t mask, const VertexChannelsInfo& formats, uint32_t extraMask,
                                    const VertexChannelsInfo& defaults, VertexChannelsInfo& out);
