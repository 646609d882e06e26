#pragma once
// What the audio module offers to code below it, through its module
// interface slot.
#include <cstdint>

class AudioCustomFilter;
class Object;
struct AudioDSPUnit;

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
    // The filter through which a script component's "OnAudioFilterRead"
    // processes the sound of its game object; the component keeps it from
    // its first creation until it is destroyed. A module without filters
    // makes none.
    virtual AudioCustomFilter* CreateAudioCustomFilter(Object& behaviour)
    {
        (void)behaviour;
        return nullptr;
    }
    virtual void DeleteAudioCustomFilter(AudioCustomFilter& filter) { (void)filter; }
    // The filter's unit in the sound graph, made when asked for the first time.
    virtual AudioDSPUnit* GetOrCreateFilterDSP(AudioCustomFilter& filter)
    {
        (void)filter;
        return nullptr;
    }
    virtual AudioDSPUnit* GetFilterDSP(AudioCustomFilter& filter)
    {
        (void)filter;
        return nullptr;
    }
    // A bypassed unit passes the sound on untouched.
    virtual void SetDSPBypass(AudioDSPUnit& unit, bool bypass)
    {
        (void)unit;
        (void)bypass;
    }
};
