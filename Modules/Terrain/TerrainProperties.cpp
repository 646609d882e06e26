#include "Modules/Terrain/TerrainProperties.h"

#include "Runtime/Core/SharedNodePools.h"

FastPropertyName kTerrainMainTexProperty;
FastPropertyName kWindQualityProperty;

namespace
{
const bool g_TerrainPropertiesRequested = [] {
    FastPropertyName::Init(kTerrainMainTexProperty, "_MainTex");
    FastPropertyName::Init(kWindQualityProperty, "_WindQuality");
    // Their node containers come from the shared pools.
    RequireTreeImposterNodePool();
    return true;
}();
} // namespace
