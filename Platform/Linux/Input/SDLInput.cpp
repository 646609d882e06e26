#include "Platform/Linux/Input/SDLInput.h"

#include "Runtime/Logging/LogMessage.h"

namespace
{
// Main thread only.
bool g_LegacyInputEnabled = true;
bool g_NativeInputEnabled = false;
} // namespace

void InitSDLInput(const SDLInputSwitches* switches)
{
    if (switches != nullptr)
    {
        if (switches->enableNativeBackends)
            g_NativeInputEnabled = true;
        if (switches->disableOldInputManager)
        {
            LogPrintf("Disable old input system\n");
            g_LegacyInputEnabled = false;
        }
    }
}

bool IsLegacyInputEnabled()
{
    return g_LegacyInputEnabled;
}

bool IsNativeInputEnabled()
{
    return g_NativeInputEnabled;
}
