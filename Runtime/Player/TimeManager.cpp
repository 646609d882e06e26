#include "Runtime/Player/TimeManager.h"

#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_TimeManagerType = ORVIX_UNREGISTERED_TYPE_RECORD;

void AdvanceHolder(TimeHolder& holder, double time)
{
    holder.lastTime = holder.currentTime;
    holder.currentTime = time;
    holder.deltaTime = static_cast<float>(holder.currentTime - holder.lastTime);
    holder.inverseDeltaTime = holder.deltaTime > 0.00001f ? 1.0f / holder.deltaTime : 1.0f;
}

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
} // namespace

TimeManager::TimeManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_FixedTime.deltaTime = 0.02f;
}

const TypeRecord* TimeManager::GetClassType()
{
    return &s_TimeManagerType;
}

const TypeRecord* TimeManager::GetType() const
{
    return &s_TimeManagerType;
}

void TimeManager::AdvanceFrame(double frameTime)
{
    ++m_FrameCount;
    ++m_RenderedFrameCount;
    AdvanceHolder(m_FrameTime, frameTime);
    if (!m_InFixedTimeStep)
        m_ActiveTime = m_FrameTime;
}

void TimeManager::BeginFixedStep(double fixedTime)
{
    AdvanceHolder(m_FixedTime, fixedTime);
    m_ActiveTime = m_FixedTime;
    m_InFixedTimeStep = true;
}

void TimeManager::EndFixedStep()
{
    m_ActiveTime = m_FrameTime;
    m_InFixedTimeStep = false;
}

void RegisterTimeManagerClass()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = GlobalGameManager::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<TimeManager>;
    descriptor.init.className = "TimeManager";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = 5;
    descriptor.init.size = sizeof(TimeManager);
    descriptor.type = &s_TimeManagerType;
    RegisterType(descriptor);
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
