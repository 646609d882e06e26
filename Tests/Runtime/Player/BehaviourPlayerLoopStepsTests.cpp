#include "Runtime/Player/BehaviourPlayerLoopSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourUpdateList.h"
#include "Runtime/Player/PlayingThisFrame.h"

namespace
{
// In all three lists; records which pass called it.
class PassRecorder : public Behaviour
{
public:
    PassRecorder() : Behaviour(kMemTest, kObjectCreateNormal), update(this), fixedUpdate(this), lateUpdate(this) {}
    void Update() override { calls.push_back("update"); }
    void FixedUpdate() override { calls.push_back("fixed"); }
    void LateUpdate() override { calls.push_back("late"); }
    void RegisterWithUpdateManager() override {}
    void UnregisterFromUpdateManager() override {}

    std::vector<std::string> calls;
    BehaviourListNode update;
    BehaviourListNode fixedUpdate;
    BehaviourListNode lateUpdate;
};

class BehaviourPlayerLoopStepsTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateBehaviourUpdateLists(); }
    void TearDown() override
    {
        DestroyBehaviourUpdateLists();
        LatchIsPlayingThisFrame(false);
    }
};

TEST_F(BehaviourPlayerLoopStepsTest, EachStepRunsItsListAndTheFixedStepOnlyWhilePlaying)
{
    struct Case
    {
        bool playing;
        std::vector<std::string> calls;
    };
    const Case cases[] = {{true, {"fixed", "update", "late"}}, {false, {"update", "late"}}};
    for (const Case& c : cases)
    {
        PassRecorder recorder;
        GetUpdateBehaviourUpdateList().AddBehaviour(recorder.update, 0);
        GetFixedUpdateBehaviourUpdateList().AddBehaviour(recorder.fixedUpdate, 0);
        GetLateUpdateBehaviourUpdateList().AddBehaviour(recorder.lateUpdate, 0);
        LatchIsPlayingThisFrame(c.playing);
        BehaviourFixedUpdate();
        BehaviourUpdate();
        BehaviourLateUpdate();
        EXPECT_EQ(recorder.calls, c.calls) << c.playing;
    }
}

TEST_F(BehaviourPlayerLoopStepsTest, StepsWithoutListsDoNothing)
{
    DestroyBehaviourUpdateLists();
    LatchIsPlayingThisFrame(true);
    BehaviourFixedUpdate();
    BehaviourUpdate();
    BehaviourLateUpdate();
    EXPECT_FALSE(BehaviourUpdateListsExist());
}
} // namespace
