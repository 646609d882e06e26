#include "Runtime/Objects/TransformChangeDispatch.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <vector>

#include "Runtime/Objects/TransformHierarchy.h"
#include "Runtime/Threading/JobScheduler.h"
#include "Runtime/Threading/JobTypes.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
int EightProcessors()
{
    return 8;
}

// The systems that classes registered with the process's dispatcher (the
// rect transform's, say), by bit, with their change kinds.
struct SystemRegistration
{
    int32_t bit;
    uint32_t kinds;
};

std::vector<SystemRegistration> SaveSystems()
{
    std::vector<SystemRegistration> systems;
    const TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr)
        return systems;
    for (int32_t bit = 0; bit < 64; ++bit)
    {
        if ((dispatch->GetRegisteredSystems() >> bit & 1u) == 0)
            continue;
        uint32_t kinds = 0;
        for (uint32_t kind = kTransformChangePosition; kind <= kTransformChangeAnimated; kind <<= 1)
        {
            if ((dispatch->GetSystemsForChangeKinds(kind) >> bit & 1u) != 0)
                kinds |= kind;
        }
        systems.push_back({bit, kinds});
    }
    return systems;
}

// Registers them again at their bits: a bit is the lowest free one, so the
// gaps are held by placeholders until the last is in.
void RestoreSystems(const std::vector<SystemRegistration>& systems)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    std::vector<int32_t> placeholders;
    for (const SystemRegistration& system : systems)
    {
        int32_t bit = dispatch->RegisterSystem(system.kinds);
        while (bit >= 0 && bit < system.bit)
        {
            dispatch->UnregisterSystem(bit);
            placeholders.push_back(dispatch->RegisterSystem(0));
            bit = dispatch->RegisterSystem(system.kinds);
        }
        ASSERT_EQ(bit, system.bit);
    }
    for (int32_t& placeholder : placeholders)
        dispatch->UnregisterSystem(placeholder);
}

// A fresh dispatcher per test and, optionally, a job scheduler with workers.
// The process's registrations come back afterwards: the classes that made
// them register once per process.
class TransformChangeDispatchTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        savedSystems = SaveSystems();
        if (const TransformChangeDispatch* process = GetTransformChangeDispatch())
            savedNoQueueSystems = process->GetNoQueueSystems();
        DestroyTransformChangeDispatch();
        CreateTransformChangeDispatch();
        dispatch = GetTransformChangeDispatch();
        if (GetParam() > 0)
        {
            SetJobProcessorCountFunction(&EightProcessors);
            CreateJobScheduler("Test", "Test Worker", GetParam());
        }
    }
    void TearDown() override
    {
        for (TransformHierarchy* h : made)
            DestroyTransformHierarchy(h);
        if (GetParam() > 0)
        {
            DestroyJobScheduler();
            SetJobProcessorCountFunction(nullptr);
        }
        DestroyTransformChangeDispatch();
        CreateTransformChangeDispatch();
        RestoreSystems(savedSystems);
        GetTransformChangeDispatch()->SetNoQueueSystems(savedNoQueueSystems);
    }

    std::vector<SystemRegistration> savedSystems;
    uint64_t savedNoQueueSystems = 0;

    // A flat hierarchy: node 0 with count - 1 children, all interested in
    // the given systems.
    TransformHierarchy& MakeHierarchy(uint32_t count, uint64_t interest)
    {
        TransformHierarchy* h = CreateTransformHierarchy(count, kMemTransform);
        h->CutFreeChainAfter(static_cast<int32_t>(count) - 1);
        for (uint32_t i = 0; i < count; ++i)
        {
            h->parentIndices[i] = i == 0 ? -1 : 0;
            h->subtreeSizes[i] = i == 0 ? static_cast<int32_t>(count) : 1;
            h->interest[i] = interest;
            h->changed[i] = 0;
            h->transforms[i] = nullptr;
        }
        made.push_back(h);
        return *h;
    }
    void Mark(TransformHierarchy& h, uint32_t node, uint64_t bits)
    {
        h.MarkChangedUpwards(static_cast<int32_t>(node), 0);
        h.changed[node] |= bits & h.interest[node];
        h.changedSystems |= bits & h.interest[node];
        dispatch->QueueHierarchy(h);
    }
    void ExpectPendingPositionsMatch()
    {
        const auto& pending = dispatch->GetPendingHierarchies();
        for (size_t i = 0; i < pending.size(); ++i)
            EXPECT_EQ(pending[i]->queuePosition, static_cast<int32_t>(i));
    }

    TransformChangeDispatch* dispatch = nullptr;
    std::vector<TransformHierarchy*> made;
};

struct BatchLog
{
    std::mutex mutex;
    std::vector<uint32_t> sizes;
    std::set<std::pair<const TransformHierarchy*, uint32_t>> seen;
    int completions = 0;
};

void RecordBatch(void* userData, uint32_t, const TransformHierarchyRef* refs, const uint64_t*, uint32_t count)
{
    BatchLog& log = *static_cast<BatchLog*>(userData);
    std::lock_guard<std::mutex> lock(log.mutex);
    log.sizes.push_back(count);
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_TRUE(log.seen.insert({refs[i].hierarchy, refs[i].nodeIndex}).second) << "delivered twice";
}

void RecordCompletion(void* userData)
{
    ++static_cast<BatchLog*>(userData)->completions;
}

TEST_P(TransformChangeDispatchTest, The65thSystemIsRefusedAndFreedBitsAreReusedLowestFirst)
{
    LogMessageRecorder recorder;
    std::vector<int32_t> systems;
    for (int i = 0; i < 64; ++i)
        systems.push_back(dispatch->RegisterSystem(kTransformChangePosition));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(systems[static_cast<size_t>(i)], i);
    EXPECT_EQ(dispatch->RegisterSystem(kTransformChangePosition), -1);
    EXPECT_EQ(recorder.CountContaining("Only up to 64 systems are supported in TransformChangeDispatch"), 1u);

    int32_t a = systems[40];
    int32_t b = systems[7];
    dispatch->UnregisterSystem(a);
    dispatch->UnregisterSystem(b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(dispatch->GetSystemsForChangeKinds(kTransformChangePosition) >> 7 & 1u, 0u);
    EXPECT_EQ(dispatch->RegisterSystem(0), 7) << "kinds 0 still take a bit";
    EXPECT_EQ(dispatch->RegisterSystem(kTransformChangeScale), 40);
    EXPECT_EQ(dispatch->GetSystemsForChangeKinds(kTransformChangeScale), uint64_t(1) << 40);
}

TEST_P(TransformChangeDispatchTest, BatchesHoldAtMost32Transforms)
{
    struct Case
    {
        uint32_t changed;
        std::vector<uint32_t> batches;
    } cases[] = {{32, {32}}, {33, {32, 1}}, {1, {1}}, {64, {32, 32}}};
    const int32_t system = dispatch->RegisterSystem(kTransformChangePosition);
    const uint64_t bit = uint64_t(1) << system;
    for (const Case& c : cases)
    {
        TransformHierarchy& h = MakeHierarchy(c.changed, bit);
        for (uint32_t n = 0; n < c.changed; ++n)
            Mark(h, n, bit);
        BatchLog log;
        dispatch->GatherChangesWithJobs(bit, &RecordBatch, &log, &RecordCompletion);
        EXPECT_EQ(log.sizes, c.batches) << c.changed;
        EXPECT_EQ(log.completions, 1);
        EXPECT_EQ(log.seen.size(), c.changed);
        for (uint32_t n = 0; n < c.changed; ++n)
            EXPECT_EQ(h.changed[n] & bit, 0u) << "gathered bits are cleared";
        EXPECT_EQ(h.queuePosition, -1);
    }
}

TEST_P(TransformChangeDispatchTest, AfterAGatherThePendingListHoldsExactlyTheHierarchiesWithBitsLeft)
{
    const int32_t first = dispatch->RegisterSystem(kTransformChangePosition);
    const int32_t second = dispatch->RegisterSystem(kTransformChangeRotation);
    const uint64_t a = uint64_t(1) << first;
    const uint64_t b = uint64_t(1) << second;
    std::vector<TransformHierarchy*> onlyA, both;
    for (int i = 0; i < 40; ++i)
    {
        TransformHierarchy& h = MakeHierarchy(3, a | b);
        const bool twoSystems = i % 3 == 0;
        Mark(h, static_cast<uint32_t>(i % 3), twoSystems ? (a | b) : a);
        (twoSystems ? both : onlyA).push_back(&h);
    }
    EXPECT_EQ(dispatch->GetPendingHierarchies().size(), 40u);
    ExpectPendingPositionsMatch();

    BatchLog log;
    dispatch->GatherChangesWithJobs(a, &RecordBatch, &log, nullptr);
    EXPECT_EQ(log.seen.size(), 40u);
    std::set<TransformHierarchy*> pending(dispatch->GetPendingHierarchies().begin(),
                                          dispatch->GetPendingHierarchies().end());
    EXPECT_EQ(pending, std::set<TransformHierarchy*>(both.begin(), both.end()));
    EXPECT_EQ(dispatch->GetPendingHierarchies().size(), both.size()) << "no duplicates";
    ExpectPendingPositionsMatch();
    for (TransformHierarchy* h : onlyA)
        EXPECT_EQ(h->queuePosition, -1);

    // The second system still receives its transforms later.
    BatchLog later;
    dispatch->GatherChangesWithJobs(b, &RecordBatch, &later, nullptr);
    EXPECT_EQ(later.seen.size(), both.size());
    EXPECT_TRUE(dispatch->GetPendingHierarchies().empty());
}

TEST_P(TransformChangeDispatchTest, GatherWithoutPendingBitsOnlyCompletes)
{
    const int32_t system = dispatch->RegisterSystem(kTransformChangePosition);
    const int32_t other = dispatch->RegisterSystem(kTransformChangePosition);
    TransformHierarchy& h = MakeHierarchy(2, uint64_t(1) << system);
    Mark(h, 1, uint64_t(1) << system);
    BatchLog log;
    dispatch->GatherChangesWithJobs(uint64_t(1) << other, &RecordBatch, &log, &RecordCompletion);
    EXPECT_TRUE(log.sizes.empty());
    EXPECT_EQ(log.completions, 1);
    EXPECT_EQ(h.queuePosition, 0) << "untouched";
    EXPECT_TRUE(dispatch->AnyTransformChanged(uint64_t(1) << system));
    EXPECT_FALSE(dispatch->AnyTransformChanged(uint64_t(1) << system)) << "a gather consumes the changes";
}

TEST_P(TransformChangeDispatchTest, QueueingKeepsOneEntryAndSkipsNoQueueSystems)
{
    const int32_t hasChanged = dispatch->RegisterSystem(kTransformChangePosition);
    const int32_t system = dispatch->RegisterSystem(kTransformChangePosition);
    dispatch->SetNoQueueSystems(uint64_t(1) << hasChanged);
    TransformHierarchy& h = MakeHierarchy(2, ~uint64_t(0));
    Mark(h, 0, uint64_t(1) << hasChanged);
    EXPECT_EQ(h.queuePosition, -1) << "only a no-queue system changed";
    EXPECT_NE(dispatch->GetPendingSystems() & (uint64_t(1) << hasChanged), 0u);
    Mark(h, 1, uint64_t(1) << system);
    Mark(h, 0, uint64_t(1) << system);
    EXPECT_EQ(dispatch->GetPendingHierarchies().size(), 1u);
    EXPECT_EQ(h.queuePosition, 0);
}

TEST_P(TransformChangeDispatchTest, ADestroyedQueuedHierarchyIsReplacedByTheLast)
{
    const int32_t system = dispatch->RegisterSystem(kTransformChangePosition);
    const uint64_t bit = uint64_t(1) << system;
    TransformHierarchy& h0 = MakeHierarchy(1, bit);
    TransformHierarchy& h1 = MakeHierarchy(1, bit);
    TransformHierarchy& h2 = MakeHierarchy(1, bit);
    for (TransformHierarchy* h : {&h0, &h1, &h2})
        Mark(*h, 0, bit);
    dispatch->RemoveHierarchy(h0);
    ASSERT_EQ(dispatch->GetPendingHierarchies().size(), 2u);
    EXPECT_EQ(dispatch->GetPendingHierarchies()[0], &h2);
    EXPECT_EQ(h2.queuePosition, 0);
    EXPECT_EQ(h0.queuePosition, -1);
    dispatch->RemoveHierarchy(h1);
    EXPECT_EQ(dispatch->GetPendingHierarchies().size(), 1u);
    EXPECT_EQ(h2.queuePosition, 0);
}

TEST_P(TransformChangeDispatchTest, ClearingInterestClearsChanged)
{
    const int32_t system = dispatch->RegisterSystem(kTransformChangePosition);
    const uint64_t bit = uint64_t(1) << system;
    TransformHierarchy& h = MakeHierarchy(1, 0);
    dispatch->SetSystemInterested(h, 0, system, true);
    EXPECT_TRUE(dispatch->IsSystemInterested(h, 0, system));
    EXPECT_EQ(h.positionInterest, bit) << "interest copies refreshed";
    Mark(h, 0, bit);
    EXPECT_EQ(h.changed[0], bit);
    dispatch->SetSystemInterested(h, 0, system, false);
    EXPECT_EQ(h.changed[0], 0u);
    EXPECT_FALSE(dispatch->IsSystemInterested(h, 0, system));
}

TEST_P(TransformChangeDispatchTest, ChangedTransformsArriveInFullWithTheirBits)
{
    const int32_t a = dispatch->RegisterSystem(kTransformChangePosition);
    const int32_t b = dispatch->RegisterSystem(kTransformChangePosition);
    const uint64_t both = (uint64_t(1) << a) | (uint64_t(1) << b);
    size_t expected = 0;
    for (uint32_t i = 1; i <= 20; ++i)
    {
        TransformHierarchy& h = MakeHierarchy(i, both);
        for (uint32_t n = 0; n < i; n += 2)
        {
            Mark(h, n, n % 4 == 0 ? both : (uint64_t(1) << b));
            ++expected;
        }
    }
    dynamic_array<TransformHierarchyRef> refs(kMemTempAlloc);
    dynamic_array<uint64_t> bits(kMemTempAlloc);
    EXPECT_EQ(dispatch->GatherChangedTransforms(both, refs, bits), expected);
    EXPECT_EQ(refs.size(), expected);
    for (size_t i = 0; i < bits.size(); ++i)
        EXPECT_NE(bits[i] & both, 0u);
    dynamic_array<TransformHierarchyRef> none(kMemTempAlloc);
    EXPECT_EQ(dispatch->GetChangedTransforms(a, none), 0u);
    EXPECT_TRUE(none.empty());
}

INSTANTIATE_TEST_SUITE_P(Workers, TransformChangeDispatchTest, ::testing::Values(0, 1, 8));

TEST(TransformRefRanges, NoHierarchyStraddlesTwoRanges)
{
    TransformHierarchy* h[4] = {reinterpret_cast<TransformHierarchy*>(uintptr_t(16)),
                                reinterpret_cast<TransformHierarchy*>(uintptr_t(32)),
                                reinterpret_cast<TransformHierarchy*>(uintptr_t(48)),
                                reinterpret_cast<TransformHierarchy*>(uintptr_t(64))};
    std::vector<TransformHierarchyRef> refs = {{nullptr, 0}, {h[0], 0}, {h[0], 1}, {h[0], 2}, {h[1], 0},
                                               {h[2], 0},    {h[2], 1}, {h[3], 0}, {h[3], 1}};
    JobRange ranges[16];
    const int count = SplitTransformRefsIntoRanges(refs.data(), refs.size(), 3, ranges);
    ASSERT_GT(count, 0);
    EXPECT_EQ(ranges[0].start, 1u) << "leading null hierarchies are skipped";
    size_t covered = 1;
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(ranges[i].start, covered);
        EXPECT_EQ(ranges[i].totalRanges, static_cast<size_t>(count));
        const size_t end = ranges[i].start + ranges[i].count;
        if (end < refs.size())
        {
            EXPECT_NE(refs[end].hierarchy, refs[end - 1].hierarchy) << "range " << i << " cuts a hierarchy";
        }
        covered = end;
    }
    EXPECT_EQ(covered, refs.size());
    EXPECT_EQ(CountHierarchyRuns(refs.data() + 1, refs.size() - 1), 4u);
    EXPECT_EQ(GetEndOfHierarchyRun(refs.data(), refs.size(), 1), 4u);
    std::vector<TransformHierarchyRef> nulls = {{nullptr, 0}, {nullptr, 1}};
    EXPECT_EQ(SplitTransformRefsIntoRanges(nulls.data(), nulls.size(), 2, ranges), 0);
}
} // namespace
} // namespace orvix::test
