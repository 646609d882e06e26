#pragma once
// Turns a platform's stream of pointer-contact reports into per-frame
// touches with phases, movement, tap counts and identifiers. The desktop
// player has no touch source; a platform layer with touch input drives it.
#include <cstdint>

#include "Runtime/Math/Vector2f.h"

enum TouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

// What GetTouch copies: the slot from id through the four floats.
struct Touch
{
    int32_t id;
    Vector2f position;
    Vector2f startPosition;
    Vector2f deltaPosition;
    float deltaTime;
    int32_t tapCount;
    int32_t phase;
    int32_t reserved;
    float ones[2];
    float zeros[4];
};

// A contact as the tracker keeps it: the reported touch and its bookkeeping.
struct TouchSlot : Touch
{
    int64_t lastTime;
    int32_t pointerId;
    int64_t lastFrame;
    int64_t beganFrame;
    int32_t pendingPhase;

    void Reset();
    bool IsEmpty() const { return id == -1; }
    bool HasEnded() const { return phase == kTouchEnded || phase == kTouchCanceled; }
};

class TouchTracker
{
public:
    static constexpr int32_t kSlotCount = 32;
    static constexpr int64_t kTapInterval = 150000;

    TouchTracker(bool singleTouchOnly, float dotsPerInch);
    TouchTracker(bool singleTouchOnly, int32_t capability, float dotsPerInch);
    virtual ~TouchTracker();
    TouchTracker(const TouchTracker&) = delete;
    TouchTracker& operator=(const TouchTracker&) = delete;

    void AddTouchReport(int32_t pointerId, int32_t phase, int64_t timestamp, int64_t unitsPerSecond, float x, float y);
    void UpdateTouch(int32_t pointerId, Vector2f position, int32_t phase, int64_t time, int64_t frameNumber);
    void Reset();
    void NextFrame();
    void AgeTouches();
    void MergeTaps();

    int32_t GetTouchCount() const;
    int32_t GetActiveTouchCount() const;
    bool GetTouch(int32_t index, Touch& touch) const;
    bool HasTouchWithPointerId(int32_t pointerId) const;
    int32_t FindSlotsWithPointerId(int32_t pointerId, TouchSlot** out) const;
    TouchSlot* AllocateSlot();
    void ExpireSlot(TouchSlot& slot);
    int32_t TakeLowestFreeId(int32_t slotId);
    int32_t GetMaxTapCountNear(int64_t time, Vector2f position) const;

    bool GetMultiTouchEnabled() const { return !m_SingleTouchOnly && m_MultiTouchEnabled; }
    void SetMultiTouchEnabled(bool enabled)
    {
        if (!m_SingleTouchOnly)
            m_MultiTouchEnabled = enabled;
    }
    bool GetCapability() const { return m_Capability; }
    bool GetSecondCapability() const { return m_SecondCapability; }
    bool IsSupported() const { return true; }

    int64_t GetFrame() const { return m_Frame; }
    const TouchSlot& GetSlot(int32_t index) const { return m_Slots[index]; }
    uint32_t GetUsedIds() const { return m_UsedIds; }

private:
    float TapRadiusSquared() const;
    bool WithinTapRadius(Vector2f a, Vector2f b) const;
    void StepSlots();
    void FreeId(int32_t id) { m_UsedIds &= ~(1u << id); }

    TouchSlot* m_Slots;
    uint32_t m_UsedIds = 0;
    int64_t m_Frame = 1;
    float m_DotsPerInch;
    bool m_Capability;
    bool m_SecondCapability = false;
    bool m_MultiTouchEnabled;
    bool m_SingleTouchOnly;
    mutable float m_TapRadiusSquared = -1.0f;
};
