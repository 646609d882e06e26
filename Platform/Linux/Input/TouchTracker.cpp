#include "Platform/Linux/Input/TouchTracker.h"

#include <cmath>

#include "Runtime/Logging/LogMessage.h"

namespace
{
constexpr float kCentimetresPerInchInverse = 0.393701f;
constexpr float kTapRadiusCentimetres = 0.4f;
constexpr float kMoveThreshold = 0.5f;

float DistanceSquared(Vector2f a, Vector2f b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool IsEndPhase(int32_t phase)
{
    return phase == kTouchEnded || phase == kTouchCanceled;
}
} // namespace

void TouchSlot::Reset()
{
    *this = TouchSlot{};
    id = -1;
    phase = kTouchCanceled;
    pointerId = -1;
    ones[0] = 1.0f;
    ones[1] = 1.0f;
}

TouchTracker::TouchTracker(bool singleTouchOnly, float dotsPerInch) : TouchTracker(singleTouchOnly, 0, dotsPerInch) {}

TouchTracker::TouchTracker(bool singleTouchOnly, int32_t capability, float dotsPerInch)
    : m_Slots(new TouchSlot[kSlotCount]), m_DotsPerInch(dotsPerInch), m_Capability(capability != 0),
      m_MultiTouchEnabled(!singleTouchOnly), m_SingleTouchOnly(singleTouchOnly)
{
    Reset();
}

TouchTracker::~TouchTracker()
{
    delete[] m_Slots;
}

void TouchTracker::Reset()
{
    for (int32_t i = 0; i < kSlotCount; ++i)
        m_Slots[i].Reset();
    m_UsedIds = 0;
    m_Frame = 1;
}

float TouchTracker::TapRadiusSquared() const
{
    if (m_TapRadiusSquared < 0.0f)
    {
        const float radius = kTapRadiusCentimetres * m_DotsPerInch * kCentimetresPerInchInverse;
        m_TapRadiusSquared = radius * radius;
    }
    return m_TapRadiusSquared;
}

bool TouchTracker::WithinTapRadius(Vector2f a, Vector2f b) const
{
    return DistanceSquared(a, b) < TapRadiusSquared();
}

void TouchTracker::AddTouchReport(int32_t pointerId, int32_t phase, int64_t timestamp, int64_t unitsPerSecond, float x,
                                  float y)
{
    if (!GetMultiTouchEnabled() && pointerId >= 1)
        return;
    if (unitsPerSecond <= 0)
        return;
    int64_t time;
    if (unitsPerSecond <= 1000000)
        time = timestamp * (1000000 / unitsPerSecond);
    else
        time = timestamp / (unitsPerSecond / 1000000);
    UpdateTouch(pointerId, Vector2f(x, y), phase, time, m_Frame);
}

void TouchTracker::UpdateTouch(int32_t pointerId, Vector2f position, int32_t phase, int64_t time, int64_t frameNumber)
{
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        TouchSlot& slot = m_Slots[i];
        if (!slot.IsEmpty() && slot.lastFrame < frameNumber && slot.HasEnded() && time - slot.lastTime > kTapInterval)
        {
            FreeId(slot.id);
            slot.Reset();
        }
    }

    TouchSlot* collected[kSlotCount];
    const int32_t count = FindSlotsWithPointerId(pointerId, collected);
    int32_t tapCandidate = 0;
    TouchSlot* chosen = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        TouchSlot* slot = collected[i];
        const bool live = !IsEndPhase(slot->phase) && !IsEndPhase(slot->pendingPhase);
        if (slot->IsEmpty() || live)
        {
            if (phase != kTouchBegan)
            {
                if (chosen != nullptr && !chosen->IsEmpty())
                    ExpireSlot(*chosen);
                chosen = slot;
            }
        }
        else if (phase == kTouchBegan)
        {
            if (slot->lastFrame < frameNumber)
                chosen = slot;
            if (time - slot->lastTime < kTapInterval && WithinTapRadius(slot->position, position))
                tapCandidate = slot->tapCount;
        }
    }

    if (chosen != nullptr && phase != kTouchBegan)
    {
        if (IsEndPhase(phase))
        {
            if (frameNumber == chosen->beganFrame)
                chosen->pendingPhase = phase;
            else
                chosen->phase = phase;
            if (phase == kTouchCanceled)
            {
                for (int32_t i = 0; i < kSlotCount; ++i)
                {
                    TouchSlot& other = m_Slots[i];
                    if (&other != chosen && !other.IsEmpty() && !other.HasEnded())
                        other.pendingPhase = kTouchCanceled;
                }
            }
        }
        else if (phase == kTouchMoved)
        {
            if (chosen->phase == kTouchStationary &&
                DistanceSquared(position, chosen->position) >= kMoveThreshold * kMoveThreshold)
                chosen->phase = kTouchMoved;
        }
        if (std::fabs(chosen->position.x) > 0.00001f || std::fabs(chosen->position.y) > 0.00001f)
        {
            chosen->deltaPosition.x += position.x - chosen->position.x;
            chosen->deltaPosition.y += position.y - chosen->position.y;
        }
        chosen->position = position;
        if (chosen->lastTime != 0)
            chosen->deltaTime += static_cast<float>(time - chosen->lastTime) / 1000000.0f;
        chosen->lastTime = time;
        chosen->lastFrame = frameNumber;
        return;
    }
    if (phase != kTouchBegan)
        return;

    if (chosen == nullptr)
        chosen = AllocateSlot();
    if (chosen == nullptr)
        return;
    chosen->tapCount = tapCandidate + 1;
    chosen->position = position;
    chosen->startPosition = position;
    chosen->pointerId = pointerId;
    chosen->lastTime = time;
    chosen->phase = kTouchBegan;
    chosen->pendingPhase = 0;
    chosen->ones[0] = 1.0f;
    chosen->ones[1] = 1.0f;
    for (float& zero : chosen->zeros)
        zero = 0.0f;
    chosen->beganFrame = frameNumber;
    chosen->lastFrame = frameNumber;
    chosen->id = TakeLowestFreeId(chosen->id);
}

void TouchTracker::StepSlots()
{
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        TouchSlot& slot = m_Slots[i];
        if (slot.IsEmpty() || slot.HasEnded())
            continue;
        slot.deltaPosition = Vector2f(0.0f, 0.0f);
        slot.deltaTime = 0.0f;
        slot.lastFrame = m_Frame;
        if (IsEndPhase(slot.pendingPhase))
        {
            slot.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
        }
        else
        {
            slot.phase = kTouchStationary;
        }
    }
}

void TouchTracker::NextFrame()
{
    ++m_Frame;
    StepSlots();
}

void TouchTracker::AgeTouches()
{
    StepSlots();
}

void TouchTracker::MergeTaps()
{
    for (int32_t q = 0; q < kSlotCount; ++q)
    {
        TouchSlot& tap = m_Slots[q];
        if (tap.IsEmpty() || tap.beganFrame != m_Frame || tap.lastFrame != m_Frame || !IsEndPhase(tap.pendingPhase) ||
            tap.HasEnded())
            continue;
        TouchSlot* later = nullptr;
        for (int32_t p = 0; p < kSlotCount; ++p)
        {
            TouchSlot& other = m_Slots[p];
            if (p == q || other.IsEmpty() || other.beganFrame != m_Frame || other.lastFrame != m_Frame)
                continue;
            if (other.pointerId == tap.pointerId && other.tapCount > tap.tapCount &&
                other.lastTime - tap.lastTime <= kTapInterval - 1 && WithinTapRadius(other.position, tap.position) &&
                !other.HasEnded())
            {
                later = &other;
                break;
            }
        }
        if (later != nullptr)
        {
            ExpireSlot(tap);
            later->id = TakeLowestFreeId(later->id);
        }
        else
        {
            tap.id = TakeLowestFreeId(tap.id);
        }
    }
}

int32_t TouchTracker::GetTouchCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (!m_Slots[i].IsEmpty() && m_Slots[i].lastFrame == m_Frame)
            ++count;
    return count;
}

int32_t TouchTracker::GetActiveTouchCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (!m_Slots[i].IsEmpty() && !m_Slots[i].HasEnded())
            ++count;
    return count;
}

bool TouchTracker::GetTouch(int32_t index, Touch& touch) const
{
    int32_t seen = 0;
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        const TouchSlot& slot = m_Slots[i];
        if (slot.IsEmpty() || slot.lastFrame != m_Frame)
            continue;
        if (seen++ != index)
            continue;
        touch = static_cast<const Touch&>(slot);
        return true;
    }
    return false;
}

bool TouchTracker::HasTouchWithPointerId(int32_t pointerId) const
{
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (m_Slots[i].pointerId == pointerId)
            return true;
    return false;
}

int32_t TouchTracker::FindSlotsWithPointerId(int32_t pointerId, TouchSlot** out) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (m_Slots[i].pointerId == pointerId)
            out[count++] = &m_Slots[i];
    return count;
}

TouchSlot* TouchTracker::AllocateSlot()
{
    int32_t id = -1;
    for (int32_t bit = 0; bit < kSlotCount; ++bit)
    {
        if ((m_UsedIds & (1u << bit)) == 0)
        {
            id = bit;
            break;
        }
    }
    if (id < 0)
        return nullptr;
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        TouchSlot& slot = m_Slots[i];
        if (!slot.IsEmpty())
            continue;
        m_UsedIds |= 1u << id;
        slot.id = id;
        slot.deltaPosition = Vector2f(0.0f, 0.0f);
        slot.deltaTime = 0.0f;
        slot.pendingPhase = 0;
        return &slot;
    }
    return nullptr;
}

void TouchTracker::ExpireSlot(TouchSlot& slot)
{
    if (slot.IsEmpty())
    {
        LogMessage("Trying to expire empty touch slot!", 0, "", 0, kLogModeError, 0, 0, 0);
        return;
    }
    FreeId(slot.id);
    slot.Reset();
}

int32_t TouchTracker::TakeLowestFreeId(int32_t slotId)
{
    for (int32_t bit = 0; bit < slotId; ++bit)
    {
        if ((m_UsedIds & (1u << bit)) == 0)
        {
            m_UsedIds |= 1u << bit;
            FreeId(slotId);
            return bit;
        }
    }
    return slotId;
}

int32_t TouchTracker::GetMaxTapCountNear(int64_t time, Vector2f position) const
{
    int32_t best = 0;
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        const TouchSlot& slot = m_Slots[i];
        if (slot.IsEmpty())
            continue;
        const int64_t age = time - slot.lastTime;
        if (age >= 0 && age <= kTapInterval && WithinTapRadius(slot.position, position) && slot.tapCount > best)
            best = slot.tapCount;
    }
    return best;
}
