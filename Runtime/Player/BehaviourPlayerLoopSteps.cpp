#include "Runtime/Player/BehaviourPlayerLoopSteps.h"

#include "Runtime/Objects/BehaviourUpdateList.h"
#include "Runtime/Player/PlayingThisFrame.h"

// Before the Behaviour class is initialised (or after its clean-up) there
// are no lists and the steps do nothing.
void BehaviourFixedUpdate()
{
    if (IsPlayingThisFrame() && BehaviourUpdateListsExist())
        GetFixedUpdateBehaviourUpdateList().Update();
}

void BehaviourUpdate()
{
    if (BehaviourUpdateListsExist())
        GetUpdateBehaviourUpdateList().Update();
}

void BehaviourLateUpdate()
{
    if (BehaviourUpdateListsExist())
        GetLateUpdateBehaviourUpdateList().Update();
}
