#include "Runtime/Math/Polygons/SpriteOutline.h"

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Memory/MemoryManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
// Moore neighbourhood, in the order the tracer tries them.
const int kNeighbourX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
const int kNeighbourY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

int Sign(float v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// The index of a neighbour offset, or -1 for (0, 0).
int NeighbourIndex(int dx, int dy)
{
    for (int i = 0; i < 8; ++i)
    {
        if (kNeighbourX[i] == dx && kNeighbourY[i] == dy)
            return i;
    }
    return -1;
}
} // namespace

// ---------------------------------------------------------------------------
// OutlineMask

OutlineMask::~OutlineMask()
{
    Release();
}

void OutlineMask::Release()
{
    if (m_Bits != nullptr)
        FreeMemory(m_Bits, m_Label);
    m_Bits = nullptr;
    m_Width = m_Height = 0;
    m_BitCount = m_WordCount = 0;
}

bool OutlineMask::Reset(int width, int height)
{
    Release();
    if (width <= 0 || height <= 0)
        return false;
    const uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (bits > 0xFFFFFFE0ull)
        return false;
    const uint32_t words = static_cast<uint32_t>((bits + 31) / 32);
    m_Bits = static_cast<uint32_t*>(
        AllocateMemory(static_cast<size_t>(words) * 4, 4, m_Label, kAllocateMayFail, __FILE__, __LINE__));
    if (m_Bits == nullptr)
        return false;
    std::memset(m_Bits, 0, static_cast<size_t>(words) * 4);
    m_Width = width;
    m_Height = height;
    m_BitCount = static_cast<uint32_t>(bits);
    m_WordCount = words;
    return true;
}

void OutlineMask::CopyFrom(const OutlineMask& other)
{
    if (!Reset(other.m_Width, other.m_Height))
        return;
    std::memcpy(m_Bits, other.m_Bits, static_cast<size_t>(m_WordCount) * 4);
}

int64_t OutlineMask::FindFirstSet() const
{
    for (uint32_t w = 0; w < m_WordCount; ++w)
    {
        if (m_Bits[w] != 0)
            return static_cast<int64_t>(w) * 32 + __builtin_ctz(m_Bits[w]);
    }
    return -1;
}

namespace
{
// The pixel grid as rows of 64-bit words with a clear row above and below,
// so that a whole row's neighbours move by shifts: the per-pixel distance
// passes and per-pixel corner stamping cost more than the tracing itself.
// Bits past a row's width stay clear.
class PixelRows
{
public:
    PixelRows(int width, int height)
        : m_Width(static_cast<size_t>(width)), m_Height(static_cast<size_t>(height)),
          // Room for the corner row, one bit wider than the pixels.
          m_RowWords((static_cast<size_t>(width) + 1 + 63) / 64)
    {
    }
    ~PixelRows()
    {
        if (m_Words != nullptr)
            FreeMemory(m_Words, kMemDefault);
    }
    PixelRows(const PixelRows&) = delete;
    PixelRows& operator=(const PixelRows&) = delete;

    bool Allocate()
    {
        const size_t rows = m_Height + 2;
        if (m_RowWords > SIZE_MAX / 8 / rows)
            return false;
        const size_t bytes = rows * m_RowWords * 8;
        m_Words = static_cast<uint64_t*>(AllocateMemory(bytes, 8, kMemDefault, kAllocateMayFail, __FILE__, __LINE__));
        if (m_Words == nullptr)
            return false;
        std::memset(m_Words, 0, bytes);
        return true;
    }

    size_t RowWords() const { return m_RowWords; }
    // Rows -1 and height are the clear border rows.
    uint64_t* Row(ptrdiff_t y) { return m_Words + static_cast<size_t>(y + 1) * m_RowWords; }

    bool Any() const
    {
        for (size_t i = m_RowWords; i < (m_Height + 1) * m_RowWords; ++i)
        {
            if (m_Words[i] != 0)
                return true;
        }
        return false;
    }

    void SetAll()
    {
        for (size_t y = 0; y < m_Height; ++y)
        {
            uint64_t* row = Row(static_cast<ptrdiff_t>(y));
            for (size_t k = 0; k < m_RowWords; ++k)
                row[k] = ~0ull;
            ClearPastWidth(row, m_Width);
        }
    }

    // One step of growth to the four side neighbours, in place: each row
    // keeps a copy of the row above as it was.
    void GrowByOne(uint64_t* above, uint64_t* current)
    {
        std::memset(above, 0, m_RowWords * 8);
        for (size_t y = 0; y < m_Height; ++y)
        {
            uint64_t* row = Row(static_cast<ptrdiff_t>(y));
            const uint64_t* below = Row(static_cast<ptrdiff_t>(y) + 1);
            std::memcpy(current, row, m_RowWords * 8);
            for (size_t k = 0; k < m_RowWords; ++k)
                row[k] = current[k] | ShiftedUp(current, k) | ShiftedDown(current, k) | above[k] | below[k];
            ClearPastWidth(row, m_Width);
            std::memcpy(above, current, m_RowWords * 8);
        }
    }

    // Bit x set when bit x - 1 is: the row moved one place to the right.
    uint64_t ShiftedUp(const uint64_t* row, size_t k) const { return row[k] << 1 | (k > 0 ? row[k - 1] >> 63 : 0); }
    uint64_t ShiftedDown(const uint64_t* row, size_t k) const
    {
        return row[k] >> 1 | (k + 1 < m_RowWords ? row[k + 1] << 63 : 0);
    }

    void ClearPastWidth(uint64_t* row, size_t width) const
    {
        const size_t full = width / 64;
        if (full < m_RowWords)
        {
            row[full] &= (width % 64) != 0 ? (1ull << (width % 64)) - 1 : 0;
            for (size_t k = full + 1; k < m_RowWords; ++k)
                row[k] = 0;
        }
    }

private:
    size_t m_Width;
    size_t m_Height;
    size_t m_RowWords;
    uint64_t* m_Words = nullptr;
};

// Two rows of scratch for GrowByOne.
struct ScratchRows
{
    explicit ScratchRows(size_t words)
        : block(static_cast<uint64_t*>(
              AllocateMemory(words * 16, 8, kMemDefault, kAllocateMayFail, __FILE__, __LINE__)))
    {
    }
    ~ScratchRows()
    {
        if (block != nullptr)
            FreeMemory(block, kMemDefault);
    }
    ScratchRows(const ScratchRows&) = delete;
    ScratchRows& operator=(const ScratchRows&) = delete;
    uint64_t* block;
};
// Growth steps cost a pass over the grid's words each; past this many the
// distance transform's two passes over the pixels cost less.
constexpr unsigned kMostGrowthSteps = 64;

// City-block distance to the nearest set pixel, two passes; every pixel
// within the dilation is set.
bool DilateByDistance(PixelRows& grid, int width, int height, unsigned dilation)
{
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    uint32_t* distance = static_cast<uint32_t*>(
        AllocateMemory(count * 4, 4, kMemDefault, kAllocateMayFail, __FILE__, __LINE__));
    if (distance == nullptr)
        return false;
    const uint32_t far = static_cast<uint32_t>(width) + static_cast<uint32_t>(height);
    for (int y = 0; y < height; ++y)
    {
        const uint64_t* row = grid.Row(y);
        for (int x = 0; x < width; ++x)
            distance[static_cast<size_t>(y) * width + x] = (row[x >> 6] >> (x & 63) & 1) != 0 ? 0 : far;
    }
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            uint32_t& d = distance[static_cast<size_t>(y) * width + x];
            if (x > 0)
                d = std::min(d, distance[static_cast<size_t>(y) * width + x - 1] + 1);
            if (y > 0)
                d = std::min(d, distance[static_cast<size_t>(y - 1) * width + x] + 1);
        }
    }
    for (int y = height - 1; y >= 0; --y)
    {
        for (int x = width - 1; x >= 0; --x)
        {
            uint32_t& d = distance[static_cast<size_t>(y) * width + x];
            if (x + 1 < width)
                d = std::min(d, distance[static_cast<size_t>(y) * width + x + 1] + 1);
            if (y + 1 < height)
                d = std::min(d, distance[static_cast<size_t>(y + 1) * width + x] + 1);
        }
    }
    for (int y = 0; y < height; ++y)
    {
        uint64_t* row = grid.Row(y);
        for (int x = 0; x < width; ++x)
        {
            if (distance[static_cast<size_t>(y) * width + x] <= dilation)
                row[x >> 6] |= 1ull << (x & 63);
        }
    }
    FreeMemory(distance, kMemDefault);
    return true;
}
} // namespace

bool BuildOutlineMask(OutlineMask& mask, const uint8_t* pixels, int width, int height, uint8_t alphaThreshold,
                      unsigned dilation)
{
    if (width <= 0 || height <= 0 || pixels == nullptr || width == 0x7FFFFFFF || height == 0x7FFFFFFF)
    {
        mask.Reset(0, 0);
        return false;
    }
    PixelRows grid(width, height);
    if (!grid.Allocate() || !mask.Reset(width + 1, height + 1))
    {
        mask.Reset(0, 0);
        return false;
    }
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* alpha = pixels + (static_cast<size_t>(y) * static_cast<size_t>(width)) * 4 + 3;
        uint64_t* row = grid.Row(y);
        for (int x = 0; x < width; ++x)
        {
            if (alpha[static_cast<size_t>(x) * 4] > alphaThreshold)
                row[x >> 6] |= 1ull << (x & 63);
        }
    }

    if (dilation != 0)
    {
        // A pixel within city-block distance d of a set pixel is what d steps
        // of growth to the side neighbours reach. Without any set pixel every
        // distance is width + height, which a dilation that large still takes.
        const uint64_t far = static_cast<uint64_t>(width) + static_cast<uint64_t>(height);
        if (!grid.Any())
        {
            if (dilation >= far)
                grid.SetAll();
        }
        else if (dilation <= kMostGrowthSteps)
        {
            ScratchRows scratch(grid.RowWords());
            if (scratch.block == nullptr)
            {
                mask.Reset(0, 0);
                return false;
            }
            for (unsigned step = 0; step < dilation; ++step)
                grid.GrowByOne(scratch.block, scratch.block + grid.RowWords());
        }
        else if (!DilateByDistance(grid, width, height, dilation))
        {
            mask.Reset(0, 0);
            return false;
        }
    }

    // Corner (x, y) belongs to the pixels (x - 1 or x, y - 1 or y).
    const uint32_t cornerWidth = static_cast<uint32_t>(width) + 1;
    for (int y = 0; y <= height; ++y)
    {
        const uint64_t* lower = grid.Row(y);
        const uint64_t* upper = grid.Row(y - 1);
        for (size_t k = 0; k < grid.RowWords(); ++k)
        {
            uint64_t corners =
                lower[k] | upper[k] | grid.ShiftedUp(lower, k) | grid.ShiftedUp(upper, k);
            while (corners != 0)
            {
                const uint32_t x = static_cast<uint32_t>(k * 64) + static_cast<uint32_t>(__builtin_ctzll(corners));
                mask.Set(static_cast<uint32_t>(y) * cornerWidth + x);
                corners &= corners - 1;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// SpriteOutline bounds

int SpriteOutline::Wrap(int i) const
{
    const int n = static_cast<int>(points.size());
    if (n == 0)
        return 0;
    if (i >= 0)
        return i % n;
    return (n - 1) - ((-i - 1) % n);
}

void SpriteOutline::UpdateBounds()
{
    float minX = 3.4028235e38f, minY = 3.4028235e38f;
    float maxX = 1.17549435e-38f, maxY = 1.17549435e-38f;
    for (const OutlinePoint& p : points)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    bounds.minX = minX < 0 ? 0 : std::min(w, minX);
    bounds.minY = minY < 0 ? 0 : std::min(h, minY);
    bounds.maxX = maxX < 0 ? 0 : std::min(w, maxX);
    bounds.maxY = maxY < 0 ? 0 : std::min(h, maxY);
}

void SpriteOutline::SetSize(int w, int h)
{
    width = w;
    height = h;
    UpdateBounds();
}

// ---------------------------------------------------------------------------
// Tracing

bool SpriteOutlineBuilder::BuildMasks(const uint8_t* pixels, int width, int height, uint8_t alphaThreshold,
                                      unsigned dilation)
{
    if (!BuildOutlineMask(referenceMask, pixels, width, height, alphaThreshold, dilation))
        return false;
    workingMask.CopyFrom(referenceMask);
    if (workingMask.GetBitCount() != referenceMask.GetBitCount())
        return false;
    m_TraceBudget = 4ull * workingMask.GetBitCount() + 16;
    return true;
}

bool SpriteOutlineBuilder::FindNextBoundaryPixel(const Vector2f& previous, const Vector2f& current,
                                                 Vector2f& next) const
{
    next = Vector2f(-1, -1);
    const int from = NeighbourIndex(Sign(previous.x - current.x), Sign(previous.y - current.y));
    if (from < 0)
        return false;
    const int s = (from + 1) % 8;
    for (int k = 0; k < 8; ++k)
    {
        const int d = (s + k) % 8;
        const int nx = static_cast<int>(current.x) + kNeighbourX[d];
        const int ny = static_cast<int>(current.y) + kNeighbourY[d];
        if (workingMask.Contains(nx, ny) && workingMask.Get(nx, ny))
        {
            next = Vector2f(static_cast<float>(nx), static_cast<float>(ny));
            return true;
        }
    }
    return false;
}

bool SpriteOutlineBuilder::TraceNextContour(std::vector<OutlinePoint>& points, int& kind, float& area)
{
    for (;;)
    {
        points.clear();
        area = 0;
        if (m_TraceBudget == 0)
            return false;
        --m_TraceBudget;
        const int64_t first = workingMask.FindFirstSet();
        if (first < 0)
            return false;
        const int width = workingMask.GetWidth();
        const int startX = static_cast<int>(first % width);
        const int startY = static_cast<int>(first / width);
        kind = referenceMask.Get(startX, startY) ? kOutlineSolid : kOutlineHole;

        // Moore-neighbour tracing, bounded by the number of corners: a trace
        // that never comes back to its start still ends.
        int prevX = startX - 1, prevY = startY;
        int cx = startX, cy = startY;
        float sum = 0;
        const uint64_t maxSteps = 8ull * workingMask.GetBitCount() + 8;
        for (uint64_t step = 0; step < maxSteps; ++step)
        {
            points.push_back(MakePoint(static_cast<float>(cx), static_cast<float>(cy)));
            const int s =
                (NeighbourIndex(Sign(static_cast<float>(prevX - cx)), Sign(static_cast<float>(prevY - cy))) + 1) % 8;
            bool found = false;
            int nx = 0, ny = 0;
            for (int k = 0; k < 8; ++k)
            {
                const int d = (s + k) % 8;
                nx = cx + kNeighbourX[d];
                ny = cy + kNeighbourY[d];
                if (workingMask.Contains(nx, ny) && workingMask.Get(nx, ny))
                {
                    found = true;
                    break;
                }
            }
            if (!found)
                break;
            sum += (static_cast<float>(ny) * cx - static_cast<float>(nx) * cy) * 0.5f;
            if (nx == startX && ny == startY)
                break;
            prevX = cx;
            prevY = cy;
            cx = nx;
            cy = ny;
        }

        RemoveTracedRegion(points);

        if (std::abs(sum) < 4)
        {
            // Specks and their cut-outs vanish.
            continue;
        }
        if ((kind == kOutlineSolid && sum < 0) || (kind == kOutlineHole && sum > 0))
            std::reverse(points.begin(), points.end());
        area = std::abs(sum);
        return true;
    }
}

bool SpriteOutlineBuilder::RemoveTracedRegion(const std::vector<OutlinePoint>& points)
{
    if (points.empty())
        return false;
    const int x0 = static_cast<int>(points[0].x);
    float yPrev = points.back().y;
    const size_t n = points.size();
    const int width = workingMask.GetWidth();

    auto toggleSpan = [&](int row, int xr) {
        if (row < 0 || row >= workingMask.GetHeight() || xr == x0)
            return;
        const int from = std::max(0, std::min(x0, xr));
        const int to = std::min(width, std::max(x0, xr));
        for (int x = from; x < to; ++x)
            workingMask.Toggle(static_cast<uint32_t>(row) * width + x);
    };

    size_t i = 0;
    while (i < n)
    {
        const float row = points[i].y;
        OutlinePoint representative = points[i];
        size_t j = i + 1;
        for (; j < n && points[j].y == row; ++j)
        {
            const OutlinePoint& q = points[j];
            const float step = q.x - points[j - 1].x;
            if ((step > 0 && row > yPrev) || (step < 0 && row < yPrev))
                representative = q;
        }
        const int xr = static_cast<int>(representative.x);
        const int yr = static_cast<int>(row);
        toggleSpan(yr, xr);
        // The contour touched this row and turned back: cancel the span.
        if (row != yPrev && j < n && points[j].y == yPrev)
            toggleSpan(yr, xr);
        yPrev = row;
        i = j;
    }

    for (const OutlinePoint& p : points)
    {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        if (workingMask.Contains(x, y))
            workingMask.Clear(static_cast<uint32_t>(y) * width + x);
    }
    return true;
}

bool SpriteOutlineBuilder::GetBounds(Rectf& result) const
{
    if (outlines.empty())
        return false;
    float minX = outlines[0].bounds.minX, minY = outlines[0].bounds.minY;
    float maxX = outlines[0].bounds.maxX, maxY = outlines[0].bounds.maxY;
    for (const SpriteOutline& o : outlines)
    {
        minX = std::min(minX, o.bounds.minX);
        minY = std::min(minY, o.bounds.minY);
        maxX = std::max(maxX, o.bounds.maxX);
        maxY = std::max(maxY, o.bounds.maxY);
    }
    result = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}

float SpriteOutlineBuilder::ComputeAutomaticDetail(float a, float b) const
{
    float total = 0;
    for (const SpriteOutline& o : outlines)
        total += o.kind == kOutlineHole ? 2.0f : static_cast<float>(o.points.size()) - 2.0f;
    const float detail = 1.0f - a * b / total;
    if (!(detail >= 0))
        return 0;
    return detail > 1 ? 1 : detail;
}
