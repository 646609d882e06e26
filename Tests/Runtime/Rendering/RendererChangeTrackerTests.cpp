#include "Runtime/Rendering/RendererChangeTracker.h"

#include <gtest/gtest.h>

#include "Runtime/Objects/TransformChangeDispatch.h"

namespace
{
void KernelA(void*, uint32_t, const TransformHierarchyRef*, const uint64_t*, uint32_t) {}
void KernelB(void*, uint32_t, const TransformHierarchyRef*, const uint64_t*, uint32_t) {}
void* Prepare(SceneRendererSet&, MemoryLabel)
{
    return nullptr;
}
void* PrepareSingle(SceneRendererSet&, Renderer&, MemoryLabel)
{
    return nullptr;
}
void* OtherPrepareSingle(SceneRendererSet&, Renderer&, MemoryLabel)
{
    return nullptr;
}
void Finish(void*, MemoryLabel) {}

// A dispatch and a tracker of the test's own, as the runtime entries make them.
class RendererChangeTrackerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_HadDispatch = GetTransformChangeDispatch() != nullptr;
        if (!m_HadDispatch)
            CreateTransformChangeDispatch();
        // A registry pass of another test may have made one: start afresh.
        DestroyRendererChangeTracker(nullptr);
        CreateRendererChangeTracker(nullptr);
        m_SystemsBefore = GetTransformChangeDispatch()->GetRegisteredSystems();
    }
    void TearDown() override
    {
        DestroyRendererChangeTracker(nullptr);
        if (!m_HadDispatch)
            DestroyTransformChangeDispatch();
    }

    static uint64_t Bit(int32_t system) { return system < 0 ? 0 : uint64_t(1) << system; }

    bool m_HadDispatch = false;
    uint64_t m_SystemsBefore = 0;
};

TEST_F(RendererChangeTrackerTest, ANewTrackerHasTwelveEmptySlots)
{
    RendererChangeTracker* tracker = GetRendererChangeTracker();
    ASSERT_NE(tracker, nullptr);
    for (int type = 0; type < RendererChangeTracker::kTypeCount; ++type)
    {
        SCOPED_TRACE(type);
        const RendererTypeSlot* slot = tracker->GetSlot(type);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->systemIndex, -1);
        EXPECT_FALSE(slot->ownsSystem);
        EXPECT_EQ(slot->jobKernel, nullptr);
        EXPECT_EQ(slot->preUpdateHook, nullptr);
    }
    EXPECT_EQ(tracker->GetSystemsMask(), 0u);
    EXPECT_EQ(tracker->GetFrameIndex(), 0);
}

TEST_F(RendererChangeTrackerTest, TypesWithTheSameCallbacksShareOneSystemAndOthersGetTheirOwn)
{
    RendererChangeTracker& tracker = *GetRendererChangeTracker();
    const struct
    {
        int type;
        RendererJobKernel kernel;
        RendererSinglePrepare single;
        bool ownsSystem;
        int sharesWithType; // -1: a system of its own
    } cases[] = {
        {1, &KernelA, &PrepareSingle, true, -1},
        {3, &KernelA, &OtherPrepareSingle, false, 1}, // the single prepare is not compared
        {2, &KernelB, &PrepareSingle, true, -1},
        {7, &KernelB, &PrepareSingle, false, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(tracker.RegisterRendererType(c.type, c.kernel, &Prepare, c.single, &Finish));
        const RendererTypeSlot& slot = *tracker.GetSlot(c.type);
        EXPECT_EQ(slot.ownsSystem, c.ownsSystem);
        ASSERT_NE(slot.systemIndex, -1);
        EXPECT_EQ(slot.prepareSingle, c.single);
        if (c.sharesWithType >= 0)
        {
            EXPECT_EQ(slot.systemIndex, tracker.GetSlot(c.sharesWithType)->systemIndex);
        }
        // Every system the tracker registered listens to renderer changes.
        EXPECT_NE(tracker.GetSystemsMask() & Bit(slot.systemIndex), 0u);
    }
    EXPECT_NE(tracker.GetSlot(1)->systemIndex, tracker.GetSlot(2)->systemIndex);
    const uint64_t ours = Bit(tracker.GetSlot(1)->systemIndex) | Bit(tracker.GetSlot(2)->systemIndex);
    EXPECT_EQ(GetTransformChangeDispatch()->GetRegisteredSystems(), m_SystemsBefore | ours);
    EXPECT_EQ(GetTransformChangeDispatch()->GetSystemsForChangeKinds(kTransformChangePosition) & ours, ours);
}

TEST_F(RendererChangeTrackerTest, RegisteringATypeAgainKeepsOrGivesBackItsSystem)
{
    RendererChangeTracker& tracker = *GetRendererChangeTracker();
    ASSERT_TRUE(tracker.RegisterRendererType(1, &KernelA, &Prepare, &PrepareSingle, &Finish));
    const int32_t first = tracker.GetSlot(1)->systemIndex;
    ASSERT_TRUE(tracker.RegisterRendererType(1, &KernelA, &Prepare, &OtherPrepareSingle, &Finish));
    EXPECT_EQ(tracker.GetSlot(1)->systemIndex, first);
    EXPECT_TRUE(tracker.GetSlot(1)->ownsSystem);
    EXPECT_EQ(GetTransformChangeDispatch()->GetRegisteredSystems(), m_SystemsBefore | Bit(first));

    // Other callbacks: the old system goes back, one new system stays registered.
    ASSERT_TRUE(tracker.RegisterRendererType(1, &KernelB, &Prepare, &PrepareSingle, &Finish));
    const int32_t second = tracker.GetSlot(1)->systemIndex;
    ASSERT_NE(second, -1);
    EXPECT_TRUE(tracker.GetSlot(1)->ownsSystem);
    EXPECT_EQ(GetTransformChangeDispatch()->GetRegisteredSystems(), m_SystemsBefore | Bit(second));
}

TEST_F(RendererChangeTrackerTest, TheCleanUpGivesBackOnlyTheSystemsTheSlotsOwn)
{
    RendererChangeTracker& tracker = *GetRendererChangeTracker();
    // A system of someone else stays registered.
    const int32_t foreign = GetTransformChangeDispatch()->RegisterSystem(kTransformChangeParent);
    ASSERT_NE(foreign, -1);
    ASSERT_TRUE(tracker.RegisterRendererType(1, &KernelA, &Prepare, &PrepareSingle, &Finish));
    ASSERT_TRUE(tracker.RegisterRendererType(3, &KernelA, &Prepare, &PrepareSingle, &Finish));
    ASSERT_TRUE(tracker.RegisterRendererType(2, &KernelB, &Prepare, &PrepareSingle, &Finish));

    DestroyRendererChangeTracker(nullptr);
    EXPECT_EQ(GetRendererChangeTracker(), nullptr);
    EXPECT_EQ(GetTransformChangeDispatch()->GetRegisteredSystems(), m_SystemsBefore | Bit(foreign));
    // A second clean-up, as after a tracker that was never made, does nothing.
    DestroyRendererChangeTracker(nullptr);
    EXPECT_EQ(GetTransformChangeDispatch()->GetRegisteredSystems(), m_SystemsBefore | Bit(foreign));

    int32_t system = foreign;
    GetTransformChangeDispatch()->UnregisterSystem(system);
    CreateRendererChangeTracker(nullptr);
}

TEST_F(RendererChangeTrackerTest, TypesOutsideTheTableAreRefused)
{
    RendererChangeTracker& tracker = *GetRendererChangeTracker();
    for (int type : {-1, RendererChangeTracker::kTypeCount, 64})
    {
        SCOPED_TRACE(type);
        EXPECT_FALSE(tracker.RegisterRendererType(type, &KernelA, &Prepare, &PrepareSingle, &Finish));
        EXPECT_EQ(tracker.GetSlot(type), nullptr);
    }
    EXPECT_EQ(GetTransformChangeDispatch()->GetRegisteredSystems(), m_SystemsBefore);
    EXPECT_EQ(tracker.GetSystemsMask(), 0u);
}
} // namespace
