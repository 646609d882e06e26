#pragma once
// The game's clocks: the fixed-step clock, the frame clock and the active
// clock that scripts read, with the frame count. The frame pacing and the
// serialized settings build on these.
#include <cstdint>

#include "Runtime/Objects/GameManager.h"

struct TimeHolder
{
    double currentTime = 0.0;
    double lastTime = 0.0;
    double unscaledTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    float smoothingWeight = 0.0f;
    float inverseDeltaTime = 1.0f;
};

class TimeManager : public GlobalGameManager
{
public:
    TimeManager(MemoryLabel label, ObjectCreationMode mode);
    ~TimeManager() override = default;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    double GetCurTime() const { return m_ActiveTime.currentTime; }
    double GetFixedTime() const { return m_FixedTime.currentTime; }
    double GetFrameTime() const { return m_FrameTime.currentTime; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    bool IsInsideFixedStep() const { return m_InFixedTimeStep; }

    // Advances the frame clock to the given time and counts the frame.
    void AdvanceFrame(double frameTime);
    // The active clock is a copy of the fixed clock between these two.
    void BeginFixedStep(double fixedTime);
    void EndFixedStep();

private:
    TimeHolder m_FixedTime;
    TimeHolder m_FrameTime;
    TimeHolder m_ActiveTime;
    int32_t m_FrameCount = 0;
    int32_t m_RenderedFrameCount = 0;
    bool m_InFixedTimeStep = false;
};

// Registers the class (persistent type ID 5) and makes it the source of the
// clocks that the delayed-call queue reads.
void RegisterTimeManagerClass();
// The manager of manager-context slot 7; null when none is loaded.
TimeManager* TimeManagerInstance();
TimeManager* TimeManagerInstanceOrNull();
