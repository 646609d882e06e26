#pragma once
// The player-loop steps that run the delayed-call queue, each with the mask
// of the calls its pass may run.

// Early in the frame, before the fixed-step loop: mask 0x04.
void DelayedCallsPass4();
// Inside the fixed-step loop after the physics steps, while playing: 0x01.
void DelayedCallsPass1();
// Right after the behaviour update: 0x02.
void DelayedCallsPass2();
// Right after the behaviour late update: 0x02.
void DelayedCallsPass2Late();
// After rendering, while frames are rendered: 0x20.
void EndOfFrameDelayedCalls();
