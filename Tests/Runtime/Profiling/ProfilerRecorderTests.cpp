#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Profiling/ProfilerManager.h"
#include "Runtime/Profiling/ProfilerRecorder.h"
#include "Runtime/Profiling/ProfilerSampler.h"
#include "Runtime/Profiling/ProfilerTime.h"

namespace
{
struct Step
{
    enum Kind
    {
        kBegin,
        kEnd,
        kClose,
    } kind;
    uint64_t time;
    // Expected after a close.
    uint64_t nanoseconds;
    uint64_t count;
};

struct RecorderCase
{
    const char* name;
    std::vector<Step> steps;
};

const RecorderCase kCases[] = {
    {"one sample in one frame", {{Step::kBegin, 100, 0, 0}, {Step::kEnd, 160, 0, 0}, {Step::kClose, 1000, 60000, 1}}},
    {"a sample across a frame boundary",
     {{Step::kBegin, 900, 0, 0},
      {Step::kClose, 1000, 100000, 1},
      {Step::kEnd, 1030, 0, 0},
      {Step::kClose, 2000, 30000, 1}}},
    {"an end at depth 0 changes nothing",
     {{Step::kEnd, 50, 0, 0},
      {Step::kClose, 1000, 0, 0},
      {Step::kBegin, 10, 0, 0},
      {Step::kEnd, 20, 0, 0},
      {Step::kEnd, 500, 0, 0},
      {Step::kClose, 2000, 10000, 1}}},
    {"nested samples add up",
     {{Step::kBegin, 0, 0, 0},
      {Step::kBegin, 10, 0, 0},
      {Step::kEnd, 20, 0, 0},
      {Step::kEnd, 40, 0, 0},
      {Step::kClose, 100, 50000, 2}}},
};

class RecorderTest : public ::testing::Test
{
protected:
    ProfilerManager manager{kMemProfiler};
};
} // namespace

TEST_F(RecorderTest, FrameSumsAndCounts)
{
    for (const RecorderCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ProfilerSampler* sampler = manager.GetOrCreateSampler(c.name, 1, 0);
        ProfilerRecorder* recorder = manager.GetOrCreateRecorder(sampler);
        ASSERT_NE(recorder, nullptr);
        for (const Step& step : c.steps)
        {
            if (step.kind == Step::kBegin)
                recorder->Record(step.time, ProfilerRecorder::kBegin);
            else if (step.kind == Step::kEnd)
                recorder->Record(step.time, ProfilerRecorder::kEnd);
            else
            {
                recorder->CloseFrame(step.time);
                EXPECT_EQ(recorder->GetElapsedNanoseconds(), step.nanoseconds) << "closed at " << step.time;
                EXPECT_EQ(recorder->GetSampleBlockCount(), step.count) << "closed at " << step.time;
            }
        }
        manager.ReleaseRecorder(recorder);
    }
}

TEST_F(RecorderTest, OtherKindsDoNothingAndResetKeepsTheLastValues)
{
    ProfilerRecorder* recorder = manager.GetOrCreateRecorder(manager.GetOrCreateSampler("Kinds", 1, 0));
    recorder->Record(10, 0);
    recorder->Record(20, 1);
    recorder->CloseFrame(100);
    recorder->Record(5, 2);
    recorder->Record(5, -1);
    recorder->Record(30, 0);
    recorder->Reset();
    recorder->CloseFrame(200);
    EXPECT_EQ(recorder->GetSampleBlockCount(), 0u);
    EXPECT_EQ(recorder->GetElapsedNanoseconds(), 0u);
    manager.ReleaseRecorder(recorder);
}

TEST_F(RecorderTest, SharedByReferenceAndEnabledThroughTheSamplerFlag)
{
    ProfilerSampler* sampler = manager.GetOrCreateSampler("Shared", 1, 0);
    EXPECT_EQ(manager.GetOrCreateRecorder(nullptr), nullptr);
    ProfilerRecorder* first = manager.GetOrCreateRecorder(sampler);
    ProfilerRecorder* second = manager.GetOrCreateRecorder(sampler);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->m_References, 2u);
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_NE(sampler->GetFlags() & kSamplerRecorderEnabled, 0);
    manager.ReleaseRecorder(first);
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_EQ(sampler->GetRecorder(), first);
    manager.ReleaseRecorder(first);
    EXPECT_EQ(sampler->GetRecorder(), nullptr);
    EXPECT_EQ(sampler->GetFlags() & kSamplerRecorderEnabled, 0);
    EXPECT_EQ(manager.GetRecorderCount(), 0u);
}

TEST_F(RecorderTest, DisablingWithAnOpenSampleKeepsThePartialFrame)
{
    ProfilerRecorder* recorder = manager.GetOrCreateRecorder(manager.GetOrCreateSampler("Partial", 1, 0));
    recorder->Record(GetProfilerTicks(), 0);
    recorder->SetEnabled(false);
    EXPECT_FALSE(recorder->IsEnabled());
    EXPECT_EQ(recorder->GetSampleBlockCount(), 1u);
    // Disabled recorders keep their values through the per-frame update.
    manager.UpdateRecordersAt(uint64_t(1) << 62);
    EXPECT_EQ(recorder->GetSampleBlockCount(), 1u);
    EXPECT_LT(recorder->GetElapsedNanoseconds(), uint64_t(10) * 1000 * 1000 * 1000);
    recorder->SetEnabled(true);
    manager.ReleaseRecorder(recorder);
}

TEST_F(RecorderTest, ReleasedRecorderSurvivesOneUpdateAndIsFreedByTheNext)
{
    ProfilerSampler* sampler = manager.GetOrCreateSampler("Released", 1, 0);
    manager.ReleaseRecorder(manager.GetOrCreateRecorder(sampler));
    EXPECT_EQ(manager.GetReleasedRecorderCount(), 1u);
    manager.UpdateRecorders();
    EXPECT_EQ(manager.GetReleasedRecorderCount(), 1u);
    manager.UpdateRecorders();
    EXPECT_EQ(manager.GetReleasedRecorderCount(), 0u);
    // A new recorder for the sampler is a fresh one.
    ProfilerRecorder* again = manager.GetOrCreateRecorder(sampler);
    EXPECT_EQ(again->m_References, 1u);
    manager.ReleaseRecorder(again);
}

TEST_F(RecorderTest, UpdateClosesOnlyEnabledRecorders)
{
    ProfilerRecorder* on = manager.GetOrCreateRecorder(manager.GetOrCreateSampler("On", 1, 0));
    ProfilerRecorder* off = manager.GetOrCreateRecorder(manager.GetOrCreateSampler("Off", 1, 0));
    on->Record(100, 0);
    on->Record(150, 1);
    off->Record(100, 0);
    off->Record(150, 1);
    off->CloseFrame(200);
    off->Record(300, 0);
    off->Record(400, 1);
    off->SetEnabled(false);
    const uint64_t offCount = off->GetSampleBlockCount();
    manager.UpdateRecordersAt(1000);
    EXPECT_EQ(on->GetElapsedNanoseconds(), 50000u);
    EXPECT_EQ(off->GetSampleBlockCount(), offCount);
    manager.ReleaseRecorder(on);
    manager.ReleaseRecorder(off);
}

TEST_F(RecorderTest, DestroyingTheSamplerDetachesItsRecorder)
{
    struct Case
    {
        const char* name;
        bool releaseBeforeTheManagerGoes;
    };
    const Case cases[] = {{"released by its holder", true}, {"still held when the registry goes", false}};
    for (const Case& c : cases)
    {
        ProfilerManager local{kMemProfiler};
        ProfilerSampler* sampler = local.GetOrCreateSampler("Doomed", 1, 0);
        ProfilerRecorder* recorder = local.GetOrCreateRecorder(sampler);
        recorder->Record(100, ProfilerRecorder::kBegin);
        recorder->Record(160, ProfilerRecorder::kEnd);
        local.DestroySampler(sampler, true);
        EXPECT_EQ(recorder->GetSampler(), nullptr) << c.name;
        EXPECT_FALSE(recorder->IsEnabled()) << c.name;
        recorder->SetEnabled(true);
        EXPECT_FALSE(recorder->IsEnabled()) << c.name;
        // The frame update and the registry's teardown pass over it.
        local.UpdateRecordersAt(1000);
        EXPECT_EQ(recorder->GetSampleBlockCount(), 0u) << c.name;
        if (c.releaseBeforeTheManagerGoes)
        {
            local.ReleaseRecorder(recorder);
            EXPECT_EQ(local.GetRecorderCount(), 0u) << c.name;
            EXPECT_EQ(local.GetReleasedRecorderCount(), 1u) << c.name;
        }
        // The name is free again and its new sampler starts without a recorder.
        ProfilerSampler* again = local.GetOrCreateSampler("Doomed", 1, 0);
        EXPECT_EQ(again->GetRecorder(), nullptr) << c.name;
    }
}
