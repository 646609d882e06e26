#pragma once
// The start-up dialog's capture of one new input binding: a window of its
// own that waits for the next key, mouse button or controller input. Main
// thread only; it blocks until an input is chosen or the window is closed.
#include <cstdint>

#include "Platform/Linux/Input/KeyNames.h"

struct SDL_Window;

inline constexpr int32_t kCaptureWindowWidth = 640;
inline constexpr int32_t kCaptureWindowHeight = 480;

struct InputBindingChoice
{
    // False when the window was closed (or Escape ended a joystick capture).
    bool chosen = false;
    // Key mode: the key, mouse button or joystick button.
    KeyCode keyCode = 0;
    // Joystick mode: the controller's instance id and the legacy axis number.
    int32_t joystickInstance = 0;
    int32_t joystickAxis = 0;
};

class InputBindingCapture
{
public:
    InputBindingCapture() = default;
    ~InputBindingCapture();
    InputBindingCapture(const InputBindingCapture&) = delete;
    InputBindingCapture& operator=(const InputBindingCapture&) = delete;

    // The 640 x 480 window titled with the prompt, cleared to magenta and
    // shown once; then the input already pending is dropped, so that only
    // new input counts. False when SDL makes no window.
    bool Open(const char* prompt);
    // Polls without waiting until a choice is made or the window closes.
    InputBindingChoice Run(bool joystickMode);
    void Close();

    SDL_Window* GetWindow() const { return m_Window; }
    void* GetRenderer() const { return m_Renderer; }

private:
    SDL_Window* m_Window = nullptr;
    void* m_Renderer = nullptr;
};
