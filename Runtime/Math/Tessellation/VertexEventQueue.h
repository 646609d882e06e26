#pragma once

#include <cstdint>

struct MeshVertex;
struct TessAllocator;

// Handle of a failed insertion.
constexpr int32_t kInvalidQueueHandle = 268435455;

struct VertexHeapHandle
{
    MeshVertex* key;
    int32_t node;
};

// Binary heap of the vertices made during the sweep; nodes are 1-based.
struct VertexHeap
{
    int32_t* nodes;
    VertexHeapHandle* handles;
    int32_t size;
    int32_t max;
    int32_t freeList;
    bool initialized;
};

// The sweep's events: the initial vertices sorted once (minimum last), plus a
// heap for vertices made at intersections. Sorted handles are negative.
struct VertexEventQueue
{
    VertexHeap heap;
    MeshVertex** keys;
    MeshVertex*** order;
    int32_t size;
    int32_t max;
    bool initialized;
    TessAllocator* allocator;

    static VertexEventQueue* Create(TessAllocator* allocator, int32_t size);
    static void Destroy(VertexEventQueue* queue);

    int32_t Insert(MeshVertex* vertex);
    bool Init();
    MeshVertex* ExtractMin();
    MeshVertex* Minimum() const;
    void Remove(int32_t handle);
    bool IsEmpty() const { return size == 0 && heap.size == 0; }

private:
    int32_t HeapInsert(MeshVertex* vertex);
    MeshVertex* HeapExtractMin();
    void HeapRemove(int32_t handle);
};
