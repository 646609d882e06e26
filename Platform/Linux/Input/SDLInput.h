#pragma once
// The start of the SDL input: which of the two input systems the player
// feeds, as the player settings choose. The event pump reads the flags.

struct SDLInputSwitches
{
    // The player setting "enableNativePlatformBackendsForNewInputSystem".
    bool enableNativeBackends = false;
    // The player setting "disableOldInputManagerSupport".
    bool disableOldInputManager = false;
};

// Each call repeats the whole start; switches null means no player settings.
void InitSDLInput(const SDLInputSwitches* switches);
// Only InitSDLInput changes them: the first only to false, the second only to true.
bool IsLegacyInputEnabled();
bool IsNativeInputEnabled();
