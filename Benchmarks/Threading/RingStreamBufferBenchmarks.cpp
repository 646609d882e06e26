// RingStreamBuffer against moodycamel::ReaderWriterQueue: one writer thread
// and one reader thread move 64-byte records.

#include "Runtime/Threading/RingStreamBuffer.h"

#include <benchmark/benchmark.h>
#include <readerwriterqueue/readerwriterqueue.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace
{
const int kRecordsPerPass = 1 << 16;
const std::size_t kRingBytes = 1 << 16;

struct Record
{
    std::uint64_t words[8];
};
static_assert(sizeof(Record) == 64);

void BM_RingStreamBuffer64ByteRecords(benchmark::State& state)
{
    RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, kRingBytes, kMemThread);
    for (auto _ : state)
    {
        std::thread reader([&] {
            Record record;
            std::uint64_t sum = 0;
            for (int i = 0; i < kRecordsPerPass; ++i)
            {
                ring.Read(&record, sizeof(record));
                sum += record.words[0];
            }
            benchmark::DoNotOptimize(sum);
        });
        Record record = {};
        for (int i = 0; i < kRecordsPerPass; ++i)
        {
            record.words[0] = static_cast<std::uint64_t>(i);
            ring.Write(&record, sizeof(record));
        }
        reader.join();
    }
    state.SetItemsProcessed(state.iterations() * kRecordsPerPass);
}
BENCHMARK(BM_RingStreamBuffer64ByteRecords)->UseRealTime();

void BM_ReaderWriterQueue64ByteRecords(benchmark::State& state)
{
    // The same capacity in records as the ring holds.
    moodycamel::ReaderWriterQueue<Record> queue(kRingBytes / (sizeof(Record) + 4));
    for (auto _ : state)
    {
        std::thread reader([&] {
            Record record;
            std::uint64_t sum = 0;
            for (int i = 0; i < kRecordsPerPass; ++i)
            {
                while (!queue.try_dequeue(record))
                {
                }
                sum += record.words[0];
            }
            benchmark::DoNotOptimize(sum);
        });
        Record record = {};
        for (int i = 0; i < kRecordsPerPass; ++i)
        {
            record.words[0] = static_cast<std::uint64_t>(i);
            while (!queue.try_enqueue(record))
            {
            }
        }
        reader.join();
    }
    state.SetItemsProcessed(state.iterations() * kRecordsPerPass);
}
BENCHMARK(BM_ReaderWriterQueue64ByteRecords)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
