#pragma once

#include <cstdint>
#include <cstring>

template<typename T> class dynamic_array;

// Growable byte store made of chunks that double in size; copied out once.
class ChunkedBuffer
{
public:
    explicit ChunkedBuffer(uint32_t firstCapacity);
    ~ChunkedBuffer();
    ChunkedBuffer(const ChunkedBuffer&) = delete;
    ChunkedBuffer& operator=(const ChunkedBuffer&) = delete;

    // False when a new chunk cannot be had; the buffer stays as it was.
    bool Store(uint32_t value)
    {
        // Inline while the tail has room: strips store one index at a time.
        if (m_Tail != nullptr && m_Tail->used <= m_Tail->capacity - 4)
        {
            std::memcpy(m_Tail->data + m_Tail->used, &value, 4);
            m_Tail->used += 4;
            return true;
        }
        return StoreInNewChunk(value);
    }
    // The same chunks as storing the values one by one.
    bool StoreArray(const uint32_t* values, uint32_t count);
    // One array of every chunk's bytes in order, owned by the buffer; null when empty.
    const uint8_t* Collapse();
    // The same bytes written into caller storage of TotalSize() bytes.
    void CollapseInto(void* destination) const;
    uint32_t TotalSize() const;

private:
    struct Chunk
    {
        Chunk* next;
        uint8_t* data;
        uint32_t used;
        uint32_t capacity;
    };
    Chunk* NewChunk(uint32_t capacity);
    bool StoreInNewChunk(uint32_t value);

    Chunk* m_Head;
    Chunk* m_Tail;
    uint8_t* m_Collapsed;
    uint32_t m_FirstCapacity;
};

// Stable radix sort that hands out ranks; successive sorts on different keys
// refine the previous order, the last sort giving the most significant key.
class IndexRadixSort
{
public:
    IndexRadixSort();
    ~IndexRadixSort();
    IndexRadixSort(const IndexRadixSort&) = delete;
    IndexRadixSort& operator=(const IndexRadixSort&) = delete;

    // Null when the rank arrays cannot be made.
    const uint32_t* Sort(const uint32_t* keys, uint32_t count, bool signedKeys);
    const uint32_t* GetRanks() const { return m_Ranks; }
    void ReleaseRanks();

private:
    uint32_t m_Histogram[4 * 256];
    uint32_t m_Offset[256];
    uint32_t* m_Ranks;
    uint32_t* m_Ranks2;
    uint32_t m_Capacity;
    uint32_t m_LastCount;
};

inline constexpr uint32_t kNoTriangleLink = 0xFFFFFFFFu;

struct TriangleLinks
{
    uint32_t P[3];
    // Edge 0 is (P0, P1), 1 is (P0, P2), 2 is (P1, P2): the neighbour's number
    // in the low 30 bits and its own number of the shared edge in the top 2.
    uint32_t link[3];

    uint8_t SharedEdgeIndex(uint32_t a, uint32_t b) const;
    uint8_t DirectedEdgeIndex(uint32_t a, uint32_t b, bool reverse) const;
    uint32_t ThirdVertex(uint32_t a, uint32_t b) const;
};

class TriangleAdjacency
{
public:
    TriangleAdjacency();
    ~TriangleAdjacency();
    TriangleAdjacency(const TriangleAdjacency&) = delete;
    TriangleAdjacency& operator=(const TriangleAdjacency&) = delete;

    // 16-bit indices when given, else 32-bit. False for failed allocation or
    // an edge of three or more triangles.
    bool Build(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32);

    uint32_t GetTriangleCount() const { return m_TriangleCount; }
    // Three corners a triangle, as in TriangleLinks::P.
    const uint32_t* GetCorners() const { return m_Corners; }
    // Four words a triangle: its links as in TriangleLinks::link, then one
    // always kNoTriangleLink.
    const uint32_t* GetLinks() const { return m_Links; }

private:
    bool LinkTriangles();
    bool LinkTrianglesThroughCorners(uint32_t vertexCount);
    bool LinkTrianglesThroughHash();
    void Release();

    uint32_t m_TriangleCount;
    uint32_t m_HighestCorner;
    uint32_t* m_Corners;
    uint32_t* m_Links;
};

struct StripResult
{
    uint32_t stripCount;
    const uint32_t* stripLengths;
    const uint32_t* stripIndices;
};

class TriangleStripifier
{
public:
    TriangleStripifier();
    ~TriangleStripifier();
    TriangleStripifier(const TriangleStripifier&) = delete;
    TriangleStripifier& operator=(const TriangleStripifier&) = delete;

    bool Init(uint32_t triangleCount, const uint32_t* indices32, const uint16_t* indices16);
    // One joined strip; the arrays belong to the stripifier.
    bool Compute(StripResult& result);

private:
    uint32_t BestStripFrom(uint32_t face, bool& ok);
    uint32_t FollowStrip(uint32_t start, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces,
                         bool firstPass);
    // Appends a strip of at least three indices to the joined one.
    bool JoinStrip(const uint32_t* strip, uint32_t length);
    void ReleaseAll();

    TriangleAdjacency* m_Adjacency;
    uint32_t m_TotalLength;
    ChunkedBuffer* m_JoinedStrip;
    uint32_t m_PreviousLast;
    uint32_t m_StripCount;
    uint32_t m_ScratchEntries;
    uint32_t* m_Scratch; // three strip buffers, three face buffers
    // The done flags of one candidate direction, without copying them: a
    // triangle that direction took carries its stamp, and one placed in a
    // strip a value above every stamp.
    uint32_t* m_TakenStamp;
    uint32_t m_Stamp;
};

// One strip of the triangle list, with the input's culling orientation:
// false with an empty output for no indices, failed allocation or an edge of
// three triangles. The output carries the "TempAlloc" label.
bool StripifyTriangleList(const int32_t* indices, int32_t indexCount, dynamic_array<int32_t>& strip);
