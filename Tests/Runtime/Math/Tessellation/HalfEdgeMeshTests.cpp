#include "Runtime/Math/Tessellation/BlockPool.h"
#include "Runtime/Math/Tessellation/HalfEdgeMesh.h"
#include "Runtime/Math/Tessellation/TessAllocator.h"
#include "Runtime/Math/Tessellation/TessGeometry.h"
#include "Runtime/Math/Tessellation/VertexEventQueue.h"

#include <gtest/gtest.h>

namespace
{
int CountVertices(HalfEdgeMesh* mesh)
{
    int n = 0;
    for (MeshVertex* v = mesh->vertexHead.next; v != &mesh->vertexHead; v = v->next)
        ++n;
    return n;
}

int CountFaces(HalfEdgeMesh* mesh)
{
    int n = 0;
    for (MeshFace* f = mesh->faceHead.next; f != &mesh->faceHead; f = f->next)
        ++n;
    return n;
}

int CountEdges(HalfEdgeMesh* mesh)
{
    int n = 0;
    for (HalfEdge* e = mesh->edgeHead.next; e != &mesh->edgeHead; e = e->next)
        ++n;
    return n;
}

class HalfEdgeMeshTest : public testing::Test
{
protected:
    void SetUp() override
    {
        allocator = TessDefaultAllocator();
        mesh = HalfEdgeMesh::Create(&allocator);
        ASSERT_NE(nullptr, mesh);
    }
    void TearDown() override { HalfEdgeMesh::Delete(&allocator, mesh); }

    TessAllocator allocator;
    HalfEdgeMesh* mesh = nullptr;
};

MeshVertex At(float s, float t)
{
    MeshVertex v = {};
    v.s = s;
    v.t = t;
    return v;
}
} // namespace

TEST(BlockPool, SmallItemsArePointerSizedAndTheLastFreeItemWaitsForANewBlock)
{
    TessAllocator allocator = TessDefaultAllocator();
    BlockPool* pool = BlockPool::Create(&allocator, "Test", 2, 2);
    ASSERT_NE(nullptr, pool);
    EXPECT_EQ(sizeof(void*), pool->itemSize);
    char* first = static_cast<char*>(pool->Alloc());
    // Only one free item is left (first's neighbour): the next allocation
    // takes a new block and hands out its items in address order, while the
    // old item keeps waiting at the end of the free list.
    char* second = static_cast<char*>(pool->Alloc());
    char* third = static_cast<char*>(pool->Alloc());
    char* fourth = static_cast<char*>(pool->Alloc());
    EXPECT_NE(first + sizeof(void*), second);
    EXPECT_EQ(second + sizeof(void*), third);
    EXPECT_NE(first + sizeof(void*), fourth);
    // A freed item is the next one handed out.
    pool->Free(third);
    EXPECT_EQ(third, pool->Alloc());
    BlockPool::Destroy(pool);
}

TEST_F(HalfEdgeMeshTest, MakeEdgeThenSpliceWithItsSymLeavesOneVertexAndTwoFaces)
{
    HalfEdge* e = mesh->MakeEdge();
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(2, CountVertices(mesh));
    EXPECT_EQ(1, CountFaces(mesh));
    ASSERT_TRUE(mesh->Splice(e, e));
    EXPECT_EQ(2, CountVertices(mesh));
    ASSERT_TRUE(mesh->Splice(e, e->sym));
    EXPECT_EQ(1, CountVertices(mesh));
    EXPECT_EQ(1, CountEdges(mesh));
    EXPECT_EQ(2, CountFaces(mesh));
    EXPECT_EQ(e, e->lnext);
    EXPECT_EQ(e->sym, e->sym->lnext);
}

TEST_F(HalfEdgeMeshTest, DeletingTheLastEdgeOfALoopFreesItsVerticesAndFace)
{
    HalfEdge* e = mesh->MakeEdge();
    ASSERT_TRUE(mesh->DeleteEdge(e));
    EXPECT_EQ(0, CountVertices(mesh));
    EXPECT_EQ(0, CountFaces(mesh));
    EXPECT_EQ(0, CountEdges(mesh));
}

TEST_F(HalfEdgeMeshTest, SplitEdgeKeepsWindingsAndFaces)
{
    HalfEdge* e = mesh->MakeEdge();
    ASSERT_TRUE(mesh->Splice(e, e->sym));
    e->winding = 1;
    e->sym->winding = -1;
    MeshFace* left = e->lface;
    MeshFace* right = e->Rface();
    HalfEdge* second = mesh->SplitEdge(e);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1, second->winding);
    EXPECT_EQ(-1, second->sym->winding);
    EXPECT_EQ(left, e->lface);
    EXPECT_EQ(left, second->lface);
    EXPECT_EQ(right, second->Rface());
    EXPECT_EQ(second->org, e->Dst());
    EXPECT_EQ(2, CountVertices(mesh));
}

TEST_F(HalfEdgeMeshTest, ConnectEdgesSplitsAFace)
{
    // A loop of three edges, then a chord between two of its vertices.
    HalfEdge* e = mesh->MakeEdge();
    ASSERT_TRUE(mesh->Splice(e, e->sym));
    ASSERT_NE(nullptr, mesh->SplitEdge(e));
    ASSERT_NE(nullptr, mesh->SplitEdge(e));
    ASSERT_EQ(3, CountVertices(mesh));
    const int faces = CountFaces(mesh);
    HalfEdge* chord = mesh->ConnectEdges(e, e->Lprev());
    ASSERT_NE(nullptr, chord);
    EXPECT_EQ(faces + 1, CountFaces(mesh));
    EXPECT_NE(chord->lface, chord->Rface());
}

TEST(VertexEventQueue, OrderTiesAndRemoval)
{
    TessAllocator allocator = TessDefaultAllocator();
    VertexEventQueue* queue = VertexEventQueue::Create(&allocator, 8);
    ASSERT_NE(nullptr, queue);
    MeshVertex a = At(1, 0), b = At(0, 5), c = At(0, 1), d = At(2, 2), heap = At(0, 1);
    const int32_t ha = queue->Insert(&a);
    queue->Insert(&b);
    queue->Insert(&c);
    const int32_t hd = queue->Insert(&d);
    EXPECT_LT(ha, 0);
    ASSERT_TRUE(queue->Init());
    // After Init inserts go to the heap; at the same position the heap wins.
    EXPECT_GE(queue->Insert(&heap), 0);
    EXPECT_EQ(&heap, queue->Minimum());
    EXPECT_EQ(&heap, queue->ExtractMin());
    EXPECT_EQ(&c, queue->ExtractMin());
    // Removing a sorted vertex that is not the minimum.
    queue->Remove(hd);
    EXPECT_EQ(&b, queue->ExtractMin());
    EXPECT_EQ(&a, queue->ExtractMin());
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(nullptr, queue->ExtractMin());
    VertexEventQueue::Destroy(queue);
}

TEST(VertexEventQueue, NoGrowthWithoutAReallocateCallback)
{
    TessAllocator allocator = TessDefaultAllocator();
    allocator.reallocate = nullptr;
    VertexEventQueue* queue = VertexEventQueue::Create(&allocator, 2);
    MeshVertex v[3] = {At(0, 0), At(1, 1), At(2, 2)};
    EXPECT_NE(kInvalidQueueHandle, queue->Insert(&v[0]));
    EXPECT_EQ(kInvalidQueueHandle, queue->Insert(&v[1]));
    VertexEventQueue::Destroy(queue);
}

TEST(TessGeometry, PredicatesAndIntersections)
{
    MeshVertex u = At(0, 0), v = At(0, 1), w = At(0, 2);
    EXPECT_EQ(0, EdgeDistance(&u, &v, &w));
    EXPECT_EQ(0, EdgeSide(&u, &v, &w));
    MeshVertex p = At(0, 0), q = At(1, 1), r = At(2, 0);
    EXPECT_GT(EdgeDistance(&p, &q, &r), 0);
    EXPECT_TRUE(IsCounterClockwise(&p, &r, &q));
    EXPECT_FALSE(IsCounterClockwise(&p, &q, &r));

    struct Case
    {
        MeshVertex o1, d1, o2, d2;
        float s, t;
    };
    const Case cases[] = {
        {At(0, 0), At(2, 2), At(0, 2), At(2, 0), 1, 1},
        // Touching at a shared end.
        {At(0, 0), At(1, 1), At(1, 1), At(2, 0), 1, 1},
        // Ranges that do not overlap: the midpoint between o2 and d1.
        {At(0, 0), At(1, 0), At(3, 0), At(4, 0), 2, 0},
    };
    for (const Case& c : cases)
    {
        MeshVertex out = {};
        IntersectEdges(&c.o1, &c.d1, &c.o2, &c.d2, &out);
        EXPECT_FLOAT_EQ(c.s, out.s);
        EXPECT_FLOAT_EQ(c.t, out.t);
    }
    // Collinear overlap: a point inside the overlap.
    MeshVertex a = At(0, 0), b = At(4, 0), c2 = At(2, 0), d = At(6, 0), out = {};
    IntersectEdges(&a, &b, &c2, &d, &out);
    EXPECT_GE(out.s, 2);
    EXPECT_LE(out.s, 4);
}
