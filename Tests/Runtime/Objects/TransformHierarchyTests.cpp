#include "Runtime/Objects/TransformHierarchy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Objects/TransformChangeDispatch.h"
#include "Runtime/Objects/TransformHierarchyChangeDispatch.h"
#include "Tests/Runtime/Objects/TransformTestWorld.h"

namespace orvix::test
{
namespace
{
std::vector<int32_t> Chain(const TransformHierarchy& h)
{
    std::vector<int32_t> chain;
    for (int32_t n = 0; n != -1 && chain.size() <= h.capacity; n = h.nextIndices[n])
        chain.push_back(n);
    return chain;
}

class TransformHierarchyTest : public TransformWorldTest
{
};

TEST(TransformHierarchyStorage, NewHierarchyHasEverySlotFree)
{
    struct Case
    {
        uint32_t capacity;
        std::vector<int32_t> next;
        std::vector<int32_t> previous;
    } cases[] = {
        {1, {-1}, {-1}},
        {3, {1, 2, -1}, {-1, 0, 1}},
    };
    for (const Case& c : cases)
    {
        TransformHierarchy* h = CreateTransformHierarchy(c.capacity, kMemTransform);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->firstFreeIndex, 0u);
        EXPECT_EQ(h->queuePosition, -1);
        EXPECT_EQ(h->changedSystems, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(h->localTRS) % 16, 0u);
        for (uint32_t i = 0; i < c.capacity; ++i)
        {
            EXPECT_EQ(h->nextIndices[i], c.next[i]) << c.capacity << " slot " << i;
            EXPECT_EQ(h->previousIndices[i], c.previous[i]) << c.capacity << " slot " << i;
        }
        DestroyTransformHierarchy(h);
    }
}

TEST(TransformHierarchyStorage, ScaleTypes)
{
    struct Case
    {
        Vector3f scale;
        uint32_t type;
    } cases[] = {
        {{1.00005f, 1, 1}, 0x0}, {{1, 1, -1}, 0x6},  {{1, 1, -0.0f}, 0x6}, {{0, 0, 0}, 0x1},
        {{2, 2, 2}, 0x1},        {{1, 2, 1}, 0x2},   {{-1, -1, -1}, 0x6},  {{-1, -1, 1}, 0x2},
        {{1, 1, 1}, 0x0},        {{1.0002f, 1.0002f, 1.0002f}, 0x1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeTransformTypeOfScale(c.scale), c.type)
            << c.scale.x << "," << c.scale.y << "," << c.scale.z;
}

TEST(TransformHierarchyStorage, WorldTypeCombinesMirrorByExclusiveOr)
{
    struct Case
    {
        Vector3f parent;
        Vector3f child;
        uint32_t childWorld;
    } cases[] = {
        {{-1, -1, -1}, {-1, -1, -1}, 0x2},
        {{2, 2, 2}, {1, 2, 1}, 0x2},
        {{2, 2, 2}, {3, 3, 3}, 0x1},
        {{1, 1, -1}, {1, 1, 1}, 0x6},
        {{1, 1, 1}, {1, 1, 1}, 0x0},
    };
    for (const Case& c : cases)
    {
        TransformHierarchy* h = CreateTransformHierarchy(2, kMemTransform);
        h->CutFreeChainAfter(1);
        h->parentIndices[0] = -1;
        h->parentIndices[1] = 0;
        h->SetLocalTRS(0, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), c.parent);
        h->SetLocalTRS(1, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), c.child);
        EXPECT_EQ(h->GetWorldTransformType(1), c.childWorld) << c.parent.x << " " << c.child.y;
        DestroyTransformHierarchy(h);
    }
}

TEST(TransformHierarchyStorage, ReleasedGlobalIndicesAreReusedLastFirst)
{
    ResetGlobalTransformIndexPool();
    TransformHierarchy* h = CreateTransformHierarchy(3, kMemTransform);
    h->CutFreeChainAfter(2);
    h->subtreeSizes[0] = 3;
    h->subtreeSizes[1] = 1;
    h->subtreeSizes[2] = 1;
    h->globalTransformIndices[0] = 5;
    h->globalTransformIndices[1] = -1;
    h->globalTransformIndices[2] = 7;
    h->ReleaseGlobalIndices(0);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(h->globalTransformIndices[i], -1);
    EXPECT_EQ(h->GetGlobalIndex(1), 7);
    EXPECT_EQ(h->GetGlobalIndex(0), 5);
    // The pool is empty again: the counter hands out numbers from 0.
    EXPECT_EQ(h->GetGlobalIndex(2), 0);
    EXPECT_EQ(h->GetGlobalIndex(2), 0) << "an assigned number is kept";
    DestroyTransformHierarchy(h);
    ResetGlobalTransformIndexPool();
}

TEST(TransformHierarchyStorage, FilterModeCopyKeepsOnlyFilteredInterest)
{
    TransformHierarchy* source = CreateTransformHierarchy(1, kMemTransform);
    source->CutFreeChainAfter(0);
    source->subtreeSizes[0] = 1;
    source->interest[0] = 0xFF;
    source->changed[0] = 0x0F;
    source->hierarchyInterest[0] = 0x7;
    source->globalTransformIndices[0] = 3;
    source->SetLocalTRS(0, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    struct Case
    {
        uint64_t filter;
        uint64_t extra;
        bool filterMode;
        uint64_t interest;
        uint64_t changed;
        uint32_t hierarchyInterest;
        int32_t global;
    } cases[] = {
        {0, 0xFFFF, true, 0, 0, 0x2 & 0x7, -1},
        {0x30, 0x10, true, 0x30, 0x10, 0x2, -1},
        {0, 0x30, false, 0xFF, 0x3F, 0x7, 3},
    };
    for (const Case& c : cases)
    {
        TransformHierarchy* target = CreateTransformHierarchy(4, kMemTransform);
        int32_t first = -1, last = -1;
        TransformHierarchy::CopySubtreeInto(*source, 0, *target, c.filter, c.extra, 0x2, c.filterMode, first, last);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 0);
        EXPECT_EQ(target->firstFreeIndex, 1u) << "the copied slot leaves the free chain";
        EXPECT_EQ(target->nextIndices[0], -1);
        EXPECT_EQ(target->interest[0], c.interest);
        EXPECT_EQ(target->changed[0], c.changed);
        EXPECT_EQ(target->hierarchyInterest[0], c.hierarchyInterest);
        EXPECT_EQ(target->globalTransformIndices[0], c.global);
        EXPECT_EQ(target->changedSystems, c.changed);
        EXPECT_EQ(target->localTRS[0].position, Vector3f(1, 2, 3));
        DestroyTransformHierarchy(target);
    }
    DestroyTransformHierarchy(source);
}

TEST_F(TransformHierarchyTest, BuildingATreeGivesDepthFirstNodes)
{
    Transform& root = NewTransform("Root");
    Transform& a = NewTransform("a", &root);
    Transform& a1 = NewTransform("a1", &a);
    Transform& b = NewTransform("b", &root);
    // Rebuild from the Transform objects: one exact-size hierarchy.
    BuildTransformHierarchy(a1);

    TransformHierarchy* h = root.GetHierarchy();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->capacity, 4u);
    EXPECT_EQ(h->firstFreeIndex, static_cast<uint32_t>(-1)) << "no free slot";
    const Transform* expectedTransforms[] = {&root, &a, &a1, &b};
    const int32_t sizes[] = {4, 2, 1, 1};
    const int32_t parents[] = {-1, 0, 1, 0};
    for (int32_t n = 0; n < 4; ++n)
    {
        EXPECT_EQ(h->transforms[n], expectedTransforms[n]) << n;
        EXPECT_EQ(h->subtreeSizes[n], sizes[n]) << n;
        EXPECT_EQ(h->parentIndices[n], parents[n]) << n;
        EXPECT_EQ(expectedTransforms[n]->GetNodeIndex(), static_cast<uint32_t>(n));
        EXPECT_EQ(expectedTransforms[n]->GetHierarchy(), h);
    }
    EXPECT_EQ(Chain(*h), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(h->nextIndices[3], -1);
}

TEST_F(TransformHierarchyTest, CapacityChangeToTheCurrentCapacityDoesNothing)
{
    Transform& root = NewTransform("Root");
    NewTransform("a", &root);
    TransformHierarchy* before = root.GetHierarchy();
    const uint32_t capacity = before->capacity;
    root.SetHierarchyCapacity(capacity);
    EXPECT_EQ(root.GetHierarchy(), before);
    root.SetHierarchyCapacity(capacity + 6);
    ASSERT_NE(root.GetHierarchy(), nullptr);
    EXPECT_EQ(root.GetHierarchy()->capacity, capacity + 6);
    EXPECT_EQ(root.GetHierarchy()->GetNodeCount(), 2u);
    EXPECT_EQ(root.GetChild(0).GetHierarchy(), root.GetHierarchy());
}

TEST_F(TransformHierarchyTest, SortGroupsByHierarchyWithAncestorsFirst)
{
    Transform& r1 = NewTransform("r1");
    Transform& c1 = NewTransform("c1", &r1);
    Transform& g1 = NewTransform("g1", &c1);
    Transform& s1 = NewTransform("s1", &r1);
    Transform& r2 = NewTransform("r2");
    Transform& c2 = NewTransform("c2", &r2);
    std::vector<TransformHierarchyRef> refs = {g1.GetHierarchyRef(), c2.GetHierarchyRef(), s1.GetHierarchyRef(),
                                               r2.GetHierarchyRef(), c1.GetHierarchyRef(), r1.GetHierarchyRef()};
    SortTransformHierarchyRefs(refs.data(), static_cast<uint32_t>(refs.size()));
    // Grouped, ascending hierarchy addresses, every ancestor before its descendants.
    for (size_t i = 1; i < refs.size(); ++i)
        EXPECT_LE(reinterpret_cast<uintptr_t>(refs[i - 1].hierarchy), reinterpret_cast<uintptr_t>(refs[i].hierarchy));
    for (size_t i = 0; i < refs.size(); ++i)
    {
        for (size_t j = i + 1; j < refs.size(); ++j)
            EXPECT_FALSE(CompareTransformHierarchyRefs(refs[j], refs[i]) && refs[i].nodeIndex != refs[j].nodeIndex)
                << "descendant " << j << " sorted before its ancestor " << i;
    }
}

TEST(TransformHierarchyStorage, CompareRefsIsTheAncestorRelation)
{
    TransformHierarchy* h = CreateTransformHierarchy(3, kMemTransform);
    h->CutFreeChainAfter(2);
    h->parentIndices[0] = -1;
    h->parentIndices[1] = 0;
    h->parentIndices[2] = 0;
    struct Case
    {
        uint32_t a;
        uint32_t b;
        bool before;
    } cases[] = {{0, 1, true}, {1, 0, false}, {1, 2, false}, {2, 1, false}, {1, 1, true}, {0xFFFFFFFFu, 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CompareTransformHierarchyRefs({h, c.a}, {h, c.b}), c.before) << c.a << " " << c.b;
    DestroyTransformHierarchy(h);
}
} // namespace
} // namespace orvix::test
