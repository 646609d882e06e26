#pragma once
// The splash screen: the game's logos, and the engine's own when asked, over
// the background colour or image while the first scene loads. A process-wide
// state machine on the wall clock, drawn with immediate-mode quads. Main
// thread only.
#include <cstdint>

class Material;

class SplashScreen
{
public:
    enum State : int32_t
    {
        kNotStarted = 0,
        kShowingLogos = 1,
        kFadingOut = 2,
        kDone = 3,
    };

    // The player settings' "m_ShowOrvixSplashScreen"; false without settings.
    static bool ShouldShow();
    static void Begin();
    // The fade lasts 0.5 seconds from now, whatever the logos' timings.
    static void BeginFadeOut();
    static void Stop();
    static bool IsFadingOrDone();
    // Paused time does not count towards the current logo or fade.
    static void SetPaused(bool paused);
    // Advances the timers without starting the splash; true once finished.
    static bool Update();
    static void Draw(bool clear);
    // The frame-rendering step's call after the cameras of each display.
    static void DrawOverFrame();

    static State GetState();
    // Null until the splash has started with the engine logo at hand.
    static const Material* GetMaterial();
    // Back to not started, the material released: the runtime clean-up's
    // step, and for tests.
    static void Reset();
    // The clock the timers read; the wall clock unless a test sets another.
    // Null restores the wall clock.
    static void SetClock(double (*clock)());
};
