#include "Runtime/Math/Tessellation/VertexEventQueue.h"

#include "Runtime/Math/Tessellation/TessAllocator.h"
#include "Runtime/Math/Tessellation/TessGeometry.h"

namespace
{
inline bool Leq(const MeshVertex* a, const MeshVertex* b)
{
    return SweepOrderLessEqual(a, b);
}

void FloatDown(VertexHeap& heap, int32_t curr)
{
    int32_t* n = heap.nodes;
    VertexHeapHandle* h = heap.handles;
    int32_t hCurr = n[curr];
    for (;;)
    {
        int32_t child = curr << 1;
        if (child < heap.size && Leq(h[n[child + 1]].key, h[n[child]].key))
            ++child;
        if (child > heap.size || Leq(h[hCurr].key, h[n[child]].key))
        {
            n[curr] = hCurr;
            h[hCurr].node = curr;
            break;
        }
        n[curr] = n[child];
        h[n[curr]].node = curr;
        curr = child;
    }
}

void FloatUp(VertexHeap& heap, int32_t curr)
{
    int32_t* n = heap.nodes;
    VertexHeapHandle* h = heap.handles;
    int32_t hCurr = n[curr];
    for (;;)
    {
        int32_t parent = curr >> 1;
        int32_t hParent = n[parent];
        if (parent == 0 || Leq(h[hParent].key, h[hCurr].key))
        {
            n[curr] = hCurr;
            h[hCurr].node = curr;
            break;
        }
        n[curr] = hParent;
        h[hParent].node = curr;
        curr = parent;
    }
}

struct SortRange
{
    MeshVertex*** p;
    MeshVertex*** r;
};
} // namespace

VertexEventQueue* VertexEventQueue::Create(TessAllocator* allocator, int32_t size)
{
    VertexEventQueue* queue =
        static_cast<VertexEventQueue*>(allocator->allocate(allocator->userData, sizeof(VertexEventQueue)));
    if (queue == nullptr)
        return nullptr;
    queue->allocator = allocator;
    VertexHeap& heap = queue->heap;
    heap.size = 0;
    heap.max = size;
    heap.freeList = 0;
    heap.initialized = false;
    heap.nodes = static_cast<int32_t*>(
        allocator->allocate(allocator->userData, (static_cast<size_t>(size) + 1) * sizeof(int32_t)));
    heap.handles = static_cast<VertexHeapHandle*>(
        allocator->allocate(allocator->userData, (static_cast<size_t>(size) + 1) * sizeof(VertexHeapHandle)));
    queue->keys = static_cast<MeshVertex**>(
        allocator->allocate(allocator->userData, static_cast<size_t>(size) * sizeof(MeshVertex*)));
    if (heap.nodes == nullptr || heap.handles == nullptr || queue->keys == nullptr)
    {
        if (heap.nodes != nullptr)
            allocator->free(allocator->userData, heap.nodes);
        if (heap.handles != nullptr)
            allocator->free(allocator->userData, heap.handles);
        if (queue->keys != nullptr)
            allocator->free(allocator->userData, queue->keys);
        allocator->free(allocator->userData, queue);
        return nullptr;
    }
    // Node 1 holds handle 1, whose null key makes an empty heap's minimum null.
    heap.nodes[1] = 1;
    heap.handles[1].key = nullptr;
    heap.handles[1].node = 1;
    queue->order = nullptr;
    queue->size = 0;
    queue->max = size;
    queue->initialized = false;
    return queue;
}

void VertexEventQueue::Destroy(VertexEventQueue* queue)
{
    if (queue == nullptr)
        return;
    TessAllocator* allocator = queue->allocator;
    allocator->free(allocator->userData, queue->heap.handles);
    allocator->free(allocator->userData, queue->heap.nodes);
    if (queue->order != nullptr)
        allocator->free(allocator->userData, queue->order);
    if (queue->keys != nullptr)
        allocator->free(allocator->userData, queue->keys);
    allocator->free(allocator->userData, queue);
}

int32_t VertexEventQueue::HeapInsert(MeshVertex* vertex)
{
    int32_t curr = ++heap.size;
    if (curr * 2 > heap.max)
    {
        if (allocator->reallocate == nullptr)
        {
            --heap.size;
            return kInvalidQueueHandle;
        }
        int32_t newMax = heap.max * 2;
        int32_t* nodes = static_cast<int32_t*>(allocator->reallocate(
            allocator->userData, heap.nodes, (static_cast<size_t>(newMax) + 1) * sizeof(int32_t)));
        if (nodes == nullptr)
        {
            --heap.size;
            return kInvalidQueueHandle;
        }
        heap.nodes = nodes;
        VertexHeapHandle* handles = static_cast<VertexHeapHandle*>(allocator->reallocate(
            allocator->userData, heap.handles, (static_cast<size_t>(newMax) + 1) * sizeof(VertexHeapHandle)));
        if (handles == nullptr)
        {
            --heap.size;
            return kInvalidQueueHandle;
        }
        heap.handles = handles;
        heap.max = newMax;
    }

    int32_t free;
    if (heap.freeList == 0)
    {
        free = curr;
    }
    else
    {
        free = heap.freeList;
        heap.freeList = heap.handles[free].node;
    }
    heap.nodes[curr] = free;
    heap.handles[free].node = curr;
    heap.handles[free].key = vertex;
    if (heap.initialized)
        FloatUp(heap, curr);
    return free;
}

MeshVertex* VertexEventQueue::HeapExtractMin()
{
    int32_t hMin = heap.nodes[1];
    MeshVertex* min = heap.handles[hMin].key;
    if (heap.size > 0)
    {
        heap.nodes[1] = heap.nodes[heap.size];
        heap.handles[heap.nodes[1]].node = 1;
        heap.handles[hMin].key = nullptr;
        heap.handles[hMin].node = heap.freeList;
        heap.freeList = hMin;
        if (--heap.size > 0)
            FloatDown(heap, 1);
    }
    return min;
}

void VertexEventQueue::HeapRemove(int32_t hCurr)
{
    int32_t* n = heap.nodes;
    VertexHeapHandle* h = heap.handles;
    int32_t curr = h[hCurr].node;
    n[curr] = n[heap.size];
    h[n[curr]].node = curr;
    if (curr <= --heap.size)
    {
        if (curr <= 1 || Leq(h[n[curr >> 1]].key, h[n[curr]].key))
            FloatDown(heap, curr);
        else
            FloatUp(heap, curr);
    }
    h[hCurr].key = nullptr;
    h[hCurr].node = heap.freeList;
    heap.freeList = hCurr;
}

int32_t VertexEventQueue::Insert(MeshVertex* vertex)
{
    if (initialized)
        return HeapInsert(vertex);

    int32_t curr = size;
    if (++size >= max)
    {
        if (allocator->reallocate == nullptr)
        {
            --size;
            return kInvalidQueueHandle;
        }
        MeshVertex** grown = static_cast<MeshVertex**>(
            allocator->reallocate(allocator->userData, keys, static_cast<size_t>(max) * 2 * sizeof(MeshVertex*)));
        if (grown == nullptr)
        {
            --size;
            return kInvalidQueueHandle;
        }
        keys = grown;
        max *= 2;
    }
    keys[curr] = vertex;
    return -(curr + 1);
}

bool VertexEventQueue::Init()
{
    order = static_cast<MeshVertex***>(
        allocator->allocate(allocator->userData, (static_cast<size_t>(size) + 1) * sizeof(MeshVertex**)));
    if (order == nullptr)
        return false;

    MeshVertex*** p = order;
    MeshVertex*** r = p + size - 1;
    for (MeshVertex **piv = keys, ***i = p; i <= r; ++piv, ++i)
        *i = piv;

    // Randomised quicksort into descending order (the minimum last), with an
    // explicit stack; the smaller part goes first so the stack stays shallow.
    SortRange stack[50];
    SortRange* top = stack;
    uint32_t seed = 2016473283u;
    top->p = p;
    top->r = r;
    ++top;
    while (--top >= stack)
    {
        p = top->p;
        r = top->r;
        while (r > p + 10)
        {
            seed = seed * 1539415821u + 1;
            MeshVertex*** i = p + seed % static_cast<uint32_t>(r - p + 1);
            MeshVertex** piv = *i;
            *i = *p;
            *p = piv;
            i = p - 1;
            MeshVertex*** j = r + 1;
            do
            {
                do
                {
                    ++i;
                } while (!Leq(**i, *piv));
                do
                {
                    --j;
                } while (!Leq(*piv, **j));
                MeshVertex** tmp = *i;
                *i = *j;
                *j = tmp;
            } while (i < j);
            // Undo the last swap.
            MeshVertex** tmp = *i;
            *i = *j;
            *j = tmp;
            if (i - p < r - j)
            {
                top->p = j + 1;
                top->r = r;
                ++top;
                r = i - 1;
            }
            else
            {
                top->p = p;
                top->r = i - 1;
                ++top;
                p = j + 1;
            }
        }
        // Insertion sort of the short rest.
        for (MeshVertex*** i = p + 1; i <= r; ++i)
        {
            MeshVertex** piv = *i;
            MeshVertex*** j;
            for (j = i; j > p && !Leq(*piv, **(j - 1)); --j)
                *j = *(j - 1);
            *j = piv;
        }
    }

    max = size;
    initialized = true;
    heap.initialized = true;
    for (int32_t i = heap.size; i >= 1; --i)
        FloatDown(heap, i);
    return true;
}

MeshVertex* VertexEventQueue::ExtractMin()
{
    if (size == 0)
        return HeapExtractMin();

    MeshVertex* sortMin = *(order[size - 1]);
    if (heap.size != 0)
    {
        MeshVertex* heapMin = heap.handles[heap.nodes[1]].key;
        if (Leq(heapMin, sortMin))
            return HeapExtractMin();
    }
    do
    {
        --size;
    } while (size > 0 && *(order[size - 1]) == nullptr);
    return sortMin;
}

MeshVertex* VertexEventQueue::Minimum() const
{
    if (size == 0)
        return heap.handles[heap.nodes[1]].key;

    MeshVertex* sortMin = *(order[size - 1]);
    if (heap.size != 0)
    {
        MeshVertex* heapMin = heap.handles[heap.nodes[1]].key;
        if (Leq(heapMin, sortMin))
            return heapMin;
    }
    return sortMin;
}

void VertexEventQueue::Remove(int32_t handle)
{
    if (handle >= 0)
    {
        HeapRemove(handle);
        return;
    }
    int32_t curr = -(handle + 1);
    keys[curr] = nullptr;
    while (size > 0 && *(order[size - 1]) == nullptr)
        --size;
}
