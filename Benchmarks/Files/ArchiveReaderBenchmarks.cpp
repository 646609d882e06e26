// ArchiveReader::Read against the bare decoders over the same stored blocks.
// Each benchmark times both sides in one iteration and reports the ratio
// ours / peer (1.10 = 10% overhead) as the counter "ratio".
#include <lz4.h>
#include <lzma/LzmaDec.h>

#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestBuilder.h"

namespace
{
using Clock = std::chrono::steady_clock;
using orvix::test::ArchiveTestBuilder;

constexpr uint64_t kBlockSize = 131072;
constexpr uint64_t kLz4DataSize = 256ull << 20;
constexpr uint64_t kLzmaDataSize = 4ull << 20;

// Words drawn at random from a small vocabulary, with numbers between them:
// about 2.5:1 under LZ4, nearer to asset data than long repeats.
std::vector<uint8_t> AssetLikeData(size_t size, uint32_t seed)
{
    static const char* const kWords[] = {"mesh", "vertex", "normal", "texture", "material", "shader", "bone",  "weight",
                                         "clip", "curve",  "key",    "frame",   "index",    "uv",     "color", "light"};
    std::vector<uint8_t> bytes;
    bytes.reserve(size + 32);
    uint32_t x = seed * 747796405u + 2891336453u;
    while (bytes.size() < size)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const char* word = kWords[x % 16];
        bytes.insert(bytes.end(), word, word + std::strlen(word));
        for (int i = 0; i < 3; ++i)
            bytes.push_back(static_cast<uint8_t>(x >> (8 + 8 * i)));
    }
    bytes.resize(size);
    return bytes;
}

// An archive held in memory, opened once, with the blocks kept for the peer.
struct Fixture
{
    ArchiveTestBuilder builder;
    std::vector<uint8_t> bytes;
    ArchiveReader* reader = nullptr;

    void Open()
    {
        bytes = builder.Build();
        FileSystemEntry entry;
        MakeMemoryBufferEntry(entry, kMemFile, kFileRead, bytes.data(), bytes.size(), false);
        reader = new (kMemFile, 16, "", __LINE__) ArchiveReader(kMemFile);
        if (reader->OpenEntry(entry, 0, 0) != 0)
            reader = nullptr;
    }
};

Fixture& Lz4Fixture()
{
    static Fixture fixture = [] {
        Fixture f;
        for (uint64_t at = 0; at < kLz4DataSize; at += kBlockSize)
            f.builder.AddBlock(AssetLikeData(kBlockSize, static_cast<uint32_t>(at / kBlockSize)), 2);
        f.Open();
        return f;
    }();
    return fixture;
}

Fixture& LzmaFixture()
{
    static Fixture fixture = [] {
        Fixture f;
        f.builder.AddBlock(AssetLikeData(kLzmaDataSize, 77), 1, true);
        f.Open();
        return f;
    }();
    return fixture;
}

template<typename Work> double TimeThreads(int threads, Work work)
{
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work, t);
    for (std::thread& thread : pool)
        thread.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every thread reads a share of the blocks, one block per read.
void BM_ArchiveReaderLz4Blocks(benchmark::State& state)
{
    Fixture& f = Lz4Fixture();
    if (f.reader == nullptr)
    {
        state.SkipWithError("archive did not open");
        return;
    }
    const int threads = static_cast<int>(state.range(0));
    const size_t blocks = f.builder.blocks.size();
    double ours = 0;
    double peer = 0;
    for (auto _ : state)
    {
        const double a = TimeThreads(threads, [&](int t) {
            std::vector<uint8_t> out(kBlockSize);
            for (size_t b = static_cast<size_t>(t); b < blocks; b += static_cast<size_t>(threads))
            {
                uint64_t got = 0;
                f.reader->Read(b * kBlockSize, kBlockSize, out.data(), &got);
                benchmark::DoNotOptimize(out.data());
            }
        });
        const double p = TimeThreads(threads, [&](int t) {
            std::vector<uint8_t> out(kBlockSize);
            for (size_t b = static_cast<size_t>(t); b < blocks; b += static_cast<size_t>(threads))
            {
                const auto& block = f.builder.blocks[b];
                LZ4_decompress_safe(reinterpret_cast<const char*>(block.stored.data()),
                                    reinterpret_cast<char*>(out.data()), static_cast<int>(block.compressedSize),
                                    static_cast<int>(kBlockSize));
                benchmark::DoNotOptimize(out.data());
            }
        });
        ours += a;
        peer += p;
        state.SetIterationTime(a);
    }
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLz4DataSize));
}
BENCHMARK(BM_ArchiveReaderLz4Blocks)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// One streamed LZMA block read front to back in 64 KiB reads, against one
// LzmaDecode of the whole block.
void BM_ArchiveReaderStreamedLzma(benchmark::State& state)
{
    Fixture& f = LzmaFixture();
    if (f.reader == nullptr)
    {
        state.SkipWithError("archive did not open");
        return;
    }
    const auto& block = f.builder.blocks[0];
    std::vector<uint8_t> out(kLzmaDataSize);
    double ours = 0;
    double peer = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        for (uint64_t at = 0; at < kLzmaDataSize; at += 65536)
        {
            uint64_t got = 0;
            f.reader->Read(at, 65536, out.data() + at, &got);
        }
        benchmark::DoNotOptimize(out.data());
        const double a = std::chrono::duration<double>(Clock::now() - start).count();

        start = Clock::now();
        SizeT outSize = kLzmaDataSize;
        SizeT inSize = block.stored.size() - LZMA_PROPS_SIZE;
        ELzmaStatus status;
        ISzAlloc alloc = {[](void*, size_t size) { return ::operator new(size); },
                          [](void*, void* address) { ::operator delete(address); }};
        LzmaDecode(out.data(), &outSize, block.stored.data() + LZMA_PROPS_SIZE, &inSize, block.stored.data(),
                   LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &alloc);
        benchmark::DoNotOptimize(out.data());
        const double p = std::chrono::duration<double>(Clock::now() - start).count();
        ours += a;
        peer += p;
        state.SetIterationTime(a);
    }
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLzmaDataSize));
}
BENCHMARK(BM_ArchiveReaderStreamedLzma)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
