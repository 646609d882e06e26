#include "Runtime/Rendering/LODManager.h"

namespace
{
// Constant-initialised: it exists before any static initialiser runs.
constinit LODManager gLODManager;
} // namespace

LODManager* GetLODManager()
{
    return &gLODManager;
}
