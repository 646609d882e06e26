#include "Runtime/Rendering/PredefinedVertexFormats.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/VertexFormat.h"

namespace
{
// Filled by static initialisers: constant-initialised, allocation-free.
constinit PredefinedVertexFormat* g_Records[kMaxPredefinedVertexFormats] = {};
constinit int g_RecordCount = 0;

enum DefaultChannelFormat : uint8_t
{
    kChannelFloat = 0,
    kChannelUNorm8 = 2,
};

// Position, normal, colour, four texture coordinates, tangent.
constexpr uint8_t kDefaultFormats[VertexChannelsInfo::kChannelCount] = {
    kChannelFloat, kChannelFloat, kChannelUNorm8, kChannelFloat, kChannelFloat, kChannelFloat, kChannelFloat,
    kChannelFloat};
constexpr uint8_t kDefaultDimensions[VertexChannelsInfo::kChannelCount] = {3, 3, 4, 2, 2, 2, 2, 4};
constexpr uint8_t kDefaultBytes[VertexChannelsInfo::kChannelCount] = {12, 12, 4, 8, 8, 8, 8, 16};

VertexChannelsInfo DefaultChannels(uint32_t mask)
{
    VertexChannelsInfo info = {};
    uint8_t offset = 0;
    for (int i = 0; i < VertexChannelsInfo::kChannelCount; ++i)
    {
        if ((mask & (1u << i)) == 0)
            continue;
        info.channels[i] = {0, offset, kDefaultFormats[i], kDefaultDimensions[i]};
        offset = static_cast<uint8_t>(offset + kDefaultBytes[i]);
    }
    return info;
}
} // namespace

int RegisterCachedLookup(PredefinedVertexFormat& record, uint32_t channelMask)
{
    if (g_RecordCount >= kMaxPredefinedVertexFormats)
    {
        // Writing on would overrun the table; a static initialiser has no
        // way to go on without its format.
        char message[128];
        std::snprintf(message, sizeof(message),
                      "RegisterCachedLookup has reached the limit %d of predefined vertex formats",
                      kMaxPredefinedVertexFormats);
        LogMessage(message, 0, "", __LINE__, kLogModeError | kLogModeSevere, 0, 0, 0);
        std::exit(-1);
    }
    record.channelMask = channelMask;
    record.format = nullptr;
    g_Records[g_RecordCount] = &record;
    return g_RecordCount++;
}

int GetPredefinedVertexFormatCount()
{
    return g_RecordCount;
}

PredefinedVertexFormat* GetPredefinedVertexFormat(int index)
{
    return index >= 0 && index < g_RecordCount ? g_Records[index] : nullptr;
}

void CreatePredefinedVertexFormats()
{
    for (int i = 0; i < g_RecordCount; ++i)
    {
        PredefinedVertexFormat& record = *g_Records[i];
        if (record.format == nullptr)
            record.format = new (kMemVertexData, alignof(VertexFormat), __FILE__, __LINE__)
                VertexFormat(DefaultChannels(record.channelMask));
    }
}

void ClearPredefinedVertexFormats()
{
    for (int i = 0; i < g_RecordCount; ++i)
    {
        DeleteLabelled(g_Records[i]->format, kMemVertexData);
        g_Records[i]->format = nullptr;
    }
}
