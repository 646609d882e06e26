// Rendering, lighting and texture code below the player ask the math layer
// for the colour space; the answer comes from the player settings once the
// global game managers have loaded them.
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
int PlayerSettingsColorSpace()
{
    const PlayerSettings* settings = PlayerSettingsInstance();
    return settings != nullptr ? settings->GetColorSpace() : -1;
}

// Installed before main; the query itself answers -1 until settings exist.
const bool g_ColorSpaceQueryInstalled = (RegisterActiveColorSpaceQuery(&PlayerSettingsColorSpace), true);
} // namespace
