#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include <xxhash.h>

#include "Runtime/Profiling/ProfilerManager.h"
#include "Runtime/Profiling/ProfilerSampler.h"
#include "Runtime/Profiling/ProfilerTime.h"
#include "Tests/Runtime/Profiling/AllocationCounter.h"
#include "Tests/Support/LogCapture.h"

namespace
{
struct StaticSamplerCase
{
    ProfilerSampler* sampler;
    const char* name;
    uint16_t group;
    int32_t idAfterRegistration;
};

const StaticSamplerCase kStaticSamplers[] = {
    {&gFrameTimeSampler, "FrameTime", 20, 6},
    {&gGCAllocSampler, "GC.Alloc", 19, 5},
    {&gCollectGlobalStatsSampler, "Profiler.CollectGlobalStats", 15, 4},
    {&gCollectAudioStatsSampler, "Profiler.CollectAudioStats", 15, 3},
    {&gCollectGPUSamplesSampler, "CollectGPUSamples", 15, 2},
    {&gGCCollectSampler, "GC.Collect", 13, 1},
};

// A registry of its own: no static samplers, so counts start at zero.
class SamplerRegistryTest : public ::testing::Test
{
protected:
    ProfilerManager manager{kMemProfiler};
};

void CountCall(void* counter, ProfilerSampler*)
{
    ++*static_cast<int*>(counter);
}
} // namespace

// Their ids are those of the last registry of the process (0 before any), so
// only the creation test checks them.
TEST(ProfilerSamplers, WithoutRegistryTheStaticSamplersExistAndOwnNothing)
{
    ASSERT_EQ(GetProfilerManager(), nullptr);
    for (const StaticSamplerCase& c : kStaticSamplers)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sampler->GetName(), c.name);
        EXPECT_EQ(c.sampler->GetGroup(), c.group);
        EXPECT_EQ(c.sampler->GetFlags(), 0);
        EXPECT_TRUE(c.sampler->GetName().IsReferenced()) << "a static sampler refers to its literal";
    }
    // The static list runs from the last built to the first.
    std::vector<std::string> listed;
    for (ProfilerSampler* s = GetStaticSamplerList(); s != nullptr; s = s->GetNextStatic())
        listed.push_back(s->GetName().c_str());
    const std::vector<std::string> expected = {
        "GC.Collect", "CollectGPUSamples", "Profiler.CollectAudioStats", "Profiler.CollectGlobalStats",
        "GC.Alloc",   "FrameTime"};
    EXPECT_EQ(listed, expected);
}

TEST(ProfilerSamplers, CreatingTheRegistryNumbersStaticSamplersInReverseAndNewOnesAfter)
{
    CreateProfilerManager();
    ProfilerManager* manager = GetProfilerManager();
    ASSERT_NE(manager, nullptr);
    for (const StaticSamplerCase& c : kStaticSamplers)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sampler->GetId(), c.idAfterRegistration);
        EXPECT_EQ(manager->FindSampler(c.name), c.sampler);
    }
    EXPECT_EQ(manager->GetOrCreateSampler("New.First", 1, 0)->GetId(), 7);
    EXPECT_EQ(manager->GetOrCreateSampler("New.Second", 1, 0)->GetId(), 8);
    CreateProfilerManager();
    EXPECT_EQ(GetProfilerManager(), manager) << "a second creation changes nothing";
    DestroyProfilerManager();
    EXPECT_EQ(GetProfilerManager(), nullptr);
    EXPECT_EQ(gFrameTimeSampler.GetId(), 6) << "ids stay as assigned";
}

TEST_F(SamplerRegistryTest, EmptyMapAnswersWithoutAllocatingAndGrowsAt64And43)
{
    const uint64_t before = orvix::test::ThreadAllocationCount();
    EXPECT_EQ(manager.FindSampler("Nothing"), nullptr);
    EXPECT_EQ(orvix::test::ThreadAllocationCount(), before);
    EXPECT_EQ(manager.GetBucketCount(), 0u);

    manager.GetOrCreateSampler("S0", 1, 0);
    EXPECT_EQ(manager.GetBucketCount(), 64u);
    EXPECT_EQ(manager.GetInsertsLeft(), 41u);
    for (int i = 1; i < 42; ++i)
        manager.GetOrCreateSampler(("S" + std::to_string(i)).c_str(), 1, 0);
    EXPECT_EQ(manager.GetBucketCount(), 64u) << "64 buckets take 42 entries";
    manager.GetOrCreateSampler("S42", 1, 0);
    EXPECT_EQ(manager.GetBucketCount(), 128u);
    EXPECT_EQ(manager.GetSamplerCount(), 43u);
    for (int i = 0; i < 43; ++i)
        EXPECT_NE(manager.FindSampler(("S" + std::to_string(i)).c_str()), nullptr) << i;
}

TEST_F(SamplerRegistryTest, MapOrderFollowsTheSeededNameHash)
{
    const char* names[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
    std::vector<std::pair<uint32_t, std::string>> expected;
    for (const char* name : names)
    {
        manager.GetOrCreateSampler(name, 1, 0);
        const uint32_t bucket = (XXH32(name, std::strlen(name), 0x8f37154b) >> 3) & 63;
        for (const auto& e : expected)
            ASSERT_NE(e.first, bucket) << "the names must land in distinct buckets";
        expected.emplace_back(bucket, name);
    }
    std::sort(expected.begin(), expected.end());
    dynamic_array<EngineString> listed(kMemProfiler);
    EXPECT_EQ(manager.GetSamplerNames(&listed), 5u);
    ASSERT_EQ(listed.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(listed[i], expected[i].second.c_str());
    EXPECT_EQ(manager.GetSamplerNames(nullptr), 5u);
}

TEST_F(SamplerRegistryTest, SameNameGivesTheSameSamplerAndAnotherGroupLogsEachTime)
{
    ProfilerSampler* first = manager.GetOrCreateSampler("Render.Opaque", 4, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFlags(), kSamplerCreatedByRegistry);
    EXPECT_EQ(manager.GetOrCreateSampler("Render.Opaque", 4, 0), first);
    EXPECT_EQ(first->GetId(), 1);

    orvix::test::LogMessageRecorder log;
    const char* message = "Profiler sampler Render.Opaque exists but has a different group";
    EXPECT_EQ(manager.GetOrCreateSampler("Render.Opaque", 5, 0), first);
    EXPECT_EQ(log.CountContaining(message), 1u);
    EXPECT_EQ(manager.GetOrCreateSampler("Render.Opaque", 6, 0), first);
    EXPECT_EQ(log.CountContaining(message), 2u);
    EXPECT_EQ(first->GetGroup(), 4);
}

TEST_F(SamplerRegistryTest, ScriptSamplersGoOnlyWhenForcedAndNamesComeBackWithNewIds)
{
    struct Case
    {
        uint16_t flags;
        bool force;
        bool destroyed;
    };
    const Case cases[] = {
        {0, false, true},
        {0, true, true},
        {kSamplerScriptMethod, false, false},
        {kSamplerScriptMethod, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " force " << c.force);
        ProfilerSampler* sampler = manager.GetOrCreateSampler("Script.Update", 1, c.flags);
        const int32_t id = sampler->GetId();
        manager.DestroySampler(sampler, c.force);
        ProfilerSampler* found = manager.FindSampler("Script.Update");
        EXPECT_EQ(found == nullptr, c.destroyed);
        if (c.destroyed)
        {
            EXPECT_GT(manager.GetOrCreateSampler("Script.Update", 1, 0)->GetId(), id);
        }
        manager.DestroySampler(manager.FindSampler("Script.Update"), true);
    }
    EXPECT_EQ(manager.GetSamplerCount(), 0u);
}

TEST_F(SamplerRegistryTest, DeletedBucketsAreReusedAndSkippedByLookups)
{
    for (int i = 0; i < 20; ++i)
        manager.GetOrCreateSampler(("Churn" + std::to_string(i)).c_str(), 1, 0);
    for (int i = 0; i < 20; i += 2)
        manager.DestroySampler(manager.FindSampler(("Churn" + std::to_string(i)).c_str()), false);
    for (int i = 1; i < 20; i += 2)
        EXPECT_NE(manager.FindSampler(("Churn" + std::to_string(i)).c_str()), nullptr) << i;
    const uint32_t left = manager.GetInsertsLeft();
    for (int i = 0; i < 20; i += 2)
        manager.GetOrCreateSampler(("Churn" + std::to_string(i)).c_str(), 1, 0);
    EXPECT_EQ(manager.GetSamplerCount(), 20u);
    EXPECT_LE(manager.GetInsertsLeft(), left);
}

TEST_F(SamplerRegistryTest, SixtySixthCallbackIsRefusedAndTheFirst65Run)
{
    int calls[66] = {};
    for (int i = 0; i < 65; ++i)
        manager.AddSamplerCreatedCallback(&CountCall, &calls[i]);
    orvix::test::LogMessageRecorder log;
    manager.AddSamplerCreatedCallback(&CountCall, &calls[65]);
    EXPECT_EQ(log.CountContaining("Callback registration failed. Increase kMaxCallback."), 1u);
    manager.GetOrCreateSampler("Announced", 1, 0);
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ(calls[i], 1) << i;
    EXPECT_EQ(calls[65], 0);

    // Removing an unknown pair changes nothing; a known one stops its calls.
    manager.RemoveSamplerCreatedCallback(&CountCall, &calls[65]);
    manager.RemoveSamplerCreatedCallback(&CountCall, &calls[0]);
    manager.GetOrCreateSampler("Announced.Again", 1, 0);
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 2);
    EXPECT_EQ(calls[64], 2);
}

TEST_F(SamplerRegistryTest, SamplersAfterAnIdAndEnablingAll)
{
    ProfilerSampler* a = manager.GetOrCreateSampler("A", 1, 0x0010);
    ProfilerSampler* b = manager.GetOrCreateSampler("B", 1, 0);
    dynamic_array<ProfilerSampler*> all(kMemProfiler);
    EXPECT_EQ(manager.GetSamplersAfter(0, all), 2);
    EXPECT_EQ(all.size(), 2u);
    dynamic_array<ProfilerSampler*> none(kMemProfiler);
    EXPECT_EQ(manager.GetSamplersAfter(2, none), 2);
    EXPECT_TRUE(none.empty());

    const uint16_t before[] = {a->GetFlags(), b->GetFlags()};
    manager.SetAllSamplersEnabled(false);
    EXPECT_EQ(a->GetFlags(), before[0] | kSamplerDisabled);
    EXPECT_EQ(b->GetFlags(), before[1] | kSamplerDisabled);
    manager.SetAllSamplersEnabled(true);
    EXPECT_EQ(a->GetFlags(), before[0]);
    EXPECT_EQ(b->GetFlags(), before[1]);
}

TEST(ProfilerSamplers, MetadataDescriptorsFillInOrderAndIgnoreUnknownTypes)
{
    ProfilerManager manager(kMemProfiler);
    ProfilerSampler* sampler = manager.GetOrCreateSampler("WithMetadata", 1, 0);
    sampler->ReserveMetadata(0);
    EXPECT_EQ(sampler->GetMetadata(), nullptr);
    sampler->ReserveMetadata(2);
    sampler->SetMetadataDesc("ignored", 12);
    sampler->SetMetadataDesc("count", 2);
    sampler->SetMetadataDesc("label", 8);
    sampler->SetMetadataDesc("no room", 3);
    ProfilerMarkerMetadata* first = sampler->GetMetadata();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, 2u);
    EXPECT_EQ(first->name, "count");
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->type, 8u);
    EXPECT_EQ(first->next->name, "label");
    EXPECT_EQ(first->next->next, nullptr);
}

TEST(ProfilerTime, TicksAreMicrosecondsAndConvertByAThousand)
{
    EXPECT_EQ(TicksToNanoseconds(1), 1000u);
    EXPECT_EQ(TicksToNanoseconds(60), 60000u);
    EXPECT_EQ(GetTicksToNanosecondsRatio().numerator, 1000u);
    EXPECT_EQ(GetTicksToNanosecondsRatio().denominator, 1u);
    const uint64_t a = GetProfilerTicks();
    const uint64_t b = GetProfilerTicks();
    EXPECT_LE(a, b);
    EXPECT_GT(a, uint64_t(1500000000) * 1000000u) << "microseconds since the epoch";
}
