#include "Runtime/GfxDevice/BatchVertexRoutines.h"

#include <bit>
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "Runtime/Rendering/BatchVertexTransform.h"

namespace
{
constexpr uint32_t kNormalBit = 1u << kVertexChannelNormal;
constexpr uint32_t kTangentBit = 1u << kVertexChannelTangent;

bool IsFloatChannel(const ChannelInfo& channel, uint8_t dimension)
{
    return channel.format == kVertexFormatFloat && channel.dimension == dimension;
}

uint16_t LoadIndex(const uint8_t* source, uint32_t i)
{
    uint16_t index;
    std::memcpy(&index, source + size_t(i) * 2, sizeof(index));
    return index;
}
} // namespace

void MakeBatchDrawLayout(const VertexData& source, uint32_t vertexCount, BatchDrawLayout& out)
{
    out.channels = source.channels;
    std::memcpy(out.streams, source.streams, sizeof(out.streams));
    out.data = source.data;
    out.dataSize = source.dataSize;
    out.vertexCount = vertexCount;
}

uint32_t CopyIndicesWithOffset(uint16_t* output, const uint8_t* source, uint32_t byteOffset, uint32_t count,
                               uint32_t firstVertex, uint32_t destinationVertex, bool isStrip)
{
    const uint16_t delta = static_cast<uint16_t>(destinationVertex - firstVertex);
    const uint8_t* indices = source + byteOffset;
    uint16_t* out = output;
    if (isStrip && destinationVertex != 0)
    {
        const uint16_t previous = output[-1];
        *out++ = previous;
        // An empty strip has no first index to join to: the join stays on the previous one.
        *out++ = count != 0 ? static_cast<uint16_t>(LoadIndex(indices, 0) + delta) : previous;
    }
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<uint16_t>(LoadIndex(indices, i) + delta);
    out += count;
    if (isStrip && (count & 1) != 0)
    {
        *out = out[-1];
        ++out;
    }
    return static_cast<uint32_t>(out - output);
}

uint32_t AppendStripIndices(uint16_t* output, uint32_t position, const uint16_t* source, uint32_t count, bool isStrip)
{
    uint16_t* out = output + position;
    if (isStrip && position != 0)
    {
        const uint16_t previous = out[-1];
        *out++ = previous;
        *out++ = count != 0 ? source[0] : previous;
    }
    std::memcpy(out, source, size_t(count) * sizeof(uint16_t));
    out += count;
    if (isStrip && (count & 1) != 0)
    {
        *out = out[-1];
        ++out;
    }
    return static_cast<uint32_t>(out - output);
}

bool FindBatchSourceOffsets(const BatchDrawLayout& source, uint32_t firstVertex, uint32_t vertexCount,
                            uint32_t combinedMask, BatchSourceOffsets& out)
{
    const ChannelInfo* channels = source.channels.channels;
    const ChannelInfo& position = channels[kVertexChannelPosition];
    if (source.data == nullptr || !IsFloatChannel(position, 3) || position.stream >= VertexData::kMaxStreams)
        return false;
    const VertexStreamInfo& stream = source.streams[position.stream];
    out = BatchSourceOffsets{};
    out.stride = stream.stride;
    out.normalOffset = -1;
    out.tangentOffset = -1;
    uint64_t end = uint64_t(stream.offset) + position.offset + 12;
    if ((combinedMask & kNormalBit) != 0)
    {
        const ChannelInfo& normal = channels[kVertexChannelNormal];
        if (!IsFloatChannel(normal, 3) || normal.stream != position.stream)
            return false;
        out.normalOffset = int32_t(normal.offset) - int32_t(position.offset);
        end = std::max<uint64_t>(end, uint64_t(stream.offset) + normal.offset + 12);
    }
    if ((combinedMask & kTangentBit) != 0)
    {
        const ChannelInfo& tangent = channels[kVertexChannelTangent];
        if (!IsFloatChannel(tangent, 4) || tangent.stream != position.stream)
            return false;
        out.tangentOffset = int32_t(tangent.offset) - int32_t(position.offset);
        end = std::max<uint64_t>(end, uint64_t(stream.offset) + tangent.offset + 16);
    }
    if (vertexCount != 0 && (uint64_t(firstVertex) + vertexCount - 1) * stream.stride + end > source.dataSize)
        return false;
    out.vertices = source.data + stream.offset + size_t(firstVertex) * stream.stride + position.offset;

    const uint32_t copied = combinedMask & kCopiedVertexChannelsMask;
    if (copied == 0)
        return true;
    const int first = std::countr_zero(copied);
    const uint8_t blockStream = channels[first].stream;
    if (blockStream >= VertexData::kMaxStreams)
        return false;
    uint32_t next = channels[first].offset;
    for (int i = first; i < VertexChannelsInfo::kChannelCount; ++i)
    {
        if ((copied & (1u << i)) == 0)
            continue;
        const ChannelInfo& channel = channels[i];
        if (channel.dimension == 0 || channel.stream != blockStream || channel.offset != next)
            return false;
        next += GetChannelByteSize(channel);
    }
    const VertexStreamInfo& copiedStream = source.streams[blockStream];
    out.copiedSize = next - channels[first].offset;
    out.copiedStride = copiedStream.stride;
    if (vertexCount != 0 &&
        (uint64_t(firstVertex) + vertexCount - 1) * copiedStream.stride + copiedStream.offset + next > source.dataSize)
        return false;
    out.copiedBlock = source.data + copiedStream.offset + size_t(firstVertex) * copiedStream.stride +
                      channels[first].offset;
    return true;
}

uint32_t TransformBatchVertices(uint8_t* output, const Matrix4x4f& matrix, const BatchDrawLayout& source,
                                uint32_t firstVertex, uint32_t vertexCount, uint32_t combinedMask,
                                uint32_t transformFlags, int32_t passThrough)
{
    BatchSourceOffsets offsets;
    if (!FindBatchSourceOffsets(source, firstVertex, vertexCount, combinedMask, offsets))
        return 0;
    TransformVerticesForBatch(output, matrix, vertexCount, offsets.vertices, offsets.normalOffset,
                              offsets.tangentOffset, offsets.stride, offsets.copiedBlock, offsets.copiedStride,
                              offsets.copiedSize, transformFlags, passThrough);
    return vertexCount;
}

bool IsLayoutBatchable(const VertexChannelsInfo& channels)
{
    for (int channel : {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelTangent})
    {
        const ChannelInfo& info = channels.channels[channel];
        if (info.dimension != 0 && info.format != kVertexFormatFloat)
            return false;
    }
    uint32_t texCoordBytes = 0;
    for (int channel = kVertexChannelTexCoord0; channel <= kVertexChannelTexCoord3; ++channel)
        texCoordBytes += GetChannelByteSize(channels.channels[channel]);
    return texCoordBytes % 4 == 0;
}

bool HaveSameCopiedChannelFormats(uint32_t mask, const VertexChannelsInfo& a, const VertexChannelsInfo& b)
{
    for (int channel = kVertexChannelColor; channel <= kVertexChannelTexCoord3; ++channel)
    {
        if ((mask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& left = a.channels[channel];
        const ChannelInfo& right = b.channels[channel];
        if (left.format != right.format || left.dimension != right.dimension)
            return false;
    }
    return true;
}

uint32_t ExpandCopiedChannelMask(uint32_t mask)
{
    const uint32_t copied = mask & kCopiedVertexChannelsMask;
    if (copied == 0)
        return mask;
    const uint32_t lowest = copied & (0u - copied);
    const uint32_t highest = 1u << (31 - std::countl_zero(copied));
    // Every bit from lowest to highest inclusive.
    return mask | ((highest - lowest) | highest);
}
