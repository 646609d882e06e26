#include "Runtime/Math/Strips/TriangleStripifier.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Memory/MemoryManager.h"

#include <cstring>
#include <new>
#include <utility>

namespace
{
// The stripifier's working memory is the engine's ordinary heap.
constexpr MemoryLabel kStripLabel = kMemNewDelete;

template<typename T> T* AllocateArray(size_t count)
{
    if (count > SIZE_MAX / sizeof(T))
        return nullptr;
    return static_cast<T*>(AllocateMemory(count * sizeof(T) == 0 ? sizeof(T) : count * sizeof(T), alignof(T),
                                          kStripLabel, kAllocateMayFail, __FILE__, __LINE__));
}

void FreeArray(void* p)
{
    if (p != nullptr)
        FreeMemory(p, kStripLabel);
}

template<typename T> T* NewObject()
{
    void* p = AllocateMemory(sizeof(T), alignof(T), kStripLabel, kAllocateMayFail, __FILE__, __LINE__);
    return p != nullptr ? ::new (p) T() : nullptr;
}

template<typename T, typename A> T* NewObject(A argument)
{
    void* p = AllocateMemory(sizeof(T), alignof(T), kStripLabel, kAllocateMayFail, __FILE__, __LINE__);
    return p != nullptr ? ::new (p) T(argument) : nullptr;
}

template<typename T> void DeleteObject(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeMemory(object, kStripLabel);
}
} // namespace

// ---------------------------------------------------------------------------
// ChunkedBuffer

ChunkedBuffer::ChunkedBuffer(uint32_t firstCapacity)
    : m_Head(nullptr), m_Tail(nullptr), m_Collapsed(nullptr), m_FirstCapacity(firstCapacity)
{
}

ChunkedBuffer::~ChunkedBuffer()
{
    FreeArray(m_Collapsed);
    Chunk* chunk = m_Head;
    while (chunk != nullptr)
    {
        Chunk* next = chunk->next;
        FreeArray(chunk->data);
        FreeArray(chunk);
        chunk = next;
    }
}

ChunkedBuffer::Chunk* ChunkedBuffer::NewChunk(uint32_t capacity)
{
    Chunk* chunk = AllocateArray<Chunk>(1);
    if (chunk == nullptr)
        return nullptr;
    chunk->data = AllocateArray<uint8_t>(capacity);
    if (chunk->data == nullptr)
    {
        FreeArray(chunk);
        return nullptr;
    }
    chunk->next = nullptr;
    chunk->used = 0;
    chunk->capacity = capacity;
    return chunk;
}

bool ChunkedBuffer::StoreInNewChunk(uint32_t value)
{
    uint32_t capacity = m_Tail == nullptr ? m_FirstCapacity : m_Tail->capacity * 2;
    if (capacity < 4 || capacity > 0x40000000u)
        capacity = capacity < 4 ? 4 : 0x40000000u;
    Chunk* chunk = NewChunk(capacity);
    if (chunk == nullptr)
        return false;
    if (m_Tail == nullptr)
        m_Head = chunk;
    else
        m_Tail->next = chunk;
    m_Tail = chunk;
    std::memcpy(m_Tail->data + m_Tail->used, &value, 4);
    m_Tail->used += 4;
    return true;
}

bool ChunkedBuffer::StoreArray(const uint32_t* values, uint32_t count)
{
    while (count != 0)
    {
        const uint32_t room = m_Tail == nullptr ? 0 : (m_Tail->capacity - m_Tail->used) / 4;
        if (room == 0)
        {
            if (!StoreInNewChunk(*values))
                return false;
            ++values;
            --count;
            continue;
        }
        const uint32_t taken = room < count ? room : count;
        std::memcpy(m_Tail->data + m_Tail->used, values, static_cast<size_t>(taken) * 4);
        m_Tail->used += taken * 4;
        values += taken;
        count -= taken;
    }
    return true;
}

uint32_t ChunkedBuffer::TotalSize() const
{
    uint32_t total = 0;
    for (Chunk* chunk = m_Head; chunk != nullptr; chunk = chunk->next)
        total += chunk->used;
    return total;
}

void ChunkedBuffer::CollapseInto(void* destination) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (Chunk* chunk = m_Head; chunk != nullptr; chunk = chunk->next)
    {
        std::memcpy(out, chunk->data, chunk->used);
        out += chunk->used;
    }
}

const uint8_t* ChunkedBuffer::Collapse()
{
    FreeArray(m_Collapsed);
    m_Collapsed = nullptr;
    uint32_t total = TotalSize();
    if (total == 0)
        return nullptr;
    m_Collapsed = AllocateArray<uint8_t>(total);
    if (m_Collapsed == nullptr)
        return nullptr;
    CollapseInto(m_Collapsed);
    return m_Collapsed;
}

// ---------------------------------------------------------------------------
// IndexRadixSort

IndexRadixSort::IndexRadixSort() : m_Ranks(nullptr), m_Ranks2(nullptr), m_Capacity(0), m_LastCount(0) {}

IndexRadixSort::~IndexRadixSort()
{
    ReleaseRanks();
}

void IndexRadixSort::ReleaseRanks()
{
    FreeArray(m_Ranks);
    FreeArray(m_Ranks2);
    m_Ranks = nullptr;
    m_Ranks2 = nullptr;
    m_Capacity = 0;
    m_LastCount = 0;
}

const uint32_t* IndexRadixSort::Sort(const uint32_t* keys, uint32_t n, bool signedKeys)
{
    if (n > m_Capacity)
    {
        ReleaseRanks();
        m_Ranks = AllocateArray<uint32_t>(n);
        m_Ranks2 = AllocateArray<uint32_t>(n);
        if (m_Ranks == nullptr || m_Ranks2 == nullptr)
        {
            ReleaseRanks();
            return nullptr;
        }
        m_Capacity = n;
        for (uint32_t i = 0; i < n; ++i)
            m_Ranks[i] = i;
    }
    else if (n != m_LastCount)
    {
        // Ranks of a different list say nothing about this one.
        for (uint32_t i = 0; i < n; ++i)
            m_Ranks[i] = i;
    }
    m_LastCount = n;
    if (n == 0)
        return m_Ranks;

    // A pass whose byte is the same in every key moves nothing: only the
    // bytes that differ somewhere get a histogram.
    bool alreadySorted = true;
    uint32_t allOr = 0;
    uint32_t allAnd = 0xFFFFFFFFu;
    uint32_t previous = keys[m_Ranks[0]];
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint32_t key = keys[m_Ranks[i]];
        allOr |= key;
        allAnd &= key;
        if (signedKeys ? static_cast<int32_t>(key) < static_cast<int32_t>(previous) : key < previous)
            alreadySorted = false;
        previous = key;
    }
    if (alreadySorted)
        return m_Ranks;
    const uint32_t varying = allOr ^ allAnd;

    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    for (uint32_t pass = 0; pass < 4; ++pass)
    {
        const uint32_t shift = pass * 8;
        uint32_t* histogram = &m_Histogram[pass * 256];
        if (((varying >> shift) & 0xFF) == 0)
        {
            histogram[(allAnd >> shift) & 0xFF] = n;
            continue;
        }
        // Four partial counts: runs of equal bytes do not wait on each other.
        uint32_t partial[4][256] = {};
        uint32_t i = 0;
        for (; i + 4 <= n; i += 4)
        {
            partial[0][(keys[i] >> shift) & 0xFF]++;
            partial[1][(keys[i + 1] >> shift) & 0xFF]++;
            partial[2][(keys[i + 2] >> shift) & 0xFF]++;
            partial[3][(keys[i + 3] >> shift) & 0xFF]++;
        }
        for (; i < n; ++i)
            partial[0][(keys[i] >> shift) & 0xFF]++;
        for (uint32_t b = 0; b < 256; ++b)
            histogram[b] = partial[0][b] + partial[1][b] + partial[2][b] + partial[3][b];
    }

    uint32_t negativeCount = 0;
    if (signedKeys)
    {
        for (uint32_t i = 128; i < 256; ++i)
            negativeCount += m_Histogram[768 + i];
    }

    for (uint32_t pass = 0; pass < 4; ++pass)
    {
        const uint32_t* histogram = &m_Histogram[pass * 256];
        uint32_t firstNonZero = 0;
        while (histogram[firstNonZero] == 0)
            ++firstNonZero;
        if (histogram[firstNonZero] == n)
            continue;

        if (pass == 3 && signedKeys)
        {
            // Negatives first: 128..255 from 0, then 0..127 after them.
            m_Offset[0] = negativeCount;
            for (uint32_t i = 1; i < 128; ++i)
                m_Offset[i] = m_Offset[i - 1] + histogram[i - 1];
            m_Offset[128] = 0;
            for (uint32_t i = 129; i < 256; ++i)
                m_Offset[i] = m_Offset[i - 1] + histogram[i - 1];
        }
        else
        {
            m_Offset[0] = 0;
            for (uint32_t i = 1; i < 256; ++i)
                m_Offset[i] = m_Offset[i - 1] + histogram[i - 1];
        }

        const uint32_t shift = pass * 8;
        for (uint32_t i = 0; i < n; ++i)
        {
            uint32_t index = m_Ranks[i];
            uint32_t byte = (keys[index] >> shift) & 0xFF;
            m_Ranks2[m_Offset[byte]++] = index;
        }
        uint32_t* swap = m_Ranks;
        m_Ranks = m_Ranks2;
        m_Ranks2 = swap;
    }
    return m_Ranks;
}

// ---------------------------------------------------------------------------
// TriangleLinks

namespace
{
// The edge queries over three corners, wherever they are kept.
uint8_t SharedEdgeOf(const uint32_t* P, uint32_t a, uint32_t b)
{
    if ((P[0] == a && P[1] == b) || (P[0] == b && P[1] == a))
        return 0;
    if ((P[0] == a && P[2] == b) || (P[0] == b && P[2] == a))
        return 1;
    if ((P[1] == a && P[2] == b) || (P[1] == b && P[2] == a))
        return 2;
    return 255;
}

uint8_t DirectedEdgeOf(const uint32_t* P, uint32_t a, uint32_t b, bool reverse)
{
    if (reverse)
    {
        uint32_t t = a;
        a = b;
        b = t;
    }
    if (P[0] == a && P[1] == b)
        return 0;
    if (P[2] == a && P[0] == b)
        return 1;
    if (P[1] == a && P[2] == b)
        return 2;
    return 255;
}

uint32_t ThirdVertexOf(const uint32_t* P, uint32_t a, uint32_t b)
{
    if ((P[0] == a && P[1] == b) || (P[0] == b && P[1] == a))
        return P[2];
    if ((P[0] == a && P[2] == b) || (P[0] == b && P[2] == a))
        return P[1];
    if ((P[1] == a && P[2] == b) || (P[1] == b && P[2] == a))
        return P[0];
    return 0xFFFFFFFFu;
}
} // namespace

uint8_t TriangleLinks::SharedEdgeIndex(uint32_t a, uint32_t b) const
{
    return SharedEdgeOf(P, a, b);
}

uint8_t TriangleLinks::DirectedEdgeIndex(uint32_t a, uint32_t b, bool reverse) const
{
    return DirectedEdgeOf(P, a, b, reverse);
}

uint32_t TriangleLinks::ThirdVertex(uint32_t a, uint32_t b) const
{
    return ThirdVertexOf(P, a, b);
}

// ---------------------------------------------------------------------------
// TriangleAdjacency

TriangleAdjacency::TriangleAdjacency() : m_TriangleCount(0), m_HighestCorner(0), m_Corners(nullptr), m_Links(nullptr) {}

TriangleAdjacency::~TriangleAdjacency()
{
    Release();
}

void TriangleAdjacency::Release()
{
    FreeArray(m_Corners);
    FreeArray(m_Links);
    m_Corners = nullptr;
    m_Links = nullptr;
    m_TriangleCount = 0;
}

bool TriangleAdjacency::Build(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32)
{
    Release();
    // Links keep a triangle number in 30 bits.
    if (triangleCount >= (1u << 30))
        return false;
    const size_t cornerCount = static_cast<size_t>(triangleCount) * 3;
    m_Corners = AllocateArray<uint32_t>(cornerCount);
    m_Links = AllocateArray<uint32_t>(static_cast<size_t>(triangleCount) * 4);
    if (m_Corners == nullptr || m_Links == nullptr)
    {
        Release();
        return false;
    }
    m_TriangleCount = triangleCount;
    // The highest corner is found on the way: one pass over the indices.
    uint32_t highest = 0;
    if (indices16 != nullptr)
    {
        for (size_t i = 0; i < cornerCount; ++i)
        {
            m_Corners[i] = indices16[i];
            highest = indices16[i] > highest ? indices16[i] : highest;
        }
    }
    else
    {
        for (size_t i = 0; i < cornerCount; ++i)
        {
            m_Corners[i] = indices32[i];
            highest = indices32[i] > highest ? indices32[i] : highest;
        }
    }
    m_HighestCorner = highest;
    std::memset(m_Links, 0xFF, sizeof(uint32_t) * 4 * static_cast<size_t>(triangleCount));

    const bool linked = LinkTriangles();
    if (!linked)
    {
        Release();
        return false;
    }
    return true;
}

namespace
{
// One distinct edge while the triangles are linked: the first triangle seen
// with it (its number and, in the top two bits, its edge) and how many have it.
struct EdgeSlot
{
    uint32_t lower;
    uint32_t higher;
    uint32_t triangleAndEdge;
    uint32_t count; // 0: free
};

// Room for every edge being distinct; a closed mesh fills under half.
uint64_t HashCapacityFor(uint32_t edgeCount)
{
    uint64_t capacity = 16;
    while (capacity <= static_cast<uint64_t>(edgeCount))
        capacity *= 2;
    return capacity;
}

uint32_t EdgeHash(uint32_t lower, uint32_t higher)
{
    const uint64_t mixed = (static_cast<uint64_t>(higher) << 32 | lower) * 0x9e3779b97f4a7c15ull;
    return static_cast<uint32_t>(mixed >> 32);
}

// The edge a link of this triangle goes on: the first edge with these two
// corners, which is the edge itself unless corners repeat.
uint8_t LinkEdge(const uint32_t* P, uint8_t edge, uint32_t lower, uint32_t higher)
{
    const bool distinct = P[0] != P[1] && P[0] != P[2] && P[1] != P[2];
    return distinct ? edge : SharedEdgeOf(P, lower, higher);
}

// One edge in its lower corner's list: the other corner, and the triangle
// with its edge number in the top two bits.
struct CornerEdge
{
    uint32_t higher;
    uint32_t triangleAndEdge;
};

// A triangle's corners in increasing order, with where each sits in it.
struct SortedCorners
{
    uint32_t lo, mid, hi;
    uint32_t loAt, midAt, hiAt;
};

SortedCorners SortCorners(const uint32_t* P)
{
    uint32_t a = P[0], b = P[1], c = P[2];
    uint32_t aAt = 0, bAt = 1, cAt = 2;
    if (b < a)
    {
        std::swap(a, b);
        std::swap(aAt, bAt);
    }
    if (c < b)
    {
        std::swap(b, c);
        std::swap(bAt, cAt);
    }
    if (b < a)
    {
        std::swap(a, b);
        std::swap(aAt, bAt);
    }
    return {a, b, c, aAt, bAt, cAt};
}

// The edge each pair of sorted corners lies on: the one opposite the corner
// it leaves out, unless corners repeat.
struct CornerPairEdges
{
    uint32_t loMid, loHi, midHi;
};

inline CornerPairEdges EdgesOfCornerPairs(const uint32_t* P, const SortedCorners& c)
{
    if (c.lo == c.mid || c.mid == c.hi)
        return {SharedEdgeOf(P, c.lo, c.mid), SharedEdgeOf(P, c.lo, c.hi), SharedEdgeOf(P, c.mid, c.hi)};
    return {2u - c.hiAt, 2u - c.midAt, 2u - c.loAt};
}

// Where a link goes: four words a triangle, so the triangle number and edge
// in the top two bits rotate into the word's number.
inline uint32_t LinkSlot(uint32_t triangleAndEdge)
{
    return triangleAndEdge << 2 | triangleAndEdge >> 30;
}
} // namespace

bool TriangleAdjacency::LinkTriangles()
{
    const uint32_t n = m_TriangleCount * 3;
    if (n == 0)
        return true;
    const uint32_t highest = m_HighestCorner;
    // Meshes number their vertices from 0 without gaps to speak of; a
    // numbering far wider than the edges would make the per-corner tables
    // larger than a hash table of the edges.
    if (highest == 0xFFFFFFFFu || static_cast<uint64_t>(highest) >= 2 * static_cast<uint64_t>(n))
        return LinkTrianglesThroughHash();
    return LinkTrianglesThroughCorners(highest + 1);
}

// Every edge is listed under its lower corner, so the triangles of one edge
// meet in one short list; a table over the higher corners finds them there.
// A pair links the same way in any order and an edge of three fails the
// whole build whichever it is, so this gives the links the hash table gives.
bool TriangleAdjacency::LinkTrianglesThroughCorners(uint32_t vertexCount)
{
    const uint32_t n = m_TriangleCount * 3;
    // Two cursors a corner, one for even triangles and one for odd: the
    // triangles next to each other share corners, and one cursor would make
    // each wait on the other's increment. Each list holds its even
    // triangles' entries, then its odd ones'.
    uint32_t* cursors = AllocateArray<uint32_t>(static_cast<size_t>(vertexCount) * 2);
    uint32_t* const evenCursor = cursors;
    uint32_t* const listEnd = cursors != nullptr ? cursors + vertexCount : nullptr;
    uint64_t* seen = AllocateArray<uint64_t>(vertexCount);
    CornerEdge* edges = AllocateArray<CornerEdge>(n);
    const bool allocated = cursors != nullptr && seen != nullptr && edges != nullptr;
    if (allocated)
    {
        std::memset(cursors, 0, sizeof(uint32_t) * 2 * static_cast<size_t>(vertexCount));
        // No list has the number of all ones.
        std::memset(seen, 0xFF, sizeof(uint64_t) * vertexCount);
        // Of corners lo <= mid <= hi, edges lo-mid and lo-hi are listed
        // under lo and mid-hi under mid.
        const uint32_t* const corners = m_Corners;
        const auto count = [corners](uint32_t t, uint32_t* cursor) {
            const SortedCorners c = SortCorners(corners + static_cast<size_t>(t) * 3);
            cursor[c.lo] += 2;
            cursor[c.mid] += 1;
        };
        uint32_t t = 0;
        for (; t + 1 < m_TriangleCount; t += 2)
        {
            count(t, evenCursor);
            count(t + 1, listEnd);
        }
        if (t < m_TriangleCount)
            count(t, evenCursor);
        uint32_t start = 0;
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const uint32_t even = evenCursor[v];
            const uint32_t odd = listEnd[v];
            evenCursor[v] = start;
            listEnd[v] = start + even;
            start += even + odd;
        }
        // Each list's odd cursor ends at its end. The order within a list
        // does not matter: a pair links the same way either way round. Each
        // entry carries the edge its link goes on: the one opposite the
        // corner it leaves out, unless corners repeat.
        const auto list = [corners, edges](uint32_t t, uint32_t* cursor) {
            const uint32_t* const P = corners + static_cast<size_t>(t) * 3;
            const SortedCorners c = SortCorners(P);
            const CornerPairEdges pairEdges = EdgesOfCornerPairs(P, c);
            const uint32_t at = cursor[c.lo];
            cursor[c.lo] = at + 2;
            edges[at] = {c.mid, t | (pairEdges.loMid << 30)};
            edges[at + 1] = {c.hi, t | (pairEdges.loHi << 30)};
            edges[cursor[c.mid]++] = {c.hi, t | (pairEdges.midHi << 30)};
        };
        for (t = 0; t + 1 < m_TriangleCount; t += 2)
        {
            list(t, evenCursor);
            list(t + 1, listEnd);
        }
        if (t < m_TriangleCount)
            list(t, evenCursor);
    }

    // A local, not the member: stores to the links, being of its type,
    // would make every pair read it again.
    uint32_t* const links = m_Links;
    bool failed = !allocated;
    uint32_t begin = 0;
    for (uint32_t lower = 0; lower < vertexCount && !failed; ++lower)
    {
        const uint32_t end = listEnd[lower];
        const uint64_t list = static_cast<uint64_t>(lower) << 32;
        for (uint32_t i = begin; i < end; ++i)
        {
            const CornerEdge current = edges[i];
            // Per higher corner: the last list to meet it, over the first
            // triangle and edge of that edge, or all ones once paired. Kept
            // here rather than marked in the entries: a store whose place
            // waits on a load would hold up the next entries' loads.
            const uint64_t entry = seen[current.higher];
            if ((entry >> 32) != lower)
            {
                seen[current.higher] = list | current.triangleAndEdge;
                continue;
            }
            const uint32_t first = static_cast<uint32_t>(entry);
            if (first == 0xFFFFFFFFu)
            {
                // Non-manifold: an edge of three or more triangles.
                failed = true;
                break;
            }
            links[LinkSlot(first)] = current.triangleAndEdge;
            links[LinkSlot(current.triangleAndEdge)] = first;
            seen[current.higher] = list | 0xFFFFFFFFu;
        }
        begin = end;
    }
    const bool ok = !failed;
    FreeArray(cursors);
    FreeArray(seen);
    FreeArray(edges);
    return ok;
}

bool TriangleAdjacency::LinkTrianglesThroughHash()
{
    const uint32_t n = m_TriangleCount * 3;
    // Edges are grouped by their two corners in a hash table rather than by
    // sorting: a pair of triangles links the same way in any order, and an
    // edge of three triangles fails the whole build whichever it is.
    const uint64_t capacity = HashCapacityFor(n);
    EdgeSlot* slots = AllocateArray<EdgeSlot>(static_cast<size_t>(capacity));
    if (slots == nullptr)
        return false;
    std::memset(slots, 0, static_cast<size_t>(capacity) * sizeof(EdgeSlot));
    const uint32_t mask = static_cast<uint32_t>(capacity - 1);
    // Edge e of a triangle joins these two corners.
    static const uint8_t kCorners[3][2] = {{0, 1}, {0, 2}, {1, 2}};

    bool ok = true;
    for (uint32_t t = 0; t < m_TriangleCount && ok; ++t)
    {
        for (uint8_t e = 0; e < 3; ++e)
        {
            const uint32_t* const P = m_Corners + static_cast<size_t>(t) * 3;
            const uint32_t a = P[kCorners[e][0]];
            const uint32_t b = P[kCorners[e][1]];
            const uint32_t lower = a < b ? a : b;
            const uint32_t higher = a < b ? b : a;
            uint32_t at = EdgeHash(lower, higher) & mask;
            while (slots[at].count != 0 && (slots[at].lower != lower || slots[at].higher != higher))
                at = (at + 1) & mask;
            EdgeSlot& slot = slots[at];
            if (slot.count == 0)
            {
                slot = {lower, higher, t | (static_cast<uint32_t>(e) << 30), 1};
                continue;
            }
            if (++slot.count > 2)
            {
                // Non-manifold: an edge of three or more triangles.
                ok = false;
                break;
            }
            const uint32_t other = slot.triangleAndEdge & 0x3FFFFFFFu;
            const uint8_t e1 = LinkEdge(m_Corners + static_cast<size_t>(other) * 3,
                                        static_cast<uint8_t>(slot.triangleAndEdge >> 30), lower, higher);
            const uint8_t e2 = LinkEdge(P, e, lower, higher);
            m_Links[static_cast<size_t>(other) * 4 + e1] = t | (static_cast<uint32_t>(e2) << 30);
            m_Links[static_cast<size_t>(t) * 4 + e2] = other | (static_cast<uint32_t>(e1) << 30);
        }
    }
    FreeArray(slots);
    return ok;
}

// ---------------------------------------------------------------------------
// TriangleStripifier

TriangleStripifier::TriangleStripifier()
    : m_Adjacency(nullptr), m_TotalLength(0), m_JoinedStrip(nullptr), m_PreviousLast(0), m_StripCount(0),
      m_ScratchEntries(0), m_Scratch(nullptr), m_TakenStamp(nullptr), m_Stamp(0)
{
}

TriangleStripifier::~TriangleStripifier()
{
    ReleaseAll();
}

void TriangleStripifier::ReleaseAll()
{
    DeleteObject(m_Adjacency);
    m_Adjacency = nullptr;
    FreeArray(m_Scratch);
    m_Scratch = nullptr;
    FreeArray(m_TakenStamp);
    m_TakenStamp = nullptr;
    DeleteObject(m_JoinedStrip);
    m_JoinedStrip = nullptr;
    m_TotalLength = 0;
    m_PreviousLast = 0;
    m_StripCount = 0;
}

bool TriangleStripifier::Init(uint32_t triangleCount, const uint32_t* indices32, const uint16_t* indices16)
{
    ReleaseAll();
    m_Adjacency = NewObject<TriangleAdjacency>();
    if (m_Adjacency == nullptr)
        return false;
    if (!m_Adjacency->Build(triangleCount, indices16, indices32))
    {
        DeleteObject(m_Adjacency);
        m_Adjacency = nullptr;
        return false;
    }
    return true;
}

namespace
{
// The stamp of a triangle placed in a strip, taken in every direction.
constexpr uint32_t kPlaced = 0xFFFFFFFFu;

uint32_t NeighbourCount(const uint32_t* link)
{
    return (link[0] != kNoTriangleLink ? 1u : 0u) + (link[1] != kNoTriangleLink ? 1u : 0u) +
           (link[2] != kNoTriangleLink ? 1u : 0u);
}
} // namespace

uint32_t TriangleStripifier::FollowStrip(uint32_t start, uint32_t oldest, uint32_t middle, uint32_t* strip,
                                         uint32_t* faces, bool firstPass)
{
    // Locals, not members: the stamps stored on the way are of their type.
    const uint32_t* const corners = m_Adjacency->GetCorners();
    const uint32_t* const links = m_Adjacency->GetLinks();
    uint32_t* const stamps = m_TakenStamp;
    const uint32_t stamp = m_Stamp;
    strip[0] = oldest;
    strip[1] = middle;
    // One count for both: each face adds one index after the first two.
    uint32_t* const added = strip + 2;
    uint32_t faceCount = 0;
    uint32_t t = start;
    uint32_t newest = ThirdVertexOf(corners + static_cast<size_t>(t) * 3, oldest, middle);
    uint8_t e = SharedEdgeOf(corners + static_cast<size_t>(t) * 3, middle, newest);
    // A consistently wound neighbour holds the shared edge in the direction
    // that the strip's alternation expects; it flips with every step.
    bool newestToMiddle = !firstPass;
    for (;;)
    {
        added[faceCount] = newest;
        faces[faceCount] = t;
        ++faceCount;
        stamps[t] = stamp;
        if (e == 255)
            break;
        const uint32_t l = links[static_cast<size_t>(t) * 4 + e];
        if (l == kNoTriangleLink)
            break;
        newestToMiddle = !newestToMiddle;
        t = l & 0x3FFFFFFFu;
        // Placed triangles carry kPlaced, above every stamp.
        if (stamps[t] >= stamp)
            break;
        const uint32_t* const next = corners + static_cast<size_t>(t) * 3;
        const uint32_t shared = l >> 30;
        if (next[0] != next[1] && next[0] != next[2] && next[1] != next[2])
        {
            // The link names the shared edge, so the winding, next corner
            // and edge out follow without searching the corners. Branches
            // rather than arithmetic: predicted, they let the next link's
            // load start before this one arrives.
            const uint32_t from = newestToMiddle ? newest : middle;
            middle = newest;
            if (shared == 0)
            {
                if (next[0] != from)
                    break;
                newest = next[2];
                e = newestToMiddle ? 1 : 2;
            }
            else if (shared == 1)
            {
                if (next[2] != from)
                    break;
                newest = next[1];
                e = newestToMiddle ? 2 : 0;
            }
            else
            {
                if (next[1] != from)
                    break;
                newest = next[0];
                e = newestToMiddle ? 0 : 1;
            }
        }
        else
        {
            if (DirectedEdgeOf(next, middle, newest, newestToMiddle) == 255)
                break;
            oldest = middle;
            middle = newest;
            newest = ThirdVertexOf(next, oldest, middle);
            e = SharedEdgeOf(next, middle, newest);
        }
    }
    return faceCount + 2;
}

uint32_t TriangleStripifier::BestStripFrom(uint32_t face, bool& ok)
{
    const uint32_t triangleCount = m_Adjacency->GetTriangleCount();
    const uint32_t* const f = m_Adjacency->GetCorners() + static_cast<size_t>(face) * 3;
    const uint32_t startPairs[3][2] = {{f[0], f[1]}, {f[2], f[0]}, {f[1], f[2]}};
    const uint32_t stripEntries = triangleCount + 5;
    const uint32_t faceEntries = triangleCount + 2;

    uint32_t lengths[3];
    uint32_t firstLengths[3];
    for (int j = 0; j < 3; ++j)
    {
        uint32_t* strip = m_Scratch + static_cast<size_t>(j) * stripEntries;
        uint32_t* faces = m_Scratch + 3 * static_cast<size_t>(stripEntries) + static_cast<size_t>(j) * faceEntries;
        // A fresh copy of the done flags for this direction (every entry of
        // the buffers is written before it is read, so they need no filling).
        if (++m_Stamp == kPlaced)
        {
            for (uint32_t t = 0; t < triangleCount; ++t)
                m_TakenStamp[t] = m_TakenStamp[t] == kPlaced ? kPlaced : 0;
            m_Stamp = 1;
        }

        uint32_t length = FollowStrip(face, startPairs[j][0], startPairs[j][1], strip, faces, true);
        firstLengths[j] = length;
        for (uint32_t a = 0, b = length - 1; a < b; ++a, --b)
        {
            uint32_t t = strip[a];
            strip[a] = strip[b];
            strip[b] = t;
        }
        // The faces are only marked placed, in any order: the second pass
        // follows the first's, starting with this face again.
        uint32_t second =
            FollowStrip(face, strip[length - 3], strip[length - 2], strip + (length - 3), faces + (length - 2), false);
        lengths[j] = length + second - 3;
    }

    int best = 0;
    for (int j = 1; j < 3; ++j)
    {
        if (lengths[j] > lengths[best])
            best = j;
    }
    uint32_t length = lengths[best];
    uint32_t* strip = m_Scratch + static_cast<size_t>(best) * stripEntries;
    const uint32_t* faces = m_Scratch + 3 * static_cast<size_t>(stripEntries) + static_cast<size_t>(best) * faceEntries;
    const uint32_t placed = length - 2;
    for (uint32_t i = 0; i <= placed; ++i)
        m_TakenStamp[faces[i]] = kPlaced;

    if (firstLengths[best] & 1)
    {
        // The first triangle would be wound the wrong way.
        if (length == 3 || length == 4)
        {
            uint32_t t = strip[1];
            strip[1] = strip[2];
            strip[2] = t;
        }
        else
        {
            for (uint32_t a = 0, b = length - 1; a < b; ++a, --b)
            {
                uint32_t t = strip[a];
                strip[a] = strip[b];
                strip[b] = t;
            }
            if ((length - firstLengths[best]) & 1)
            {
                std::memmove(strip + 1, strip, sizeof(uint32_t) * length);
                ++length;
            }
        }
    }

    ok = ok && JoinStrip(strip, length);
    ++m_StripCount;
    return placed;
}

bool TriangleStripifier::Compute(StripResult& result)
{
    if (m_Adjacency == nullptr)
        return false;
    const uint32_t triangleCount = m_Adjacency->GetTriangleCount();
    const uint32_t* const links = m_Adjacency->GetLinks();

    DeleteObject(m_JoinedStrip);
    m_StripCount = 0;
    m_TotalLength = 0;
    m_PreviousLast = 0;
    // Each strip joins the one before as it is found rather than all at the
    // end: the strips are not stored and read again.
    m_JoinedStrip = NewObject<ChunkedBuffer>(4096u);
    m_TakenStamp = AllocateArray<uint32_t>(triangleCount);
    m_Stamp = 0;
    m_ScratchEntries = 3 * (triangleCount + 5) + 3 * (triangleCount + 2);
    m_Scratch = AllocateArray<uint32_t>(m_ScratchEntries);
    // Start order: triangles by their number of neighbours, ties in triangle
    // order. The counts are 0 to 3, so a pass over the triangles for each
    // count meets them in that order without sorting them.
    uint8_t* counts = AllocateArray<uint8_t>(triangleCount);
    // No triangles leave no start order to follow, which fails the call.
    bool ok = triangleCount != 0 && m_JoinedStrip != nullptr && m_TakenStamp != nullptr && m_Scratch != nullptr &&
              counts != nullptr;
    if (ok)
    {
        std::memset(m_TakenStamp, 0, sizeof(uint32_t) * triangleCount);
        for (uint32_t t = 0; t < triangleCount; ++t)
            counts[t] = static_cast<uint8_t>(NeighbourCount(links + static_cast<size_t>(t) * 4));
    }

    // The least connected triangles start strips first.
    uint32_t placed = 0;
    for (uint8_t count = 0; count < 4 && ok && placed < triangleCount; ++count)
    {
        for (uint32_t t = 0; t < triangleCount && ok && placed < triangleCount; ++t)
        {
            if (counts[t] == count && m_TakenStamp[t] != kPlaced)
                placed += BestStripFrom(t, ok);
        }
    }

    FreeArray(counts);
    FreeArray(m_TakenStamp);
    m_TakenStamp = nullptr;
    FreeArray(m_Scratch);
    m_Scratch = nullptr;
    if (!ok)
        return false;

    result.stripCount = 1;
    result.stripLengths = &m_TotalLength;
    result.stripIndices = reinterpret_cast<const uint32_t*>(m_JoinedStrip->Collapse());
    return m_TotalLength == 0 || result.stripIndices != nullptr;
}

bool TriangleStripifier::JoinStrip(const uint32_t* strip, uint32_t length)
{
    bool ok = true;
    if (m_StripCount > 0)
    {
        // Degenerate triangles bridge the previous strip to this one.
        ok = ok && m_JoinedStrip->Store(m_PreviousLast);
        ok = ok && m_JoinedStrip->Store(strip[0]);
        m_TotalLength += 2;
        if (m_TotalLength & 1)
        {
            // The bridge flipped the winding: restore it.
            if (length >= 2 && strip[0] == strip[1])
            {
                ++strip;
                --length;
            }
            else
            {
                ok = ok && m_JoinedStrip->Store(strip[0]);
                ++m_TotalLength;
            }
        }
    }
    ok = ok && m_JoinedStrip->StoreArray(strip, length);
    m_TotalLength += length;
    m_PreviousLast = strip[length - 1];
    return ok;
}

bool StripifyTriangleList(const int32_t* indices, int32_t indexCount, dynamic_array<int32_t>& strip)
{
    strip.FreeStorage();
    if (indexCount <= 0 || indices == nullptr)
        return false;
    TriangleStripifier* stripifier = NewObject<TriangleStripifier>();
    if (stripifier == nullptr)
        return false;
    bool ok =
        stripifier->Init(static_cast<uint32_t>(indexCount) / 3, reinterpret_cast<const uint32_t*>(indices), nullptr);
    StripResult result = {0, nullptr, nullptr};
    if (ok)
        ok = stripifier->Compute(result);
    if (ok && result.stripCount == 1)
    {
        if (!strip.reserve(result.stripLengths[0]) || !strip.resize_uninitialized(result.stripLengths[0]))
            ok = false;
        else if (result.stripLengths[0] != 0)
            std::memcpy(strip.data(), result.stripIndices, sizeof(int32_t) * result.stripLengths[0]);
    }
    else
    {
        ok = false;
    }
    if (!ok)
        strip.FreeStorage();
    DeleteObject(stripifier);
    return ok;
}
