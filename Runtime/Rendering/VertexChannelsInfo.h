#pragma once
// A vertex layout: where each of the eight vertex channels lives.

#include <cstdint>
#include <cstring>

struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    // 0: the channel is absent.
    uint8_t dimension;
};

struct VertexChannelsInfo
{
    static constexpr int kChannelCount = 8;
    ChannelInfo channels[kChannelCount];
};
static_assert(sizeof(VertexChannelsInfo) == 32);

// Layouts order by their four 64-bit words as unsigned numbers, the last word first.
struct VertexChannelsInfoLess
{
    bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const
    {
        uint64_t wordsA[4];
        uint64_t wordsB[4];
        std::memcpy(wordsA, &a, sizeof(wordsA));
        std::memcpy(wordsB, &b, sizeof(wordsB));
        for (int i = 3; i >= 0; --i)
        {
            if (wordsA[i] != wordsB[i])
                return wordsA[i] < wordsB[i];
        }
        return false;
    }
};
