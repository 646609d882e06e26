#pragma once
// What the audio module offers to code below it, through its module
// interface slot.
#include <cstdint>

class AudioModuleInterface
{
public:
    virtual ~AudioModuleInterface() = default;
    // The audio manager's number of output drivers; 0 while the audio system
    // is not created.
    virtual int32_t GetOutputDriverCount() = 0;
    // A single scene load replaces the open scenes: every movie and video
    // texture stops. A module without them has nothing to stop.
    virtual void StopVideoTexturesForSceneReplacement() {}
    // The sound pauses with the player and resumes with it.
    virtual void SetPause(bool paused) { (void)paused; }
};
