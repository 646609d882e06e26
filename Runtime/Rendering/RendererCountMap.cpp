#include "Runtime/Rendering/RendererCountMap.h"

namespace
{
RegisteredStaticObjectHolder<RendererCountMap> g_RendererCountMap(kMemRenderer);
} // namespace

RendererCountMap* GetRendererCountMap()
{
    return g_RendererCountMap.GetIfCreated();
}

const StaticObjectHolder<RendererCountMap>& GetRendererCountMapHolder()
{
    return g_RendererCountMap;
}
