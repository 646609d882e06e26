#pragma once
// One shared VertexFormat per channel table, made on first use and kept
// until the process ends (or Clear), so that draws can hold plain pointers.

#include <map>

#include "Runtime/Objects/GameManagerAllocator.h"
#include "Runtime/Rendering/VertexChannelsInfo.h"
#include "Runtime/Threading/Mutex.h"

class VertexFormat;

class VertexFormatCache
{
public:
    VertexFormatCache() = default;
    ~VertexFormatCache() { Clear(); }
    VertexFormatCache(const VertexFormatCache&) = delete;
    VertexFormatCache& operator=(const VertexFormatCache&) = delete;

    // Any thread; null when memory ran out.
    VertexFormat* GetVertexFormat(const VertexChannelsInfo& channels);
    // While no other thread holds a format of the cache.
    void Clear();

private:
    using FormatMap = std::map<VertexChannelsInfo, VertexFormat*, VertexChannelsInfoLess,
                               GameManagerAllocator<std::pair<const VertexChannelsInfo, VertexFormat*>, kMemGfxDevice>>;

    // Guards the map: rendering threads and graphics jobs look formats up at once.
    Mutex m_Mutex;
    FormatMap m_Formats;
};

VertexFormatCache& GetVertexFormatCache();
