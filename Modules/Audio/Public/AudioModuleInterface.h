#pragma once
// What the audio module offers to code below it, through its module
// interface slot (GetAudioInterface; null when the module is absent).
#include <cstdint>

class AudioModuleInterface
{
public:
    virtual ~AudioModuleInterface() = default;
    // The audio manager's number of output drivers; 0 without an audio system.
    virtual int32_t GetOutputDriverCount() = 0;
    // A single scene load replaces the open scenes: every movie and video texture stops.
    virtual void StopVideoTexturesForSceneReplacement() = 0;
};
