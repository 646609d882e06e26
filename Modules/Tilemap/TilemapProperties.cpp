#include "Modules/Tilemap/TilemapProperties.h"

FastPropertyName kTilemapMainTexProperty;
FastPropertyName kTilemapMainTexTexelSizeProperty;

namespace
{
const bool g_TilemapPropertiesRequested = [] {
    FastPropertyName::Init(kTilemapMainTexProperty, "_MainTex");
    FastPropertyName::Init(kTilemapMainTexTexelSizeProperty, "_MainTex_TexelSize");
    return true;
}();
} // namespace
