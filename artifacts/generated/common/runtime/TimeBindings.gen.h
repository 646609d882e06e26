#pragma once
// Native side of OrvixEngine.Time: each call reads or writes the time
// manager; doubles are handed to scripts as floats.
#include <cstdint>

#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace TimeBindings
{
float get_time();
float get_timeSinceLevelLoad();
float get_deltaTime();
float get_smoothDeltaTime();
int get_frameCount();
int get_renderedFrameCount();
float get_fixedDeltaTime();
float get_fixedTime();
float get_maximumDeltaTime();
float get_maximumParticleDeltaTime();
float get_unscaledTime();
float get_unscaledDeltaTime();
float get_fixedUnscaledTime();
float get_fixedUnscaledDeltaTime();
float get_timeScale();
bool get_inFixedTimeStep();
int get_captureFramerate();
void set_captureFramerate(int rate);
void set_fixedDeltaTime(float value);
void set_maximumDeltaTime(float value);
void set_maximumParticleDeltaTime(float value);
void set_timeScale(float value);
float get_realtimeSinceStartup();

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace TimeBindings
