#include "Runtime/Player/Settings/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/ElapsedWallClock.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Runtime/Threading/SleepSeconds.h"

namespace
{
TypeRecord s_TimeManagerType = ORVIX_UNREGISTERED_TYPE_RECORD;

constexpr float kMinimumFixedDelta = 0.0001f;
constexpr float kMaximumFixedDelta = 10.0f;
constexpr float kMinimumFrameAdvance = 0.00001f;
constexpr float kDefaultFixedDelta = 0.02f;
constexpr int kSpinsBetweenClockChecks = 1000;
constexpr double kMostFixedStepsPerFrame = 1000000.0;
// A clock's value times this is the finest step it must still resolve:
// a double then rounds each step by less than 1/4096 of it.
constexpr double kClockResolution = 1.0 / 1099511627776.0;

TimeManager::ClockFunction g_Clock = &ElapsedWallClockSeconds;
TimeManager::SleepFunction g_Sleep = &SleepSeconds;

void ReadTimeManagerClocks(GameClockValues& out)
{
    const TimeManager* manager = TimeManagerInstanceOrNull();
    if (manager == nullptr)
        return;
    out.fixedTime = manager->GetFixedTime();
    out.frameTime = manager->GetFrameTime();
    out.activeTime = manager->GetCurTime();
    out.frameCount = manager->GetFrameCount();
}

void PauseProcessor()
{
    __builtin_ia32_pause();
}

// The snapshot is packed: each field at its own offset, native byte order.
class StateWriter
{
public:
    explicit StateWriter(uint8_t* bytes) : m_Bytes(bytes) {}
    template<class T> void Put(const T& value)
    {
        std::memcpy(m_Bytes + m_Offset, &value, sizeof(T));
        m_Offset += sizeof(T);
    }
    void Put(const TimeHolder& holder)
    {
        Put(holder.currentTime);
        Put(holder.lastTime);
        Put(holder.unscaledTime);
        Put(holder.deltaTime);
        Put(holder.unscaledDeltaTime);
        Put(holder.smoothDeltaTime);
        Put(holder.smoothingWeight);
        Put(holder.inverseDeltaTime);
    }

private:
    uint8_t* m_Bytes;
    size_t m_Offset = 0;
};

class StateReader
{
public:
    explicit StateReader(const uint8_t* bytes) : m_Bytes(bytes) {}
    template<class T> void Get(T& value)
    {
        std::memcpy(&value, m_Bytes + m_Offset, sizeof(T));
        m_Offset += sizeof(T);
    }
    void Get(bool& value)
    {
        value = m_Bytes[m_Offset++] != 0;
    }
    void Get(TimeHolder& holder)
    {
        Get(holder.currentTime);
        Get(holder.lastTime);
        Get(holder.unscaledTime);
        Get(holder.deltaTime);
        Get(holder.unscaledDeltaTime);
        Get(holder.smoothDeltaTime);
        Get(holder.smoothingWeight);
        Get(holder.inverseDeltaTime);
    }

private:
    const uint8_t* m_Bytes;
    size_t m_Offset = 0;
};

} // namespace

float InverseOrOne(float x)
{
    return x > kMinimumFrameAdvance ? 1.0f / x : 1.0f;
}

TimeManager::TimeManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_FixedTime.deltaTime = kDefaultFixedDelta;
    ResetTime(IsPlayModeActive());
    m_Frozen = false;
    m_InFixedTimeStep = false;
    m_LastFrameRateSync = 0.0;
}

const TypeRecord* TimeManager::GetClassType()
{
    return &s_TimeManagerType;
}

const TypeRecord* TimeManager::GetType() const
{
    return &s_TimeManagerType;
}

void TimeManager::SetClock(ClockFunction clock)
{
    g_Clock = clock != nullptr ? clock : &ElapsedWallClockSeconds;
}

void TimeManager::SetSleep(SleepFunction sleep)
{
    g_Sleep = sleep != nullptr ? sleep : &SleepSeconds;
}

double TimeManager::ReadClock()
{
    return g_Clock();
}

void TimeManager::Reset()
{
    GlobalGameManager::Reset();
    m_FixedTime.deltaTime = kDefaultFixedDelta;
    m_MaximumDeltaTime = 1.0f / 3.0f;
    m_TimeScale = 1.0f;
    m_MaximumParticleDeltaTime = 0.03f;
}

void TimeManager::AwakeAfterLoad(int32_t mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    // A NaN stored delta becomes the smallest step rather than staying NaN.
    m_FixedTime.deltaTime = std::isnan(m_FixedTime.deltaTime)
                                ? kMinimumFixedDelta
                                : std::clamp(m_FixedTime.deltaTime, kMinimumFixedDelta, kMaximumFixedDelta);
    m_MaximumDeltaTime = std::max(m_MaximumDeltaTime, m_FixedTime.deltaTime);
    m_MaximumParticleDeltaTime = std::max(m_MaximumParticleDeltaTime, m_FixedTime.deltaTime);
}

template<class Visitor> void TimeManager::TransferSettings(Visitor& transfer)
{
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumDeltaTime, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
    transfer.Transfer(m_MaximumParticleDeltaTime, "Maximum Particle Timestep");
}

void TimeManager::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    TransferSettings(transfer);
}

void TimeManager::VirtualTransfer(BinaryReadTransfer& transfer)
{
    TransferSettings(transfer);
}

void TimeManager::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    TransferSettings(transfer);
}

void TimeManager::VirtualTransfer(SafeReadTransfer& transfer)
{
    TransferSettings(transfer);
}

void TimeManager::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    // The settings hold no references.
    (void)transfer;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderedFrameCount;
    if (m_Frozen)
        return;

    const double now = ReadClock();
    const double realtime = now - m_TimeReference;
    m_FrameTime.unscaledDeltaTime = static_cast<float>(realtime - m_FrameTime.unscaledTime);
    m_FrameTime.unscaledTime = realtime;

    const double current = m_FrameTime.currentTime;
    double next;
    if (m_CaptureFrameRate > 0)
    {
        next = current + static_cast<double>((1.0f / static_cast<float>(m_CaptureFrameRate)) * m_TimeScale);
    }
    else if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }
    else if (m_FixedDeltaNextFrame)
    {
        next = current + static_cast<double>(kDefaultFixedDelta * m_TimeScale);
    }
    else
    {
        const double elapsed = (now - m_ZeroTime) - current;
        if (elapsed > static_cast<double>(m_MaximumDeltaTime))
            next = current + static_cast<double>(m_MaximumDeltaTime * m_TimeScale);
        else if (elapsed < static_cast<double>(kMinimumFrameAdvance))
            next = current + static_cast<double>(kMinimumFrameAdvance * m_TimeScale);
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
            next = now - m_ZeroTime;
        else
            next = current + static_cast<double>(static_cast<float>(elapsed) * m_TimeScale);
    }

    m_FrameTime.lastTime = current;
    m_FrameTime.currentTime = next;
    m_FrameTime.deltaTime = static_cast<float>(next - current);
    m_FrameTime.inverseDeltaTime = InverseOrOne(m_FrameTime.deltaTime);
    m_ZeroTime = now - next;

    m_FrameTime.smoothingWeight = m_FrameTime.smoothingWeight * 0.8f + 0.2f;
    const float share = 0.2f / m_FrameTime.smoothingWeight;
    m_FrameTime.smoothDeltaTime = m_FrameTime.deltaTime * share + m_FrameTime.smoothDeltaTime * (1.0f - share);

    m_ActiveTime = m_FrameTime;
    if (m_FixedDeltaNextFrame)
    {
        m_FixedDeltaNextFrame = false;
        m_FrameTime.smoothingWeight = 0.0f;
    }
}

bool TimeManager::CheckFixedStep()
{
    const double next = m_FixedTime.currentTime + static_cast<double>(m_FixedTime.deltaTime);
    if (next > m_FrameTime.currentTime && !m_FirstFixedStep)
    {
        m_InFixedTimeStep = false;
        m_ActiveTime = m_FrameTime;
        return false;
    }
    m_FixedTime.lastTime = m_FixedTime.currentTime;
    if (!m_FirstFixedStep)
        m_FixedTime.currentTime = next;
    if (m_TimeScale != 0.0f)
    {
        const double unscaled = (m_FixedTime.currentTime - m_FrameTime.currentTime) / static_cast<double>(m_TimeScale) +
                                m_FrameTime.unscaledTime;
        m_FixedTime.unscaledDeltaTime = static_cast<float>(unscaled - m_FixedTime.unscaledTime);
        m_FixedTime.unscaledTime = unscaled;
    }
    m_InFixedTimeStep = true;
    m_FirstFixedStep = false;
    m_ActiveTime = m_FixedTime;
    return true;
}

bool TimeManager::IsFixedStepDue() const
{
    const double next = m_FixedTime.currentTime + static_cast<double>(m_FixedTime.deltaTime);
    return next <= m_FrameTime.currentTime || m_FirstFixedStep;
}

void TimeManager::WaitForTargetFrameRate(float rate)
{
    const double now = ReadClock();
    if (!(rate > 0.0f))
    {
        m_LastFrameRateSync = ReadClock();
        return;
    }
    const double frame = 1.0 / static_cast<double>(rate) - 0.0001;
    const double elapsed = now - m_LastFrameRateSync;
    if (std::fabs(elapsed) <= 0.000001 && IsInteractiveSession())
    {
        m_LastFrameRateSync = ReadClock();
        return;
    }
    // The clock follows the time of day: set back, it would ask for a sleep of
    // the whole step back. The cadence starts again from now instead.
    if (elapsed < 0.0)
    {
        m_LastFrameRateSync = ReadClock();
        return;
    }
    if (!(frame > elapsed))
    {
        m_LastFrameRateSync = ReadClock();
        return;
    }
    g_Sleep(std::min(frame - elapsed, frame));

    double reference = ReadClock();
    int spins = 0;
    while (true)
    {
        const double clock = ReadClock();
        if (clock - m_LastFrameRateSync >= frame)
            break;
        // A clock set back while spinning would keep the spin going as long.
        if (clock < m_LastFrameRateSync)
        {
            m_LastFrameRateSync = ReadClock();
            return;
        }
        PauseProcessor();
        if (++spins >= kSpinsBetweenClockChecks)
        {
            const double check = ReadClock();
            if (check == reference)
            {
                m_LastFrameRateSync = ReadClock();
                return;
            }
            reference = check;
            spins = 0;
        }
    }
    m_LastFrameRateSync += frame;
}

void TimeManager::ResetTime(bool playing)
{
    m_FrameTime.currentTime = 0.0;
    m_FrameTime.lastTime = 0.0;
    m_FrameTime.unscaledTime = 0.0;
    m_FrameTime.deltaTime = playing ? kDefaultFixedDelta : 0.0f;
    m_FrameTime.inverseDeltaTime = playing ? 50.0f : 0.0f;
    m_FrameTime.unscaledDeltaTime = playing ? kDefaultFixedDelta : 0.0f;
    m_FrameTime.smoothDeltaTime = 0.0f;
    m_FrameTime.smoothingWeight = 0.0f;
    m_FixedTime.unscaledDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.currentTime = 0.0;
    m_FixedTime.lastTime = 0.0;
    m_FixedTime.unscaledTime = 0.0;
    m_FirstFrame = true;
    m_FixedDeltaNextFrame = true;
    m_FirstFixedStep = true;
    m_FrameCount = 0;
    m_RenderedFrameCount = 0;
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_ActiveTime = m_FrameTime;
    m_ZeroTime = ReadClock();
    m_TimeReference = ReadClock();
    m_SceneLoadOffset = 0.0;
    m_CaptureFrameRate = 0;
}

void TimeManager::ResetTimeSinceSceneLoad()
{
    m_FirstFrame = true;
    m_FixedDeltaNextFrame = true;
    m_SceneLoadOffset = -m_FrameTime.currentTime;
}

void TimeManager::SetFixedDeltaTime(float value)
{
    value = std::isnan(value) ? kMinimumFixedDelta : std::clamp(value, kMinimumFixedDelta, kMaximumFixedDelta);
    m_FixedTime.deltaTime = value;
    m_FixedTime.smoothDeltaTime = value;
    m_MaximumDeltaTime = std::max(m_MaximumDeltaTime, value);
    m_FixedTime.inverseDeltaTime = 1.0f / value;
}

void TimeManager::SetMaximumDeltaTime(float value)
{
    m_MaximumDeltaTime = std::max(m_FixedTime.deltaTime, value);
}

void TimeManager::SetMaximumParticleDeltaTime(float value)
{
    m_MaximumParticleDeltaTime = std::max(m_FixedTime.deltaTime, value);
}

void TimeManager::SetTimeScale(float value)
{
    if (value >= 0.0f && value <= 100.0f)
    {
        m_TimeScale = value;
        return;
    }
    LogMessage("Time.timeScale is out of range. Needs to be between 0 and 100.", 0, "", 0, kLogModeError, 0, 0, 0);
}

double TimeManager::ElapsedRealtime() const
{
    return ReadClock() - m_TimeReference;
}

void TimeManager::WriteState(dynamic_array<uint8_t>& out) const
{
    if (out.resize_uninitialized(kStateSize))
        WriteStateFields(out.data());
}

void TimeManager::WriteStateFields(uint8_t* bytes) const
{
    StateWriter writer(bytes);
    writer.Put(static_cast<uint8_t>(m_FirstFrame));
    writer.Put(static_cast<uint8_t>(m_FixedDeltaNextFrame));
    writer.Put(static_cast<uint8_t>(m_FirstFixedStep));
    writer.Put(m_FrameCount);
    writer.Put(m_RenderedFrameCount);
    writer.Put(m_Reserved);
    writer.Put(m_CaptureFrameRate);
    writer.Put(m_ZeroTime);
    writer.Put(m_TimeReference);
    writer.Put(m_SceneLoadOffset);
    writer.Put(static_cast<uint8_t>(m_Frozen));
    writer.Put(static_cast<uint8_t>(m_InFixedTimeStep));
    writer.Put(m_TimeScale);
    writer.Put(m_MaximumDeltaTime);
    writer.Put(m_MaximumParticleDeltaTime);
    writer.Put(m_LastFrameRateSync);
    writer.Put(m_FrameTime);
    writer.Put(m_FixedTime);
    writer.Put(m_ActiveTime);
}

namespace
{
bool IsFiniteHolder(const TimeHolder& holder)
{
    return std::isfinite(holder.currentTime) && std::isfinite(holder.lastTime) && std::isfinite(holder.unscaledTime) &&
           std::isfinite(holder.deltaTime) && std::isfinite(holder.unscaledDeltaTime) &&
           std::isfinite(holder.smoothDeltaTime) && std::isfinite(holder.smoothingWeight) &&
           std::isfinite(holder.inverseDeltaTime);
}
} // namespace

bool TimeManager::IsPlausibleState() const
{
    if (!IsFiniteHolder(m_FrameTime) || !IsFiniteHolder(m_FixedTime) || !IsFiniteHolder(m_ActiveTime))
        return false;
    if (!std::isfinite(m_ZeroTime) || !std::isfinite(m_TimeReference) || !std::isfinite(m_SceneLoadOffset) ||
        !std::isfinite(m_LastFrameRateSync))
        return false;
    const float fixedDelta = m_FixedTime.deltaTime;
    if (!(fixedDelta >= kMinimumFixedDelta && fixedDelta <= kMaximumFixedDelta))
        return false;
    if (!(m_TimeScale >= 0.0f && m_TimeScale <= 100.0f) || !(m_MaximumDeltaTime >= fixedDelta) ||
        !(m_MaximumParticleDeltaTime >= fixedDelta) || !std::isfinite(m_MaximumDeltaTime) ||
        !std::isfinite(m_MaximumParticleDeltaTime))
        return false;
    // Neither the fixed clock's lag behind the frame clock nor one capped
    // frame may ask for more fixed steps than a frame can run: beyond that
    // the fixed-step loop would not end.
    const double mostSteps = kMostFixedStepsPerFrame * static_cast<double>(fixedDelta);
    const double lag = m_FrameTime.currentTime - m_FixedTime.currentTime;
    if (!(lag <= mostSteps && static_cast<double>(m_MaximumDeltaTime) * m_TimeScale <= mostSteps))
        return false;
    // Every fixed step must move the fixed clock by its delta, give or take
    // a rounding: far from zero a double no longer resolves the step, and the
    // loop would not end. The clocks reach at most two frames' steps further.
    const double reach =
        std::max(std::fabs(m_FrameTime.currentTime), std::fabs(m_FixedTime.currentTime)) + 2.0 * mostSteps;
    return reach * kClockResolution <= static_cast<double>(fixedDelta);
}

bool TimeManager::ReadState(const void* data, size_t size)
{
    if (data == nullptr || size != kStateSize)
        return false;
    // A snapshot no manager could be in changes nothing: the current state
    // is kept to go back to.
    uint8_t saved[kStateSize];
    WriteStateFields(saved);
    ReadStateFields(data);
    if (IsPlausibleState())
        return true;
    ReadStateFields(saved);
    return false;
}

void TimeManager::ReadStateFields(const void* data)
{
    StateReader reader(static_cast<const uint8_t*>(data));
    reader.Get(m_FirstFrame);
    reader.Get(m_FixedDeltaNextFrame);
    reader.Get(m_FirstFixedStep);
    reader.Get(m_FrameCount);
    reader.Get(m_RenderedFrameCount);
    reader.Get(m_Reserved);
    reader.Get(m_CaptureFrameRate);
    reader.Get(m_ZeroTime);
    reader.Get(m_TimeReference);
    reader.Get(m_SceneLoadOffset);
    reader.Get(m_Frozen);
    reader.Get(m_InFixedTimeStep);
    reader.Get(m_TimeScale);
    reader.Get(m_MaximumDeltaTime);
    reader.Get(m_MaximumParticleDeltaTime);
    reader.Get(m_LastFrameRateSync);
    reader.Get(m_FrameTime);
    reader.Get(m_FixedTime);
    reader.Get(m_ActiveTime);
}

void RegisterTimeManagerClass()
{
    RegisterConcreteClass(s_TimeManagerType, "TimeManager", "Core", 5, GlobalGameManager::GetClassType(),
                          sizeof(TimeManager), &ProduceObjectOfClass<TimeManager>);
    SetGameClockReader(&ReadTimeManagerClocks);
}

TimeManager* TimeManagerInstance()
{
    return static_cast<TimeManager*>(GetGameManagerByIndex(kTimeManager));
}

TimeManager* TimeManagerInstanceOrNull()
{
    Object* manager = GetGameManagerByIndex2(kTimeManager);
    if (manager == nullptr || !manager->IsDerivedFrom(&s_TimeManagerType))
        return nullptr;
    return static_cast<TimeManager*>(manager);
}
