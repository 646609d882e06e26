#pragma once
// The player-loop steps that run the three behaviour passes.

// Inside the fixed-step loop, only while playing this frame.
void BehaviourFixedUpdate();
// Once per frame, after the fixed-step loop.
void BehaviourUpdate();
// Once per frame, after the update pass and its delayed calls.
void BehaviourLateUpdate();
