#pragma once
// The game's clocks: frame time with its delta, the fixed-step clock, the
// active clock that scripts read, unscaled time, the time scale, the frame
// counters and the frame pacing. The global manager of manager-context slot
// 7; its four settings are serialized. Main thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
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

// 1 / x above 0.00001, else 1.
float InverseOrOne(float x);

class TimeManager : public GlobalGameManager
{
public:
    // The real clock and the sleep of the pacing; the player's are the wall
    // clock and the thread layer's sleep.
    using ClockFunction = double (*)();
    using SleepFunction = void (*)(double seconds);

    static constexpr size_t kStateSize = 197;

    TimeManager(MemoryLabel label, ObjectCreationMode mode);
    ~TimeManager() override = default;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void Reset() override;
    void AwakeAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    // The per-frame advance of the frame clock.
    virtual void Update();
    // True while a fixed step is due: the fixed clock then advances one step
    // and becomes the active clock; false switches back to frame time.
    bool CheckFixedStep();
    bool IsFixedStepDue() const;
    void WaitForTargetFrameRate(float rate);

    void ResetTime(bool playing);
    void ResetTimeSinceSceneLoad();
    void SetNextFrameFixedDelta() { m_FixedDeltaNextFrame = true; }

    void SetFixedDeltaTime(float value);
    void SetMaximumDeltaTime(float value);
    void SetMaximumParticleDeltaTime(float value);
    void SetTimeScale(float value);
    void SetCaptureFrameRate(int32_t rate) { m_CaptureFrameRate = rate; }

    // Seconds of the real clock since the last reset.
    double ElapsedRealtime() const;

    // The 197-byte snapshot another node of a cluster mirrors.
    void WriteState(dynamic_array<uint8_t>& out) const;
    // False, changing nothing, unless exactly kStateSize bytes are given that
    // hold a state a manager can be in: finite times, settings in their
    // ranges and a fixed clock at most about one frame behind.
    bool ReadState(const void* data, size_t size);

    const TimeHolder& GetActiveTime() const { return m_ActiveTime; }
    const TimeHolder& GetFrameTimeHolder() const { return m_FrameTime; }
    const TimeHolder& GetFixedTimeHolder() const { return m_FixedTime; }
    double GetCurTime() const { return m_ActiveTime.currentTime; }
    double GetFixedTime() const { return m_FixedTime.currentTime; }
    double GetFrameTime() const { return m_FrameTime.currentTime; }
    double GetTimeSinceSceneLoad() const { return m_ActiveTime.currentTime + m_SceneLoadOffset; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumDeltaTime; }
    float GetMaximumParticleDeltaTime() const { return m_MaximumParticleDeltaTime; }
    float GetTimeScale() const { return m_TimeScale; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetRenderedFrameCount() const { return m_RenderedFrameCount; }
    int32_t GetCaptureFrameRate() const { return m_CaptureFrameRate; }
    bool IsInsideFixedStep() const { return m_InFixedTimeStep; }
    double GetLastFrameRateSync() const { return m_LastFrameRateSync; }
    // The real clock's reading that real time since start-up counts from.
    double GetTimeReference() const { return m_TimeReference; }

    static void SetClock(ClockFunction clock);
    static void SetSleep(SleepFunction sleep);
    static double ReadClock();

private:
    template<class Visitor> void TransferSettings(Visitor& transfer);
    void WriteStateFields(uint8_t* bytes) const;
    void ReadStateFields(const void* data);
    bool IsPlausibleState() const;

    TimeHolder m_FixedTime;
    TimeHolder m_FrameTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrame = true;
    bool m_FixedDeltaNextFrame = true;
    bool m_FirstFixedStep = true;
    int32_t m_FrameCount = 0;
    int32_t m_RenderedFrameCount = 0;
    int32_t m_Reserved = 0;
    int32_t m_CaptureFrameRate = 0;
    double m_ZeroTime = 0.0;
    double m_TimeReference = 0.0;
    double m_SceneLoadOffset = 0.0;
    bool m_Frozen = false;
    bool m_InFixedTimeStep = false;
    float m_TimeScale = 1.0f;
    float m_MaximumDeltaTime = 1.0f / 3.0f;
    float m_MaximumParticleDeltaTime = 0.03f;
    double m_LastFrameRateSync = 0.0;
};

// Registers the class (persistent type ID 5) and makes it the source of the
// clocks that the delayed-call queue reads.
void RegisterTimeManagerClass();
// The manager of manager-context slot 7; null when none is loaded.
TimeManager* TimeManagerInstance();
TimeManager* TimeManagerInstanceOrNull();
