#include "Runtime/GfxDevice/FrameTimingManager.h"

namespace
{
// Main thread: made and destroyed with the graphics start and shutdown.
FrameTimingManager* gManager = nullptr;
} // namespace

void CreateFrameTimingManager()
{
    if (gManager == nullptr)
        gManager = new FrameTimingManager();
}

void DestroyFrameTimingManager()
{
    delete gManager;
    gManager = nullptr;
}

FrameTimingManager* GetFrameTimingManager()
{
    return gManager;
}
