#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxTimerQuery.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/PlayingThisFrame.h"
#include "Runtime/Profiling/ProfilerBlockPool.h"
#include "Runtime/Profiling/ProfilerDataFormat.h"
#include "Runtime/Profiling/ProfilerSampler.h"
#include "Runtime/Profiling/ThreadProfilerStream.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"
#include "Tests/Runtime/Memory/TestAllocators.h"
#include "Tests/Runtime/Profiling/ProfilerTestSupport.h"
#include "Tests/Support/LogCapture.h"

using orvix::test::ProfilerData;
using orvix::test::ProfilerDataBlock;
using orvix::test::ProfilerDataRecord;
using orvix::test::ProfilerRuntimeTest;
using orvix::test::ReadProfilerData;

namespace
{
std::vector<const ProfilerDataBlock*> BlocksOf(const ProfilerData& data, uint64_t thread)
{
    std::vector<const ProfilerDataBlock*> blocks;
    for (const ProfilerDataBlock& block : data.blocks)
        if (block.threadId == thread)
            blocks.push_back(&block);
    return blocks;
}

size_t CountRecords(const std::vector<ProfilerDataRecord>& records, uint16_t type)
{
    size_t count = 0;
    for (const ProfilerDataRecord& record : records)
        count += record.type == type;
    return count;
}
} // namespace

TEST(ProfilerRuntimeAbsent, NothingExistsUntilCreated)
{
    EXPECT_EQ(GetProfilerRuntime(), nullptr);
    EXPECT_EQ(GetEnabledProfiler(), nullptr);
    EXPECT_EQ(GetProfilerManager(), nullptr);
}

TEST(ProfilerRuntimeAbsent, ConstructionWithRefusedAllocationsIsNotReadyAndTearsDownCleanly)
{
    CreateProfilerManager();
    RecordingAllocator allocator("ProfilerRuntimeRefusals");
    const bool wasInitialized = GetMemoryManager().IsInitialized();
    // Custom labels are routed only once the label table is in use.
    GetMemoryManager().SetInitialized(true);
    const MemoryLabel label = GetMemoryManager().AddCustomAllocator(&allocator);
    bool ready = false;
    // Refuse each request of the construction in turn, until it needs no more.
    for (int allowed = 0; allowed < 256 && !ready; ++allowed)
    {
        SCOPED_TRACE(allowed);
        allocator.allowed = allowed;
        {
            ProfilerRuntime runtime(label, false);
            ready = runtime.IsReady();
            if (ready)
            {
                runtime.SetEnabled(true);
                runtime.SetEnabled(false);
            }
        }
        allocator.allowed = -1;
        EXPECT_EQ(allocator.GetAllocationCount(), 0);
    }
    EXPECT_TRUE(ready);
    GetMemoryManager().RemoveCustomAllocator(label);
    GetMemoryManager().SetInitialized(wasInitialized);
    DestroyProfilerManager();
}

TEST_F(ProfilerRuntimeTest, CreationRegistersTheMainThreadWithoutLock)
{
    EXPECT_EQ(GetEnabledProfiler(), nullptr);
    EXPECT_EQ(runtime->GetFrameIndex(), -1);
    ThreadProfilerStream* stream = runtime->GetThreadStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->NeedsLock());
    EXPECT_FALSE(stream->IsDisabled());
    dynamic_array<ProfilerThreadInfo> threads(kMemString);
    runtime->GetThreads(threads);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0].threadName, "Main Thread");
    EXPECT_EQ(threads[0].groupName, "");
    EXPECT_EQ(threads[0].flag, 0u);
    EXPECT_EQ(threads[0].threadId, MainThreadId());
}

TEST_F(ProfilerRuntimeTest, EnablingResetsTheFrameIndexAndTheFirstFrameIsOne)
{
    AddSink();
    runtime->SetEnabled(true);
    EXPECT_EQ(GetEnabledProfiler(), runtime);
    EXPECT_EQ(runtime->GetFrameIndex(), 0);
    const size_t before = Sink().output.size();
    runtime->SetEnabled(true);
    Dispatch();
    EXPECT_EQ(Sink().output.size(), before) << "enabling twice changes nothing";

    runtime->NewFrame();
    EXPECT_EQ(runtime->GetFrameIndex(), 1);
    Dispatch();
    const ProfilerData data = ReadProfilerData(Sink().output);
    ASSERT_TRUE(data.headerValid && data.blocksValid && data.recordsValid);
    const std::vector<const ProfilerDataBlock*> blocks = BlocksOf(data, MainThreadId());
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0]->index, 0u);
    EXPECT_EQ(blocks[0]->footerIndex, 1u);
    EXPECT_EQ(blocks[1]->index, 1u);
    // The frame record is alone: header, 14 bytes, footer.
    EXPECT_EQ(blocks[1]->payload.size(), 14u);
    std::vector<ProfilerDataRecord> frame;
    ASSERT_TRUE(orvix::test::ParseProfilerRecords(blocks[1]->payload, frame));
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].type, kProfilerRecordFrame);
    EXPECT_EQ(frame[0].frameIndex, 1);
    // The block before it ends with the sample end of "FrameTime".
    std::vector<ProfilerDataRecord> before0;
    ASSERT_TRUE(orvix::test::ParseProfilerRecords(blocks[0]->payload, before0));
    ASSERT_FALSE(before0.empty());
    EXPECT_EQ(before0.front().type, kProfilerRecordThread) << "the thread record comes first";
    EXPECT_EQ(before0.back().type, kProfilerRecordSampleEnd);
    EXPECT_EQ(before0.back().samplerId, gFrameTimeSampler.GetId());
}

TEST_F(ProfilerRuntimeTest, NewFrameOffTheMainThreadDoesNothing)
{
    AddSink();
    runtime->SetEnabled(true);
    runtime->FlushAllStreams();
    Dispatch();
    const size_t before = Sink().output.size();
    std::thread other([this] { runtime->NewFrame(); });
    other.join();
    Dispatch();
    EXPECT_EQ(runtime->GetFrameIndex(), 0);
    EXPECT_EQ(Sink().output.size(), before);
}

TEST_F(ProfilerRuntimeTest, RegisteringAThreadTwiceWarns)
{
    orvix::test::LogMessageRecorder log;
    runtime->InitializeThread("Group", "Again", nullptr, nullptr);
    char expected[128];
    std::snprintf(expected, sizeof expected, "Thread %llu(\"\"/\"Main Thread\") already initialized",
                  static_cast<unsigned long long>(MainThreadId()));
    EXPECT_EQ(log.CountContaining(expected), 1u);
    EXPECT_EQ(runtime->GetThreadCount(), 1u);
}

TEST_F(ProfilerRuntimeTest, RecordSizesFollowTheFormat)
{
    AddSink();
    runtime->SetEnabled(true);
    const uint8_t bytes[64] = {1, 2, 3, 4};
    const uint16_t text16[5] = {'h', 'e', 'l', 'l', 'o'};
    const uint64_t values[3] = {1, 2, 3};
    const uint32_t words[2] = {7, 8};
    struct Case
    {
        const char* name;
        std::function<void()> emit;
        size_t size;
        uint8_t firstByte; // the record type, or the tag of a value
    };
    const Case cases[] = {
        {"sample", [&] { runtime->EmitSample(9, 36); }, 15, 36},
        {"sample with int", [&] { runtime->EmitSampleWithInt(9, 40, 5); }, 19, 40},
        {"sample with byte", [&] { EXPECT_TRUE(runtime->EmitSampleWithByte(9, 41, 5)); }, 16, 41},
        {"flagged sample", [&] { runtime->EmitSampleFlagged(9, 37); }, 15, 37},
        {"counter", [&] { EXPECT_EQ(runtime->EmitCounter(), 1u); }, 6, 53},
        {"GC allocation", [&] { runtime->EmitGCAllocation(64); }, 15 + 6 + 15, 36},
        {"int32 value", [&] { runtime->EmitMetadataValueInt32(1); }, 5, 2},
        {"uint32 value", [&] { runtime->EmitMetadataValueUInt32(1); }, 5, 3},
        {"int64 value", [&] { runtime->EmitMetadataValueInt64(1); }, 9, 4},
        {"uint64 value", [&] { runtime->EmitMetadataValueUInt64(1); }, 9, 5},
        {"float value", [&] { runtime->EmitMetadataValueFloat(1.0f); }, 5, 6},
        {"double value", [&] { runtime->EmitMetadataValueDouble(1.0); }, 9, 7},
        {"8-bit text", [&] { runtime->EmitMetadataValueString("abc", 3); }, 8, 8},
        {"16-bit text of 5 characters", [&] { runtime->EmitMetadataValueString16(text16, 5); }, 15, 9},
        {"bytes", [&] { runtime->EmitMetadataValueBytes(bytes, 4); }, 9, 11},
        {"value list", [&] { runtime->EmitValueList(4, values, 3); }, 31, 3},
        {"four arrays", [&] { runtime->EmitArrays5(bytes, 1, bytes, 1, bytes, 1, bytes, 4); }, 18 + 4 * 34 + 4, 5},
        {"two arrays", [&] { runtime->EmitArrays6(bytes, 1, bytes, 3); }, 10 + 52 + 3, 6},
        {"three arrays", [&] { runtime->EmitArrays7(bytes, 1, bytes, 2, words, 2); }, 14 + 12 + 2 + 8, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        runtime->FlushAllStreams();
        Dispatch();
        const size_t before = Sink().output.size();
        c.emit();
        runtime->FlushAllStreams();
        Dispatch();
        const std::string added = Sink().output.substr(before);
        std::vector<ProfilerDataBlock> blocks;
        ASSERT_TRUE(orvix::test::SplitProfilerBlocks(added, 0, blocks));
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].threadId, MainThreadId());
        EXPECT_EQ(blocks[0].payload.size(), c.size);
        EXPECT_EQ(static_cast<uint8_t>(blocks[0].payload[0]), c.firstByte);
    }
}

TEST_F(ProfilerRuntimeTest, SixteenBitTextCarriesItsByteLength)
{
    AddSink();
    runtime->SetEnabled(true);
    runtime->FlushAllStreams();
    Dispatch();
    const size_t before = Sink().output.size();
    const uint16_t text[5] = {'w', 'o', 'r', 'l', 'd'};
    runtime->EmitMetadataValueString16(text, 5);
    runtime->FlushAllStreams();
    Dispatch();
    std::vector<ProfilerDataBlock> blocks;
    ASSERT_TRUE(orvix::test::SplitProfilerBlocks(Sink().output.substr(before), 0, blocks));
    ASSERT_EQ(blocks.size(), 1u);
    const std::string& payload = blocks[0].payload;
    ASSERT_EQ(payload.size(), 15u);
    EXPECT_EQ(payload[0], 9);
    uint32_t length = 0;
    std::memcpy(&length, payload.data() + 1, 4);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(std::memcmp(payload.data() + 5, text, 10), 0);
}

TEST_F(ProfilerRuntimeTest, LongTextContinuesAfterTheNextBlockHeader)
{
    AddSink();
    runtime->SetEnabled(true);
    runtime->FlushAllStreams();
    Dispatch();
    const size_t before = Sink().output.size();
    std::string text(20000, 'x');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    runtime->EmitSample(3, 36);
    runtime->EmitMetadataValueString(text.data(), static_cast<uint32_t>(text.size()));
    runtime->FlushAllStreams();
    Dispatch();
    std::vector<ProfilerDataBlock> blocks;
    ASSERT_TRUE(orvix::test::SplitProfilerBlocks(Sink().output.substr(before), 0, blocks));
    ASSERT_EQ(blocks.size(), 2u);
    // The first block is filled to its end: 16384 bytes with header and footer.
    EXPECT_EQ(blocks[0].payload.size() + 28, 16384u);
    EXPECT_EQ(blocks[1].index, blocks[0].index + 1);
    const std::string joined = blocks[0].payload + blocks[1].payload;
    ASSERT_EQ(joined.size(), 15u + 5u + text.size());
    EXPECT_EQ(joined.substr(20), text);
    EXPECT_EQ(blocks[1].payload, text.substr(16356 - 20)) << "the rest starts right after the header";
}

TEST_F(ProfilerRuntimeTest, RecordWithoutABlockIsNotWrittenAndLeavesTheStreamWithout)
{
    AddSink();
    runtime->SetEnabled(true);
    runtime->EmitSample(3, 36);
    ThreadProfilerStream* stream = runtime->GetThreadStream();
    ASSERT_TRUE(stream->HoldsRecords());
    const uint8_t dummy[1] = {0};
    // 52-byte elements: more than 8 MB asks for a block the pool refuses.
    runtime->EmitArrays6(dummy, 200000, dummy, 0);
    EXPECT_FALSE(stream->HoldsRecords());
    runtime->EmitSample(3, 37);
    runtime->FlushAllStreams();
    Dispatch();
    const ProfilerData data = ReadProfilerData(Sink().output);
    ASSERT_TRUE(data.blocksValid && data.recordsValid);
    const std::vector<ProfilerDataRecord>& records = data.threads.at(MainThreadId());
    EXPECT_EQ(CountRecords(records, kProfilerRecordTwoArrays), 0u);
    EXPECT_EQ(CountRecords(records, kProfilerRecordSampleBegin), 1u);
    EXPECT_EQ(CountRecords(records, kProfilerRecordSampleEnd), 1u);
}

TEST_F(ProfilerRuntimeTest, DisabledStreamsWriteNothingButValuesStillFollow)
{
    AddSink();
    runtime->SetEnabled(true);
    runtime->FlushAllStreams();
    Dispatch();
    const size_t before = Sink().output.size();
    runtime->SetThreadEnabled(false);
    runtime->EmitSample(1, 36);
    EXPECT_FALSE(runtime->EmitSampleWithByte(1, 36, 2));
    EXPECT_EQ(runtime->EmitCounter(), 0u);
    runtime->EmitMetadataValueInt32(0x01020304);
    runtime->SetThreadEnabled(true);
    runtime->FlushAllStreams();
    Dispatch();
    std::vector<ProfilerDataBlock> blocks;
    ASSERT_TRUE(orvix::test::SplitProfilerBlocks(Sink().output.substr(before), 0, blocks));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].payload.size(), 5u);
}

namespace
{
class FakeTimerQuery : public GfxTimerQuery
{
public:
    explicit FakeTimerQuery(uint64_t result) : m_Result(result) {}
    void Issue() override { ++issued; }
    uint64_t GetElapsed(int32_t) override { return m_Result; }
    int issued = 0;

private:
    uint64_t m_Result;
};

class FakeTimerDevice : public StubGfxDevice
{
public:
    GfxTimerQuery* CreateGpuProfilerContext() override
    {
        queries.push_back(std::make_unique<FakeTimerQuery>(queries.size() % 2 == 0 ? 5000 : GfxTimerQuery::kNoResult));
        return queries.back().get();
    }
    void DestroyGpuProfilerContext(GfxTimerQuery*) override { ++deleted; }
    std::vector<std::unique_ptr<FakeTimerQuery>> queries;
    int deleted = 0;
};
} // namespace

TEST_F(ProfilerRuntimeTest, GPUSamplingNeverRecordsWithTheNullTimerQueries)
{
    AddSink();
    runtime->SetEnabled(true);
    runtime->SetGPUProfilingRequested(true);
    LatchIsPlayingThisFrame(true);
    // Without timer-query support the sampling stays off.
    runtime->NewFrame();
    EXPECT_FALSE(runtime->IsGPUSamplingActive());
    // With support reported but no device, samples are never made.
    GetGraphicsCaps()->hasTimerQuery = 1;
    for (int i = 0; i < 4; ++i)
    {
        runtime->NewFrame();
        runtime->BeginGPUSample(1);
    }
    EXPECT_TRUE(runtime->IsGPUSamplingActive());
    GetGraphicsCaps()->hasTimerQuery = 0;
    LatchIsPlayingThisFrame(false);
    runtime->ReleaseGPUQueries();
    EXPECT_FALSE(runtime->IsGPUSamplingActive());
    Dispatch();
    const ProfilerData data = ReadProfilerData(Sink().output);
    ASSERT_TRUE(data.blocksValid && data.recordsValid);
    EXPECT_EQ(CountRecords(data.threads.at(MainThreadId()), kProfilerRecordGPUResult), 0u);
}

TEST_F(ProfilerRuntimeTest, GPUResultsOfADeviceWithQueriesComeTwoFramesLater)
{
    AddSink();
    runtime->SetEnabled(true);
    FakeTimerDevice device;
    SetGfxDeviceForThread(&device);
    ThreadProfilerStream* stream = runtime->GetThreadStream();
    {
        ProfilerStreamWriter::WriteGuard guard(*stream);
        stream->BeginFrameGPUTiming();
        stream->BeginGPUSample(7);
        stream->ResolveGPUSamples(); // closes frame 0
        stream->ResolveGPUSamples();
        stream->ResolveGPUSamples(); // frame 0's list is two frames old now
    }
    runtime->ReleaseGPUQueries();
    SetGfxDeviceForThread(nullptr);
    Dispatch();
    const ProfilerData data = ReadProfilerData(Sink().output);
    ASSERT_TRUE(data.blocksValid && data.recordsValid);
    std::vector<ProfilerDataRecord> results;
    for (const ProfilerDataRecord& r : data.threads.at(MainThreadId()))
        if (r.type == kProfilerRecordGPUResult)
            results.push_back(r);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].value, 1u);
    EXPECT_EQ(results[0].elapsed, 5u) << "the device's result divided by 1000";
    EXPECT_EQ(results[1].value, 2u);
    EXPECT_EQ(results[1].elapsed, kProfilerNoGPUResult);
    EXPECT_EQ(results[1].byte, 7);
    EXPECT_EQ(device.deleted, static_cast<int>(device.queries.size())) << "every query went back to the device";
}

TEST_F(ProfilerRuntimeTest, ThresholdSkipsTheFrameAndTheNextFrameEnablesAgain)
{
    AddSink();
    runtime->SetEnabled(true);
    runtime->NewFrame();
    orvix::test::LogMessageRecorder log;
    std::vector<ProfilerBlock*> held;
    ProfilerDispatcher* dispatcher = runtime->GetDispatcher();
    while (runtime->GetBlockPool()->GetAllocatedBytes() <= ProfilerRuntime::kPoolThreshold)
        held.push_back(dispatcher->AcquireBlock(1024 * 1024));
    EXPECT_EQ(log.CountContaining("Skipping profile frame. Receiver can not keep up with the amount of data sent"), 1u);
    EXPECT_EQ(GetEnabledProfiler(), nullptr);
    for (ProfilerBlock* block : held)
        dispatcher->ReleaseBlockReference(block);
    runtime->NewFrame();
    EXPECT_EQ(GetEnabledProfiler(), runtime);
    EXPECT_EQ(runtime->GetFrameIndex(), 1);
    Dispatch();
    const ProfilerData data = ReadProfilerData(Sink().output);
    ASSERT_TRUE(data.blocksValid && data.recordsValid);
    // Enabled, disabled by the skip, enabled again.
    std::vector<uint32_t> states;
    for (const ProfilerDataRecord& r : data.threads.at(kProfilerSinkThreadId))
        if (r.type == kProfilerRecordState)
            states.push_back(r.enabled);
    EXPECT_EQ(states, (std::vector<uint32_t>{1, 0, 1}));
}

TEST_F(ProfilerRuntimeTest, ThreadsWithoutCallbackGetTheirFrameBoundariesFromTheMainThread)
{
    AddSink();
    runtime->SetEnabled(true);
    std::thread worker([this] {
        runtime->InitializeThread("Workers", "Worker 1", nullptr, nullptr);
        EXPECT_TRUE(runtime->GetThreadStream()->NeedsLock());
        runtime->EmitSample(2, 36);
    });
    worker.join();
    runtime->NewFrame();
    Dispatch();
    const ProfilerData data = ReadProfilerData(Sink().output);
    ASSERT_TRUE(data.blocksValid && data.recordsValid);
    uint64_t workerId = 0;
    for (const auto& [thread, records] : data.threads)
        if (thread != MainThreadId() && thread != kProfilerSinkThreadId)
            workerId = thread;
    ASSERT_NE(workerId, 0u);
    const std::vector<ProfilerDataRecord>& records = data.threads.at(workerId);
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0].type, kProfilerRecordThread);
    EXPECT_EQ(records[0].threadFlag, 1u);
    EXPECT_EQ(records[0].group, "Workers");
    EXPECT_EQ(records[0].name, "Worker 1");
    EXPECT_EQ(CountRecords(records, kProfilerRecordFrame), 1u);
}

TEST_F(ProfilerRuntimeTest, ThreadRegistrationFormsAndTheirRecords)
{
    AddSink();
    runtime->SetEnabled(true);
    struct Case
    {
        const char* name;
        std::function<void()> body;
        bool disabled;
        bool threadRecord;
    };
    const Case cases[] = {
        {"stream only", [this] { runtime->GetOrCreateThreadStream(); }, true, false},
        {"without names", [this] { runtime->InitializeThread(nullptr, nullptr, nullptr, nullptr); }, false, false},
        {"with names, cleaned up",
         [this] {
             runtime->InitializeThread("Jobs", "Job 1", nullptr, nullptr);
             runtime->EmitSample(4, 36);
             runtime->CleanupThread();
             EXPECT_EQ(runtime->GetThreadStream(), nullptr);
         },
         false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool disabled = false;
        uint64_t id = 0;
        runtime->FlushAllStreams();
        Dispatch();
        const size_t before = Sink().output.size();
        std::thread worker([&] {
            c.body();
            id = static_cast<uint64_t>(pthread_self());
            if (ThreadProfilerStream* stream = runtime->GetThreadStream())
            {
                disabled = stream->IsDisabled();
                runtime->EmitSample(4, 37);
                runtime->CleanupThread();
            }
        });
        worker.join();
        EXPECT_EQ(disabled, c.disabled);
        runtime->FlushAllStreams();
        Dispatch();
        // Thread ids are reused by later threads: only this case's output counts.
        std::vector<ProfilerDataBlock> blocks;
        ASSERT_TRUE(orvix::test::SplitProfilerBlocks(Sink().output.substr(before), 0, blocks));
        std::string stream;
        for (const ProfilerDataBlock& block : blocks)
            if (block.threadId == id)
                stream += block.payload;
        std::vector<ProfilerDataRecord> records;
        ASSERT_TRUE(orvix::test::ParseProfilerRecords(stream, records));
        EXPECT_EQ(CountRecords(records, kProfilerRecordThread), c.threadRecord ? 1u : 0u);
        if (c.threadRecord)
        {
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(records.front().type, kProfilerRecordThread);
        }
        // Every registered thread that leaves while enabled ends its stream
        // with frame -1, a disabled one included.
        bool ended = false;
        for (const ProfilerDataRecord& r : records)
            ended |= r.type == kProfilerRecordFrame && r.frameIndex == -1;
        EXPECT_TRUE(ended);
        // The sample after the body reaches only an enabled stream still registered.
        EXPECT_EQ(CountRecords(records, kProfilerRecordSampleEnd), c.disabled || c.threadRecord ? 0u : 1u);
        EXPECT_EQ(CountRecords(records, kProfilerRecordSampleBegin), c.threadRecord ? 1u : 0u);
        EXPECT_EQ(runtime->GetThreadCount(), 1u);
    }
}
