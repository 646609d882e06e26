#pragma once
// One pass of the player loop: the frame's clocks, the delayed calls and the
// behaviour passes in their order. Rendering and the other subsystems' steps
// join it as they are built.

// Seconds of wall-clock time since the first call, which answers 0.
double ElapsedWallClockSeconds();

void PlayerLoop(bool batchMode);
