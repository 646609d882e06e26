#include "Runtime/Rendering/VertexFormatCache.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/VertexFormat.h"

VertexFormat* VertexFormatCache::GetVertexFormat(const VertexChannelsInfo& channels)
{
    Mutex::AutoLock lock(m_Mutex);
    FormatMap::iterator found = m_Formats.find(channels);
    if (found != m_Formats.end())
        return found->second;
    VertexFormat* format = new (kMemGfxDevice, 16, __FILE__, __LINE__) VertexFormat(channels);
    if (format != nullptr)
        m_Formats.emplace(channels, format);
    return format;
}

void VertexFormatCache::Clear()
{
    Mutex::AutoLock lock(m_Mutex);
    for (FormatMap::value_type& entry : m_Formats)
        DeleteLabelled(entry.second, kMemGfxDevice);
    m_Formats.clear();
}

VertexFormatCache& GetVertexFormatCache()
{
    // Lives to the end of the process: formats handed out stay valid.
    static VertexFormatCache* cache = new (kMemGfxDevice, 16, __FILE__, __LINE__) VertexFormatCache();
    return *cache;
}
