// The tessellator, the stripifier, the rectangle packer and vertex welding
// against peer libraries on the same inputs.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Packing/RectanglePacker.h"
#include "Runtime/Math/Strips/StripToTriangles.h"
#include "Runtime/Math/Strips/TriangleStripifier.h"
#include "Runtime/Math/Tessellation/PolygonTessellator.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Player/Geometry/VertexWelding.h"

#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <meshoptimizer.h>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

#include <cmath>
#include <cstring>
#include <list>
#include <malloc.h>
#include <vector>

namespace
{
// ---------------------------------------------------------------------------
// Polygons with holes: a wavy outer ring and a grid of round holes.

struct Point2
{
    float x, y;
};

std::vector<std::vector<Point2>> MakePolygonWithHoles(int outerPoints, int holesPerSide, int holePoints)
{
    std::vector<std::vector<Point2>> contours;
    std::vector<Point2> outer;
    for (int i = 0; i < outerPoints; ++i)
    {
        const float a = i * 6.2831853f / outerPoints;
        const float r = 100.0f + 4.0f * std::sin(a * 13.0f);
        outer.push_back({r * std::cos(a), r * std::sin(a)});
    }
    contours.push_back(outer);
    const float spacing = 120.0f / holesPerSide;
    for (int hy = 0; hy < holesPerSide; ++hy)
    {
        for (int hx = 0; hx < holesPerSide; ++hx)
        {
            const float cx = -60.0f + spacing * (hx + 0.5f);
            const float cy = -60.0f + spacing * (hy + 0.5f);
            std::vector<Point2> hole;
            for (int i = 0; i < holePoints; ++i)
            {
                // Clockwise: holes cancel under the non-zero rule.
                const float a = -i * 6.2831853f / holePoints;
                hole.push_back({cx + spacing * 0.3f * std::cos(a), cy + spacing * 0.3f * std::sin(a)});
            }
            contours.push_back(hole);
        }
    }
    return contours;
}

void BM_PolygonTessellator(benchmark::State& state)
{
    const auto contours = MakePolygonWithHoles(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 24);
    int triangles = 0;
    for (auto _ : state)
    {
        PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
        for (const auto& c : contours)
            tess->AddContour(2, c.data(), sizeof(Point2), static_cast<int>(c.size()));
        tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, nullptr);
        triangles = tess->GetElementCount();
        benchmark::DoNotOptimize(tess->GetElements());
        PolygonTessellator::Destroy(tess);
    }
    state.counters["triangles"] = triangles;
}

typedef CGAL::Exact_predicates_inexact_constructions_kernel Kernel;
struct FaceInfo
{
    int nesting = -1;
};
typedef CGAL::Triangulation_vertex_base_2<Kernel> VertexBase;
typedef CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel> FaceBaseInfo;
typedef CGAL::Constrained_triangulation_face_base_2<Kernel, FaceBaseInfo> FaceBase;
typedef CGAL::Triangulation_data_structure_2<VertexBase, FaceBase> TriangulationData;
typedef CGAL::Constrained_Delaunay_triangulation_2<Kernel, TriangulationData, CGAL::Exact_predicates_tag> CDT;

// Inside faces by nesting level across constrained edges (odd levels are inside).
int MarkDomains(CDT& cdt)
{
    for (CDT::Face_handle f : cdt.all_face_handles())
        f->info().nesting = -1;
    std::list<CDT::Edge> border;
    auto mark = [&](CDT::Face_handle start, int level) {
        std::list<CDT::Face_handle> queue;
        queue.push_back(start);
        while (!queue.empty())
        {
            CDT::Face_handle f = queue.front();
            queue.pop_front();
            if (f->info().nesting != -1)
                continue;
            f->info().nesting = level;
            for (int i = 0; i < 3; ++i)
            {
                CDT::Edge e(f, i);
                CDT::Face_handle n = f->neighbor(i);
                if (n->info().nesting == -1)
                {
                    if (cdt.is_constrained(e))
                        border.push_back(e);
                    else
                        queue.push_back(n);
                }
            }
        }
    };
    mark(cdt.infinite_face(), 0);
    while (!border.empty())
    {
        CDT::Edge e = border.front();
        border.pop_front();
        CDT::Face_handle n = e.first->neighbor(e.second);
        if (n->info().nesting == -1)
            mark(n, e.first->info().nesting + 1);
    }
    int inside = 0;
    for (CDT::Face_handle f : cdt.finite_face_handles())
        inside += f->info().nesting % 2 == 1 ? 1 : 0;
    return inside;
}

void BM_CgalConstrainedDelaunay(benchmark::State& state)
{
    const auto contours = MakePolygonWithHoles(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 24);
    int triangles = 0;
    for (auto _ : state)
    {
        CDT cdt;
        for (const auto& c : contours)
        {
            std::vector<Kernel::Point_2> ring;
            ring.reserve(c.size());
            for (const Point2& p : c)
                ring.emplace_back(p.x, p.y);
            cdt.insert_constraint(ring.begin(), ring.end(), true);
        }
        triangles = MarkDomains(cdt);
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = triangles;
}

// ---------------------------------------------------------------------------
// Strips on a 64 x 64 quad grid.

std::vector<int32_t> MakeGrid(int size)
{
    std::vector<int32_t> indices;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const int32_t a = y * (size + 1) + x, b = a + 1, c = a + size + 1, d = c + 1;
            indices.insert(indices.end(), {a, b, c, c, b, d});
        }
    }
    return indices;
}

void BM_StripifyTriangleList(benchmark::State& state)
{
    const std::vector<int32_t> grid = MakeGrid(64);
    size_t length = 0;
    for (auto _ : state)
    {
        dynamic_array<int32_t> strip(kMemTempAlloc);
        StripifyTriangleList(grid.data(), static_cast<int32_t>(grid.size()), strip);
        length = strip.size();
        benchmark::DoNotOptimize(strip.data());
    }
    state.counters["strip"] = static_cast<double>(length);
}

void BM_MeshoptStripify(benchmark::State& state)
{
    const std::vector<int32_t> grid = MakeGrid(64);
    const std::vector<unsigned int> indices(grid.begin(), grid.end());
    std::vector<unsigned int> strip(meshopt_stripifyBound(indices.size()));
    size_t length = 0;
    for (auto _ : state)
    {
        length = meshopt_stripify(strip.data(), indices.data(), indices.size(), 65 * 65, 0);
        benchmark::DoNotOptimize(strip.data());
    }
    state.counters["strip"] = static_cast<double>(length);
}

std::vector<uint32_t> GridStrip()
{
    const std::vector<int32_t> grid = MakeGrid(64);
    dynamic_array<int32_t> strip(kMemTempAlloc);
    StripifyTriangleList(grid.data(), static_cast<int32_t>(grid.size()), strip);
    return std::vector<uint32_t>(strip.begin(), strip.end());
}

void BM_AppendStripTriangles(benchmark::State& state)
{
    const std::vector<uint32_t> strip = GridStrip();
    for (auto _ : state)
    {
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        AppendStripTriangles(strip.data(), strip.size(), triangles);
        benchmark::DoNotOptimize(triangles.data());
    }
}

void BM_MeshoptUnstripify(benchmark::State& state)
{
    const std::vector<uint32_t> strip = GridStrip();
    for (auto _ : state)
    {
        // The same work as appending: room for the result, then the unrolling.
        std::vector<unsigned int> triangles(meshopt_unstripifyBound(strip.size()));
        size_t count = meshopt_unstripify(triangles.data(), strip.data(), strip.size(), 0);
        benchmark::DoNotOptimize(triangles.data());
        benchmark::DoNotOptimize(count);
    }
}

// ---------------------------------------------------------------------------
// 1,000 rectangles into 1024 x 1024 pages.

std::vector<Vector2f> MakeRectangles()
{
    std::vector<Vector2f> sizes;
    uint32_t seed = 12345;
    for (int i = 0; i < 1000; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float w = static_cast<float>(4 + (seed >> 16) % 60);
        seed = seed * 1664525u + 1013904223u;
        const float h = static_cast<float>(4 + (seed >> 16) % 60);
        sizes.push_back(Vector2f(w, h));
    }
    return sizes;
}

void BM_PackRects(benchmark::State& state)
{
    const std::vector<Vector2f> input = MakeRectangles();
    int pages = 0;
    for (auto _ : state)
    {
        dynamic_array<Vector2f> sizes(kMemTempAlloc);
        sizes.reserve(input.size());
        for (const Vector2f& s : input)
            sizes.push_back(s);
        dynamic_array<Vector2f> positions(kMemTempAlloc);
        dynamic_array<int> pageIndices(kMemTempAlloc);
        PackRects(sizes, 1024, 1024, positions, pageIndices, pages, 0, nullptr);
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["pages"] = pages;
}

void BM_StbPackRects(benchmark::State& state)
{
    const std::vector<Vector2f> input = MakeRectangles();
    std::vector<stbrp_rect> rects(input.size());
    std::vector<stbrp_node> nodes(1024);
    int packed = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < input.size(); ++i)
        {
            rects[i].id = static_cast<int>(i);
            rects[i].w = static_cast<stbrp_coord>(input[i].x);
            rects[i].h = static_cast<stbrp_coord>(input[i].y);
        }
        stbrp_context context;
        stbrp_init_target(&context, 1024, 1024, nodes.data(), static_cast<int>(nodes.size()));
        stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size()));
        packed = 0;
        for (const stbrp_rect& r : rects)
            packed += r.was_packed ? 1 : 0;
        benchmark::DoNotOptimize(rects.data());
    }
    state.counters["packed"] = packed;
}
// ---------------------------------------------------------------------------
// Vertex welding: 10^6 vertices, every position twice, in scattered order,
// with an index per vertex. Both sides find the first occurrence of every
// position; the engine's side also compacts the vertices and rewrites the
// indices, the peer only fills its remap table.

constexpr size_t kWeldVertexCount = 1000000;

const std::vector<Vector3f>& WeldVerticesInput()
{
    static const std::vector<Vector3f> vertices = [] {
        std::vector<Vector3f> unique;
        uint32_t seed = 12345;
        for (size_t i = 0; i < kWeldVertexCount / 2; ++i)
        {
            auto next = [&seed] {
                seed = seed * 1664525u + 1013904223u;
                return static_cast<float>(seed >> 8) / 65536.0f;
            };
            unique.push_back(Vector3f(next(), next(), next()));
        }
        std::vector<Vector3f> all;
        for (size_t i = 0; i < kWeldVertexCount; ++i)
            all.push_back(unique[(i * 7919) % unique.size()]);
        return all;
    }();
    return vertices;
}

void BM_WeldVerticesByPosition(benchmark::State& state)
{
    const std::vector<Vector3f>& input = WeldVerticesInput();
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint32_t> indices;
    dynamic_array<int32_t> remap;
    vertices.resize_uninitialized(input.size());
    indices.resize_uninitialized(input.size());
    for (auto _ : state)
    {
        state.PauseTiming();
        vertices.resize_uninitialized(input.size());
        std::memcpy(vertices.data(), input.data(), input.size() * sizeof(Vector3f));
        for (size_t i = 0; i < input.size(); ++i)
            indices[i] = static_cast<uint32_t>(i);
        state.ResumeTiming();
        benchmark::DoNotOptimize(WeldVerticesByPosition(vertices, indices, remap));
        benchmark::ClobberMemory();
    }
    state.counters["kept"] = static_cast<double>(vertices.size());
}

void BM_MeshoptGenerateVertexRemap(benchmark::State& state)
{
    const std::vector<Vector3f>& input = WeldVerticesInput();
    std::vector<unsigned int> remap(input.size());
    size_t kept = 0;
    for (auto _ : state)
    {
        // No index list: the peer takes one of whole triangles only, and the
        // vertices in order are the same list.
        kept = meshopt_generateVertexRemap(remap.data(), nullptr, input.size(), input.data(), input.size(),
                                           sizeof(Vector3f));
        benchmark::DoNotOptimize(remap.data());
        benchmark::ClobberMemory();
    }
    state.counters["kept"] = static_cast<double>(kept);
}
} // namespace

BENCHMARK(BM_PolygonTessellator)->Args({256, 4})->Args({1024, 8});
BENCHMARK(BM_CgalConstrainedDelaunay)->Args({256, 4})->Args({1024, 8});
BENCHMARK(BM_StripifyTriangleList);
BENCHMARK(BM_MeshoptStripify);
BENCHMARK(BM_AppendStripTriangles);
BENCHMARK(BM_MeshoptUnstripify);
BENCHMARK(BM_PackRects);
BENCHMARK(BM_StbPackRects);
BENCHMARK(BM_WeldVerticesByPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshoptGenerateVertexRemap)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Keep the C heap from handing its top back to the kernel after every
    // iteration: both sides allocate and free per run, and re-faulting fresh
    // pages would measure the kernel instead of the algorithms.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
