#pragma once
// What the video module offers to code below it, through its module
// interface slot.

class VideoModuleInterface
{
public:
    virtual ~VideoModuleInterface() = default;
    // Playing videos and movie textures stop advancing while the player is paused.
    virtual void SetPause(bool paused) = 0;
};
