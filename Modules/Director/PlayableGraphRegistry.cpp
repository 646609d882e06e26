#include "Modules/Director/PlayableGraphRegistry.h"

PlayableGraphRegistry& GetPlayableGraphRegistry()
{
    // Constant-initialised: usable from any start-up step.
    static PlayableGraphRegistry registry;
    return registry;
}
