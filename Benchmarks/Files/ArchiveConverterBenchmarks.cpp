// The archive writer and the download converter against the bare codecs over
// the same chunks. One run each; the counter "ratio" is ours / peer
// (1.10 = 10% overhead).
#include <lz4.h>
#include <lzma/LzmaDec.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/Archive/ArchiveConverter.h"
#include "Runtime/Files/Archive/ArchiveWriter.h"
#include "Runtime/Files/FileSystem.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestBuilder.h"

namespace
{
using Clock = std::chrono::steady_clock;

constexpr uint64_t kChunkSize = 131072;
constexpr uint64_t kWriteDataSize = 256ull << 20;
constexpr uint64_t kLzmaBlockSize = 1ull << 20;
constexpr uint64_t kLzmaBlocks = 8;

// Words from a small vocabulary with numbers between them: about 2.5:1 under
// LZ4, nearer to asset data than long repeats.
std::vector<uint8_t> WordData(size_t size, uint32_t seed)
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

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string TemporaryPath(const char* name)
{
    char folder[] = "/tmp/orvix-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return std::string("/tmp/") + name;
    return std::string(folder) + "/" + name;
}

// Compresses every chunk into one reused buffer; the compressed bytes kept.
uint64_t CompressChunksBare(const std::vector<uint8_t>& data, std::vector<char>& out)
{
    uint64_t total = 0;
    for (uint64_t at = 0; at < data.size(); at += kChunkSize)
    {
        const uint64_t size = data.size() - at < kChunkSize ? data.size() - at : kChunkSize;
        total += static_cast<uint64_t>(LZ4_compress_default(reinterpret_cast<const char*>(data.data() + at),
                                                            out.data(), static_cast<int>(size),
                                                            static_cast<int>(out.size())));
    }
    return total;
}

void BM_ArchiveWriterLZ4Chunks(benchmark::State& state)
{
    std::vector<uint8_t> data;
    data.reserve(kWriteDataSize);
    for (uint64_t at = 0; at < kWriteDataSize; at += kChunkSize)
    {
        const std::vector<uint8_t> chunk = WordData(kChunkSize, static_cast<uint32_t>(at / kChunkSize));
        data.insert(data.end(), chunk.begin(), chunk.end());
    }
    const std::string path = TemporaryPath("written.orvix3d");
    std::vector<char> out(static_cast<size_t>(LZ4_compressBound(static_cast<int>(kChunkSize))));
    double ratio = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        ArchiveWriter writer;
        bool ok = writer.Open(EngineString(path.c_str()), false) && writer.BeginBlock(kCompressionLZ4, 1, kChunkSize);
        for (uint64_t at = 0; ok && at < kWriteDataSize; at += kChunkSize)
            ok = writer.AddData(data.data() + at, kChunkSize);
        uint32_t crc = 0;
        ok = ok && writer.Finalize(&crc);
        const double ours = Seconds(start);
        if (!ok)
        {
            state.SkipWithError("writing failed");
            break;
        }
        start = Clock::now();
        benchmark::DoNotOptimize(CompressChunksBare(data, out));
        const double peer = Seconds(start);
        ratio = peer > 0 ? ours / peer : 0;
        state.SetIterationTime(ours);
    }
    unlink(path.c_str());
    state.counters["ratio"] = ratio;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kWriteDataSize));
}
BENCHMARK(BM_ArchiveWriterLZ4Chunks)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

class ConvertToLZ4 : public ArchiveConverterCallbacks
{
public:
    explicit ConvertToLZ4(std::string path) : m_Path(std::move(path)) {}
    bool OnOpened(ArchiveConverter& converter, ArchiveReader&) override
    {
        return converter.SetTarget(EngineString(m_Path.c_str()), kCompressionLZ4, kChunkSize);
    }
    bool OnDirectoryKnown(ArchiveConverter&, ArchiveReader&) override { return true; }

private:
    std::string m_Path;
};

// A download arriving in 64 KiB pieces, converted on the worker with the
// buffer bounded, against decoding each block whole and compressing its chunks.
void BM_ArchiveConverterLZMAToLZ4(benchmark::State& state)
{
    orvix::test::ArchiveTestBuilder builder;
    for (uint64_t b = 0; b < kLzmaBlocks; ++b)
        builder.AddBlock(WordData(kLzmaBlockSize, static_cast<uint32_t>(b + 100)), 1);
    builder.AddNode("all", 0, static_cast<int64_t>(kLzmaBlocks * kLzmaBlockSize));
    const std::vector<uint8_t> bytes = builder.Build();
    const std::string path = TemporaryPath("converted.orvix3d");
    std::vector<uint8_t> decoded(kLzmaBlockSize);
    std::vector<char> out(static_cast<size_t>(LZ4_compressBound(static_cast<int>(kChunkSize))));
    ISzAlloc alloc = {[](void*, size_t size) { return ::operator new(size); },
                      [](void*, void* address) { ::operator delete(address); }};
    double ratio = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        bool ok = true;
        {
            ConvertToLZ4 target(path);
            ArchiveConverter converter(&target, true);
            for (size_t at = 0; ok && at < bytes.size(); at += 65536)
                ok = converter.AppendData(bytes.data() + at, bytes.size() - at < 65536 ? bytes.size() - at : 65536) >= 0;
            uint32_t crc = 0;
            ok = ok && converter.Finish(&crc);
        }
        const double ours = Seconds(start);
        if (!ok)
        {
            state.SkipWithError("conversion failed");
            break;
        }
        start = Clock::now();
        uint64_t compressed = 0;
        for (const orvix::test::TestArchiveBlock& block : builder.blocks)
        {
            SizeT outSize = kLzmaBlockSize;
            SizeT inSize = block.stored.size() - LZMA_PROPS_SIZE;
            ELzmaStatus status;
            LzmaDecode(decoded.data(), &outSize, block.stored.data() + LZMA_PROPS_SIZE, &inSize, block.stored.data(),
                       LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &alloc);
            compressed += CompressChunksBare(decoded, out);
        }
        benchmark::DoNotOptimize(compressed);
        const double peer = Seconds(start);
        ratio = peer > 0 ? ours / peer : 0;
        state.SetIterationTime(ours);
    }
    unlink(path.c_str());
    state.counters["ratio"] = ratio;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLzmaBlocks * kLzmaBlockSize));
}
BENCHMARK(BM_ArchiveConverterLZMAToLZ4)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Output files are opened through the engine's file system.
    CreateFileSystem();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyFileSystem();
    return 0;
}
