#pragma once
// One pass of the player loop: the frame's clocks, the delayed calls and the
// behaviour passes in their order. Rendering and the other subsystems' steps
// join it as they are built.

#include "Runtime/Player/ElapsedWallClock.h"

void PlayerLoop(bool batchMode);
