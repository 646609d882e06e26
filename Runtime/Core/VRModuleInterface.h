#pragma once
// What the graphics device asks of the VR module, when one is installed
// (GetVRInterface).

class VRModuleInterface
{
public:
    virtual ~VRModuleInterface() = default;
    // True while the VR device paces the frames itself: the recording device
    // then does not wait for the previous present at the start of a frame.
    virtual bool PacesFrames() = 0;
    // True when the device shows a splash of its own: the engine's splash
    // then ends at once.
    virtual bool ShowsOwnSplashScreen() { return false; }
    // Asked when the main window is made: true gives it a stereo visual.
    virtual bool WantsStereoOutput() { return false; }
};
