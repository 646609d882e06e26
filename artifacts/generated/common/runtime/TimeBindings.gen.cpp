#include "artifacts/generated/common/runtime/TimeBindings.gen.h"

#include "Runtime/Player/Settings/TimeManager.h"

namespace TimeBindings
{
namespace
{
TimeManager& Time()
{
    return *TimeManagerInstance();
}
} // namespace

float get_time()
{
    return static_cast<float>(Time().GetCurTime());
}

float get_timeSinceLevelLoad()
{
    return static_cast<float>(Time().GetTimeSinceSceneLoad());
}

float get_deltaTime()
{
    return Time().GetActiveTime().deltaTime;
}

float get_smoothDeltaTime()
{
    return Time().GetActiveTime().smoothDeltaTime;
}

int get_frameCount()
{
    return Time().GetFrameCount();
}

int get_renderedFrameCount()
{
    return Time().GetRenderedFrameCount();
}

float get_fixedDeltaTime()
{
    return Time().GetFixedDeltaTime();
}

float get_fixedTime()
{
    return static_cast<float>(Time().GetFixedTime());
}

float get_maximumDeltaTime()
{
    return Time().GetMaximumDeltaTime();
}

float get_maximumParticleDeltaTime()
{
    return Time().GetMaximumParticleDeltaTime();
}

float get_unscaledTime()
{
    return static_cast<float>(Time().GetActiveTime().unscaledTime);
}

float get_unscaledDeltaTime()
{
    return Time().GetActiveTime().unscaledDeltaTime;
}

float get_fixedUnscaledTime()
{
    return static_cast<float>(Time().GetFixedTimeHolder().unscaledTime);
}

float get_fixedUnscaledDeltaTime()
{
    return Time().GetFixedTimeHolder().unscaledDeltaTime;
}

float get_timeScale()
{
    return Time().GetTimeScale();
}

bool get_inFixedTimeStep()
{
    return Time().IsInsideFixedStep();
}

int get_captureFramerate()
{
    return Time().GetCaptureFrameRate();
}

void set_captureFramerate(int rate)
{
    Time().SetCaptureFrameRate(rate);
}

void set_fixedDeltaTime(float value)
{
    Time().SetFixedDeltaTime(value);
}

void set_maximumDeltaTime(float value)
{
    Time().SetMaximumDeltaTime(value);
}

void set_maximumParticleDeltaTime(float value)
{
    Time().SetMaximumParticleDeltaTime(value);
}

void set_timeScale(float value)
{
    Time().SetTimeScale(value);
}

float get_realtimeSinceStartup()
{
    return static_cast<float>(Time().ElapsedRealtime());
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Time::get_time", InternalCallAddress(&get_time)},
    {"OrvixEngine.Time::get_timeSinceLevelLoad", InternalCallAddress(&get_timeSinceLevelLoad)},
    {"OrvixEngine.Time::get_deltaTime", InternalCallAddress(&get_deltaTime)},
    {"OrvixEngine.Time::get_smoothDeltaTime", InternalCallAddress(&get_smoothDeltaTime)},
    {"OrvixEngine.Time::get_frameCount", InternalCallAddress(&get_frameCount)},
    {"OrvixEngine.Time::get_renderedFrameCount", InternalCallAddress(&get_renderedFrameCount)},
    {"OrvixEngine.Time::get_fixedDeltaTime", InternalCallAddress(&get_fixedDeltaTime)},
    {"OrvixEngine.Time::get_fixedTime", InternalCallAddress(&get_fixedTime)},
    {"OrvixEngine.Time::get_maximumDeltaTime", InternalCallAddress(&get_maximumDeltaTime)},
    {"OrvixEngine.Time::get_maximumParticleDeltaTime", InternalCallAddress(&get_maximumParticleDeltaTime)},
    {"OrvixEngine.Time::get_unscaledTime", InternalCallAddress(&get_unscaledTime)},
    {"OrvixEngine.Time::get_unscaledDeltaTime", InternalCallAddress(&get_unscaledDeltaTime)},
    {"OrvixEngine.Time::get_fixedUnscaledTime", InternalCallAddress(&get_fixedUnscaledTime)},
    {"OrvixEngine.Time::get_fixedUnscaledDeltaTime", InternalCallAddress(&get_fixedUnscaledDeltaTime)},
    {"OrvixEngine.Time::get_timeScale", InternalCallAddress(&get_timeScale)},
    {"OrvixEngine.Time::get_inFixedTimeStep", InternalCallAddress(&get_inFixedTimeStep)},
    {"OrvixEngine.Time::get_captureFramerate", InternalCallAddress(&get_captureFramerate)},
    {"OrvixEngine.Time::set_captureFramerate", InternalCallAddress(&set_captureFramerate)},
    {"OrvixEngine.Time::set_fixedDeltaTime", InternalCallAddress(&set_fixedDeltaTime)},
    {"OrvixEngine.Time::set_maximumDeltaTime", InternalCallAddress(&set_maximumDeltaTime)},
    {"OrvixEngine.Time::set_maximumParticleDeltaTime", InternalCallAddress(&set_maximumParticleDeltaTime)},
    {"OrvixEngine.Time::set_timeScale", InternalCallAddress(&set_timeScale)},
    {"OrvixEngine.Time::get_realtimeSinceStartup", InternalCallAddress(&get_realtimeSinceStartup)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace TimeBindings
