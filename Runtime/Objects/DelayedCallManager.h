#pragma once
// Calls run later on behalf of an object: timed and repeating script
// invocations, coroutine resumptions and delayed destruction. The player loop
// runs the queue several times a frame, each pass with a mask of the calls it
// may run; a call whose object is gone by its due time is dropped.
#include <cstdint>

#include "Runtime/Objects/GameManager.h"

using DelayedCallback = int32_t (*)(Object* object, void* userData);
using DelayedCallCleanup = void (*)(void* userData);
using DelayedCallMatcher = bool (*)(void* userData, void* matchData);

enum DelayedCallMode : int32_t
{
    kRunFixedStep = 0x01,
    kRunFrame = 0x02,
    kRunFrameStart = 0x04,
    kWaitNextFrame = 0x08,
    kRunAfterSceneLoad = 0x10,
    kRunEndOfFrame = 0x20,
    kRunOnClear = 0x40,
};

// The clocks the queue is timed by. The time manager sits above this library
// and installs the reader; without one every clock and the frame count are 0.
struct GameClockValues
{
    double fixedTime = 0.0;
    double frameTime = 0.0;
    // The fixed-step clock while a fixed step runs, the frame clock otherwise.
    double activeTime = 0.0;
    int32_t frameCount = 0;
};
using GameClockReader = void (*)(GameClockValues& out);
void SetGameClockReader(GameClockReader reader);
GameClockValues ReadGameClocks();

struct DelayedCallQueue;

class DelayedCallManager : public GlobalGameManager
{
public:
    DelayedCallManager(MemoryLabel label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    // Runs the calls that still run at shutdown, then every clean-up.
    void CleanupBeforeDestroy() override;
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void CallDelayed(DelayedCallback callback, InstanceID object, void* userData, DelayedCallCleanup cleanup,
                     int32_t mode, float delay, float repeatRate);
    void CancelCallDelayed(InstanceID object, DelayedCallback callback, DelayedCallMatcher matcher, void* matchData);
    void CancelCallDelayed2(InstanceID object, DelayedCallback callbackA, DelayedCallback callbackB);
    void CancelAllCallDelayed(InstanceID object);
    bool HasDelayedCall(InstanceID object, DelayedCallback callback, DelayedCallMatcher matcher,
                        void* matchData) const;
    // One pass over the due calls whose mode shares a bit with the mask.
    virtual void Update(int32_t mask);

    size_t GetQueuedCallCount() const;
    int32_t GetPassNumber() const { return m_PassNumber; }

private:
    template<typename Match> void CancelMatching(Match&& match);
    void ClearQueue();

    DelayedCallQueue* m_Queue;
    int32_t m_PassNumber = 0;
};

void RegisterDelayedCallManagerClass();
// The manager of manager-context slot 8, or null.
DelayedCallManager* GetDelayedCallManager();
// Queues the object's destruction (mode 0x43) for the first fixed-step or
// per-frame pass at or after the delay, or for shutdown.
void DestroyObjectDelayed(Object* object, float delay);
