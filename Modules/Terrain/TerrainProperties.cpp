#include "Modules/Terrain/TerrainProperties.h"

FastPropertyName kTerrainMainTexProperty;
FastPropertyName kWindQualityProperty;

namespace
{
const bool g_PropertyNamesRequested = [] {
    FastPropertyName::Init(kTerrainMainTexProperty, "_MainTex");
    FastPropertyName::Init(kWindQualityProperty, "_WindQuality");
    return true;
}();
} // namespace
