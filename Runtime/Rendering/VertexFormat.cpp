#include "Runtime/Rendering/VertexFormat.h"

namespace
{
// Bytes of one component of each channel format: float, half, unorm8, snorm8, uint8/32 kinds.
constexpr uint32_t kFormatBytes[] = {4, 2, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};

uint32_t FormatBytes(uint8_t format)
{
    return format < sizeof(kFormatBytes) / sizeof(kFormatBytes[0]) ? kFormatBytes[format] : 4;
}
} // namespace

VertexFormat::VertexFormat(const VertexChannelsInfo& channels) : m_Channels(channels)
{
    for (int i = 0; i < VertexChannelsInfo::kChannelCount; ++i)
    {
        const ChannelInfo& channel = channels.channels[i];
        if (channel.dimension == 0)
            continue;
        m_Available |= 1u << i;
        if (channel.stream < 4)
        {
            const uint32_t end = channel.offset + FormatBytes(channel.format) * channel.dimension;
            if (end > m_Strides[channel.stream])
                m_Strides[channel.stream] = end;
        }
    }
}
