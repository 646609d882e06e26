#pragma once
// A vertex format made directly from a channel table: the layout of every
// channel, the stride of each stream and the mask of the channels present.

#include <cstdint>

#include "Runtime/Rendering/VertexChannelsInfo.h"

// The channels of a format that a draw reads: those the shader asks for
// that the format also provides.
typedef uint32_t VertexLayoutHandle;

class VertexFormat
{
public:
    explicit VertexFormat(const VertexChannelsInfo& channels);

    const VertexChannelsInfo& GetChannels() const { return m_Channels; }
    // Bit i: channel i is present.
    uint32_t GetAvailableChannels() const { return m_Available; }
    uint32_t GetStreamStride(int stream) const { return stream >= 0 && stream < 4 ? m_Strides[stream] : 0; }
    VertexLayoutHandle GetVertexLayoutHandle(uint32_t shaderChannelMask) const
    {
        return shaderChannelMask & m_Available;
    }

private:
    VertexChannelsInfo m_Channels;
    uint32_t m_Available = 0;
    uint32_t m_Strides[4] = {};
};
