#include "Runtime/Threading/RingStreamBuffer.h"

#include "MessageCapture.h"
#include "SemaphoreCallRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
template<typename Condition> bool Eventually(Condition condition)
{
    for (int i = 0; i < 5000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

std::vector<unsigned char> Pattern(std::size_t length, unsigned seed)
{
    std::vector<unsigned char> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(seed * 31 + i * 7);
    return bytes;
}

struct SleepCounter
{
    std::atomic<int> sleeping{0};
    std::atomic<int> sleeps{0};
    static void Hook(void* data, int waiting)
    {
        SleepCounter* counter = static_cast<SleepCounter*>(data);
        counter->sleeping = waiting;
        if (waiting != 0)
            counter->sleeps.fetch_add(1);
    }
};

TEST(RingStreamBufferTest, RecordThatDoesNotFitBeforeTheEndIsWrittenAtTheStart)
{
    RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, 256, kMemThread);
    const std::vector<unsigned char> first = Pattern(200, 1);
    const std::vector<unsigned char> second = Pattern(100, 2);
    ASSERT_TRUE(ring.Write(first.data(), first.size()));
    std::vector<unsigned char> out(200);
    ASSERT_TRUE(ring.Read(out.data(), out.size()));
    EXPECT_EQ(out, first);

    ASSERT_TRUE(ring.Write(second.data(), second.size()));
    EXPECT_EQ(std::memcmp(ring.GetReadBuffer(), second.data(), second.size()), 0)
        << "the record's data continues at the ring's start";
    out.assign(100, 0);
    ASSERT_TRUE(ring.Read(out.data(), out.size()));
    EXPECT_EQ(out, second);
    EXPECT_EQ(ring.GetPublishedReadPosition(), ring.GetPublishedWritePosition());
}

struct AlignmentCase
{
    std::size_t length;
    std::size_t alignment;
    std::size_t chunk;
};

const AlignmentCase kAlignmentCases[] = {
    {0, 4, 0}, {1, 4, 0}, {13, 16, 0}, {100, 4, 7}, {300, 64, 64}, {57, 8, 16},
};

// Many records of many shapes between two threads, with the totals started
// just below 2^32 so that they wrap during the run.
TEST(RingStreamBufferTest, StreamsAcrossTheWrapOfTheTotals)
{
    const std::uint32_t starts[] = {0u, 0xFFFFFFFFu - 300u};
    for (std::uint32_t start : starts)
    {
        RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, 1024, kMemThread);
        ring.StartTotalsAt(start);
        const int records = 3000;
        std::atomic<int> mismatches{0};
        std::thread reader([&] {
            for (int i = 0; i < records; ++i)
            {
                const AlignmentCase& shape = kAlignmentCases[i % 6];
                std::vector<unsigned char> out(shape.length);
                if (!ring.Read(out.data(), shape.length, shape.alignment, shape.chunk) ||
                    out != Pattern(shape.length, static_cast<unsigned>(i)))
                    mismatches.fetch_add(1);
            }
        });
        for (int i = 0; i < records; ++i)
        {
            const AlignmentCase& shape = kAlignmentCases[i % 6];
            const std::vector<unsigned char> data = Pattern(shape.length, static_cast<unsigned>(i));
            ASSERT_TRUE(ring.Write(data.data(), shape.length, shape.alignment, shape.chunk));
        }
        reader.join();
        EXPECT_EQ(mismatches.load(), 0) << "start " << start;
        EXPECT_EQ(ring.GetPublishedReadPosition(), ring.GetPublishedWritePosition());
        if (start != 0)
        {
            EXPECT_LT(ring.GetPublishedWritePosition(), start) << "the totals wrapped";
        }
    }
}

TEST(RingStreamBufferTest, WriterOnAFullRingSleepsUntilTheReaderConsumes)
{
    SemaphoreCallRecorder recorder;
    {
        RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, 256, kMemThread);
        SleepCounter writerSleeps;
        ring.SetWriterWaitHook(&SleepCounter::Hook, &writerSleeps);
        const std::vector<unsigned char> data = Pattern(100, 3);
        std::atomic<int> written{0};
        std::thread writer([&] {
            for (int i = 0; i < 4; ++i)
            {
                ring.Write(data.data(), data.size());
                written.fetch_add(1);
            }
        });
        ASSERT_TRUE(Eventually([&] { return writerSleeps.sleeping.load() == 1; }));
        EXPECT_EQ(written.load(), 2) << "two 104-byte records fill a 256-byte ring";
        std::vector<unsigned char> out(100);
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_TRUE(ring.Read(out.data(), out.size()));
            EXPECT_EQ(out, data);
        }
        writer.join();
        EXPECT_GE(writerSleeps.sleeps.load(), 1);
        EXPECT_EQ(writerSleeps.sleeping.load(), 0);
    }
    EXPECT_EQ(recorder.Posts(), recorder.Waits()) << "each sleep is matched by exactly one post";
}

TEST(RingStreamBufferTest, ReaderOnAnEmptyRingSleepsUntilTheNextCommit)
{
    SemaphoreCallRecorder recorder;
    {
        RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, 256, kMemThread);
        SleepCounter readerSleeps;
        ring.SetReaderWaitHook(&SleepCounter::Hook, &readerSleeps);
        const std::vector<unsigned char> data = Pattern(40, 4);
        std::vector<unsigned char> out(40);
        std::atomic<bool> read{false};
        std::thread reader([&] {
            EXPECT_TRUE(ring.Read(out.data(), out.size()));
            read = true;
        });
        ASSERT_TRUE(Eventually([&] { return readerSleeps.sleeping.load() == 1; }));
        EXPECT_FALSE(read);
        ring.Write(data.data(), data.size());
        reader.join();
        EXPECT_EQ(out, data);
        EXPECT_EQ(readerSleeps.sleeps.load(), 1);
    }
    EXPECT_EQ(recorder.Posts(), recorder.Waits());
}

// Both sides pause now and then for longer than the other side watches, so
// each keeps going to sleep on the other while records of several shapes
// stream through a small ring. A missed wake-up strands a side; the watchdog
// then reports it and posts both semaphores until the sides finish.
TEST(RingStreamBufferTest, SidesThatKeepSleepingOnEachOtherMissNoWakeUp)
{
    SemaphoreCallRecorder recorder;
    {
        RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, 512, kMemThread);
        SleepCounter writerSleeps;
        SleepCounter readerSleeps;
        ring.SetWriterWaitHook(&SleepCounter::Hook, &writerSleeps);
        ring.SetReaderWaitHook(&SleepCounter::Hook, &readerSleeps);
        const int kRecords = 3000;
        const std::size_t kLengths[] = {4, 60, 64, 200, 13};
        std::atomic<int> mismatches{0};
        std::atomic<int> finished{0};
        auto pauseAt = [](int i, int salt) {
            // Roughly one record in sixteen, longer than either side's watch.
            if ((i * 7 + salt) % 16 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(300 + (i % 5) * 100));
        };
        std::thread writer([&] {
            for (int i = 0; i < kRecords; ++i)
            {
                const std::vector<unsigned char> data = Pattern(kLengths[i % 5], static_cast<unsigned>(i));
                EXPECT_TRUE(ring.Write(data.data(), data.size()));
                pauseAt(i, 3);
            }
            finished.fetch_add(1);
        });
        std::thread reader([&] {
            std::vector<unsigned char> out;
            for (int i = 0; i < kRecords; ++i)
            {
                out.assign(kLengths[i % 5], 0);
                EXPECT_TRUE(ring.Read(out.data(), out.size()));
                if (out != Pattern(out.size(), static_cast<unsigned>(i)))
                    mismatches.fetch_add(1);
                pauseAt(i, 11);
            }
            finished.fetch_add(1);
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (finished.load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool stranded = finished.load() < 2;
        EXPECT_FALSE(stranded) << "a side slept through the other's progress";
        while (finished.load() < 2)
        {
            ring.SignalReader();
            ring.SignalWriter();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        writer.join();
        reader.join();
        EXPECT_EQ(mismatches.load(), 0);
        EXPECT_GT(writerSleeps.sleeps.load(), 0) << "the writer never slept: the test shows nothing";
        EXPECT_GT(readerSleeps.sleeps.load(), 0) << "the reader never slept: the test shows nothing";
        EXPECT_EQ(ring.GetPublishedReadPosition(), ring.GetPublishedWritePosition());
        if (!stranded)
        {
            EXPECT_EQ(recorder.Posts(), recorder.Waits()) << "each sleep is matched by exactly one post";
        }
    }
}

struct PollWork
{
    std::atomic<int> calls{0};
    int busyCalls = 0;
    static bool Poll(void* data)
    {
        PollWork* work = static_cast<PollWork*>(data);
        return work->calls.fetch_add(1) < work->busyCalls;
    }
};

// The watch before a sleep restarts whenever the poll function did work:
// more busy polls than the watch has pauses must all happen before the sleep.
TEST(RingStreamBufferTest, ReaderKeepsWatchingWhileItsPollFunctionFindsWork)
{
    SemaphoreCallRecorder recorder;
    {
        RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, 256, kMemThread);
        SleepCounter readerSleeps;
        ring.SetReaderWaitHook(&SleepCounter::Hook, &readerSleeps);
        PollWork work;
        work.busyCalls = RingStreamBuffer::kSpinsBeforeSleep + 100;
        ring.SetReaderPollFunction(&PollWork::Poll, &work);
        const std::vector<unsigned char> data = Pattern(40, 12);
        std::vector<unsigned char> out(40);
        std::thread reader([&] { EXPECT_TRUE(ring.Read(out.data(), out.size())); });
        ASSERT_TRUE(Eventually([&] { return readerSleeps.sleeping.load() == 1; }));
        EXPECT_GT(work.calls.load(), work.busyCalls) << "the reader slept while its poll function still found work";
        ring.Write(data.data(), data.size());
        reader.join();
        EXPECT_EQ(out, data);
        EXPECT_EQ(readerSleeps.sleeping.load(), 0);
    }
    EXPECT_EQ(recorder.Posts(), recorder.Waits());
}

// The reader looks less often while the writer streams and more often when
// it sends records one at a time; whatever it learned from a stream, its
// watch still ends in a sleep once the writer stops, and a lone record after
// a stream still reaches it.
TEST(RingStreamBufferTest, ReaderThatFollowedAStreamStillSleepsWhenTheStreamStops)
{
    SemaphoreCallRecorder recorder;
    {
        RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, 4096, kMemThread);
        SleepCounter readerSleeps;
        ring.SetReaderWaitHook(&SleepCounter::Hook, &readerSleeps);
        const int kStreamed = 5000;
        std::atomic<int> mismatches{0};
        std::thread reader([&] {
            std::vector<unsigned char> out;
            for (int i = 0; i <= kStreamed + 1; ++i)
            {
                out.assign(i < kStreamed ? 200 : 8, 0);
                EXPECT_TRUE(ring.Read(out.data(), out.size()));
                if (out != Pattern(out.size(), static_cast<unsigned>(i)))
                    mismatches.fetch_add(1);
            }
        });
        int sleepsBefore = readerSleeps.sleeps.load();
        for (int i = 0; i < kStreamed; ++i)
        {
            const std::vector<unsigned char> data = Pattern(200, static_cast<unsigned>(i));
            ASSERT_TRUE(ring.Write(data.data(), data.size()));
        }
        for (int i = kStreamed; i <= kStreamed + 1; ++i)
        {
            const auto sleptAgain = [&] {
                return readerSleeps.sleeps.load() > sleepsBefore && readerSleeps.sleeping.load() == 1;
            };
            EXPECT_TRUE(Eventually(sleptAgain)) << "the reader never went to sleep before record " << i;
            sleepsBefore = readerSleeps.sleeps.load();
            const std::vector<unsigned char> data = Pattern(8, static_cast<unsigned>(i));
            ASSERT_TRUE(ring.Write(data.data(), data.size()));
        }
        reader.join();
        EXPECT_EQ(mismatches.load(), 0);
        EXPECT_EQ(ring.GetPublishedReadPosition(), ring.GetPublishedWritePosition());
    }
    EXPECT_EQ(recorder.Posts(), recorder.Waits());
}

std::size_t AlignedUp(std::size_t value, std::size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Lengths on each side of the word-by-word copy's limits (whole words, a
// tail, 256 bytes), and alignments that are powers of two or not.
const AlignmentCase kLayoutCases[] = {
    {1, 4, 0},    {7, 4, 0},   {8, 4, 0},      {13, 4, 0},  {64, 4, 0},   {68, 8, 0},   {255, 4, 0},
    {256, 16, 0}, {257, 4, 0}, {600, 64, 100}, {90, 12, 0}, {50, 12, 20}, {70, 24, 33},
};

// Every byte of the ring after one record placed after a filler record: in
// the middle of the ring, ending exactly at its end, or with its length word
// ending the last lap. Its chunks go where alignment and chunk size put them,
// each one that would straddle the end starting the next lap, and every other
// byte keeps what the filler and the lap before left there.
TEST(RingStreamBufferTest, RecordBytesLandWhereTheLayoutPutsThemAndNowhereElse)
{
    const std::size_t kRingBytes = 4096;
    enum Placement
    {
        kMiddle,
        kEndsAtTheEnd,
        kLengthWordEndsTheLap,
    };
    for (const Placement placement : {kMiddle, kEndsAtTheEnd, kLengthWordEndsTheLap})
    {
        for (const AlignmentCase& shape : kLayoutCases)
        {
            const bool onePiece = shape.alignment <= 4 && (shape.chunk == 0 || shape.chunk >= shape.length);
            if (placement == kEndsAtTheEnd && !onePiece)
                continue; // where such a record ends depends on where it starts
            std::size_t fillerLength = kRingBytes - 8;
            if (placement == kMiddle)
                fillerLength = 1000;
            else if (placement == kEndsAtTheEnd)
                fillerLength = kRingBytes - 8 - AlignedUp(shape.length, 4);
            RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, kRingBytes, kMemThread);
            const std::vector<unsigned char> lap = Pattern(kRingBytes - 4, 12);
            ASSERT_TRUE(ring.Write(lap.data(), lap.size()));
            std::vector<unsigned char> out(lap.size());
            ASSERT_TRUE(ring.Read(out.data(), out.size()));
            const std::vector<unsigned char> filler = Pattern(fillerLength, 13);
            ASSERT_TRUE(ring.Write(filler.data(), filler.size()));
            out.assign(filler.size(), 0);
            ASSERT_TRUE(ring.Read(out.data(), out.size()));
            const unsigned char* bytes = static_cast<const unsigned char*>(ring.GetReadBuffer());
            std::vector<unsigned char> expected(bytes, bytes + kRingBytes);

            const std::vector<unsigned char> data = Pattern(shape.length, 14);
            ASSERT_TRUE(ring.Write(data.data(), data.size(), shape.alignment, shape.chunk));
            std::size_t position = 4 + AlignedUp(fillerLength, 4);
            const std::uint32_t lengthWord = static_cast<std::uint32_t>(shape.length);
            std::memcpy(expected.data() + position, &lengthWord, 4);
            position += 4;
            const std::size_t chunkSize = shape.chunk == 0 ? shape.length : shape.chunk;
            const std::size_t pad = shape.alignment > 4 ? shape.alignment : 4;
            for (std::size_t done = 0; done < shape.length;)
            {
                const std::size_t chunk = std::min(chunkSize, shape.length - done);
                if (shape.alignment > 4)
                    position = AlignedUp(position, shape.alignment);
                if (position + AlignedUp(chunk, pad) > kRingBytes)
                    position = 0;
                std::memcpy(expected.data() + position, data.data() + done, chunk);
                position += AlignedUp(chunk, pad);
                done += chunk;
            }
            EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + kRingBytes), expected)
                << "placement " << placement << ", length " << shape.length << ", alignment " << shape.alignment
                << ", chunk " << shape.chunk;

            out.assign(shape.length, 0);
            ASSERT_TRUE(ring.Read(out.data(), out.size(), shape.alignment, shape.chunk));
            EXPECT_EQ(out, data);
            EXPECT_EQ(ring.GetPublishedReadPosition(), ring.GetPublishedWritePosition());
        }
    }
}

TEST(RingStreamBufferTest, GrowableBufferStartsAt4096AndDoubles)
{
    RingStreamBuffer buffer(RingStreamBuffer::kModeGrowable, 0, kMemTest);
    EXPECT_EQ(buffer.GetBufferSize(), 0u);
    const std::vector<unsigned char> data = Pattern(1000, 5);
    ASSERT_TRUE(buffer.Write(data.data(), data.size()));
    EXPECT_EQ(buffer.GetBufferSize(), 4096u);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(buffer.Write(data.data(), data.size()));
    EXPECT_EQ(buffer.GetBufferSize(), 8192u);
    EXPECT_EQ(buffer.GetDataSize(), 5 * 1004u);
    std::vector<unsigned char> out(1000);
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(buffer.Read(out.data(), out.size()));
        EXPECT_EQ(out, data);
    }
}

TEST(RingStreamBufferTest, ReadOnlyBufferReadsExactlyItsBytesAndNeverWaits)
{
    RingStreamBuffer source(RingStreamBuffer::kModeGrowable, 0, kMemTest);
    const std::vector<unsigned char> records[3] = {Pattern(10, 6), Pattern(33, 7), Pattern(64, 8)};
    for (const std::vector<unsigned char>& record : records)
        source.Write(record.data(), record.size(), 16, 0);

    RingStreamBuffer view(source.GetReadBuffer(), source.GetDataSize());
    EXPECT_EQ(view.GetMode(), RingStreamBuffer::kModeReadOnly);
    for (const std::vector<unsigned char>& record : records)
    {
        std::vector<unsigned char> out(record.size());
        ASSERT_TRUE(view.Read(out.data(), out.size(), 16, 0));
        EXPECT_EQ(out, record);
    }
    std::vector<unsigned char> extra(4);
    EXPECT_FALSE(view.Read(extra.data(), extra.size())) << "past the end fails at once instead of waiting";
}

TEST(RingStreamBufferTest, ChunkLargerThanTheRingIsRefused)
{
    RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, 128, kMemThread);
    const std::vector<unsigned char> data = Pattern(500, 9);
    EXPECT_FALSE(ring.Write(data.data(), data.size()));
    RingStreamBuffer empty(RingStreamBuffer::kModeThreaded, 0, kMemThread);
    EXPECT_FALSE(empty.Write(data.data(), 8));
}

std::atomic<int> s_LiveBlocks{0};
std::atomic<int> s_BlocksAllowed{-1}; // negative: no limit
void* AllocateBlock(std::size_t size)
{
    if (s_BlocksAllowed.load() == 0)
        return nullptr;
    if (s_BlocksAllowed.load() > 0)
        s_BlocksAllowed.fetch_sub(1);
    s_LiveBlocks.fetch_add(1);
    return std::malloc(size);
}
void FreeBlock(void* block, std::size_t)
{
    s_LiveBlocks.fetch_sub(1);
    std::free(block);
}

TEST(BlockStreamBufferTest, WriterNeverBlocksAndReaderFollowsTheBlocksInOrder)
{
    {
        BlockStreamBuffer buffer(kMemThread);
        buffer.Reset(256, &AllocateBlock, &FreeBlock);
        SleepCounter writerSleeps;
        buffer.SetWriterWaitHook(&SleepCounter::Hook, &writerSleeps);
        const int records = 2000;
        // All written before the reader starts: the writer cannot have waited.
        for (int i = 0; i < records; ++i)
        {
            const AlignmentCase& shape = kAlignmentCases[i % 6];
            const std::vector<unsigned char> data = Pattern(shape.length, static_cast<unsigned>(i));
            ASSERT_TRUE(buffer.Write(data.data(), shape.length, shape.alignment, shape.chunk));
        }
        EXPECT_EQ(writerSleeps.sleeps.load(), 0);
        EXPECT_GT(buffer.GetBlockCount(), 10u);
        std::atomic<int> mismatches{0};
        std::thread reader([&] {
            for (int i = 0; i < records; ++i)
            {
                const AlignmentCase& shape = kAlignmentCases[i % 6];
                std::vector<unsigned char> out(shape.length);
                if (!buffer.Read(out.data(), shape.length, shape.alignment, shape.chunk) ||
                    out != Pattern(shape.length, static_cast<unsigned>(i)))
                    mismatches.fetch_add(1);
            }
        });
        reader.join();
        EXPECT_EQ(mismatches.load(), 0);

        // And with both sides running at once.
        buffer.Reset(512, &AllocateBlock, &FreeBlock);
        std::thread concurrentReader([&] {
            for (int i = 0; i < records; ++i)
            {
                const AlignmentCase& shape = kAlignmentCases[i % 6];
                std::vector<unsigned char> out(shape.length);
                if (!buffer.Read(out.data(), shape.length, shape.alignment, shape.chunk) ||
                    out != Pattern(shape.length, static_cast<unsigned>(i)))
                    mismatches.fetch_add(1);
            }
        });
        for (int i = 0; i < records; ++i)
        {
            const AlignmentCase& shape = kAlignmentCases[i % 6];
            const std::vector<unsigned char> data = Pattern(shape.length, static_cast<unsigned>(i));
            ASSERT_TRUE(buffer.Write(data.data(), shape.length, shape.alignment, shape.chunk));
        }
        concurrentReader.join();
        EXPECT_EQ(mismatches.load(), 0);
    }
    EXPECT_EQ(s_LiveBlocks.load(), 0) << "every block goes back through the free function";
}
// A refused record leaves nothing behind: the next record reads back whole,
// and the refusal went through the message entry point.
TEST(RingStreamBufferTest, RefusedRecordLeavesNoPartialRecord)
{
    RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, 128, kMemThread);
    const std::vector<unsigned char> good = Pattern(16, 3);
    const std::vector<unsigned char> tooLarge = Pattern(200, 4);
    ASSERT_TRUE(ring.Write(good.data(), good.size()));
    {
        MessageCapture capture;
        EXPECT_FALSE(ring.Write(tooLarge.data(), tooLarge.size()));
        const std::vector<MessageCapture::Message> messages = capture.Messages();
        EXPECT_EQ(messages.size(), 1u);
        for (const MessageCapture::Message& message : messages)
        {
            EXPECT_EQ(message.text, "Stream buffer could not take a record of 200 bytes\n");
            EXPECT_EQ(message.mode, kLogModeError);
        }
    }
    const std::uint32_t publishedAfterGood = ring.GetPublishedWritePosition();
    EXPECT_EQ(publishedAfterGood, 20u);
    const std::vector<unsigned char> next = Pattern(24, 5);
    ASSERT_TRUE(ring.Write(next.data(), next.size()));
    std::vector<unsigned char> out(16);
    ASSERT_TRUE(ring.Read(out.data(), out.size()));
    EXPECT_EQ(out, good);
    out.assign(24, 0);
    ASSERT_TRUE(ring.Read(out.data(), out.size()));
    EXPECT_EQ(out, next);
}

TEST(BlockStreamBufferTest, RecordRefusedForWantOfABlockLeavesNoPartialRecord)
{
    {
        BlockStreamBuffer buffer(kMemThread);
        buffer.Reset(64, &AllocateBlock, &FreeBlock);
        const std::vector<unsigned char> first = Pattern(40, 6);
        const std::vector<unsigned char> refused = Pattern(300, 7);
        const std::vector<unsigned char> last = Pattern(100, 8);
        ASSERT_TRUE(buffer.Write(first.data(), first.size()));
        const int liveBefore = s_LiveBlocks.load();
        // The length word fits the first block; the second of its chunks finds no block.
        s_BlocksAllowed = 1;
        {
            MessageCapture capture;
            EXPECT_FALSE(buffer.Write(refused.data(), refused.size(), 4, 64));
            EXPECT_EQ(capture.Messages().size(), 1u);
        }
        s_BlocksAllowed = -1;
        EXPECT_EQ(s_LiveBlocks.load(), liveBefore) << "the block taken for the refused record went back";
        EXPECT_EQ(buffer.GetBlockCount(), 1u);
        ASSERT_TRUE(buffer.Write(last.data(), last.size(), 4, 64));

        std::vector<unsigned char> out(first.size());
        ASSERT_TRUE(buffer.Read(out.data(), out.size()));
        EXPECT_EQ(out, first);
        std::thread reader([&] {
            out.assign(last.size(), 0);
            EXPECT_TRUE(buffer.Read(out.data(), out.size(), 4, 64));
        });
        reader.join();
        EXPECT_EQ(out, last);
    }
    EXPECT_EQ(s_LiveBlocks.load(), 0);
}
} // namespace
