#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Profiling/ProfilerBlockPool.h"
#include "Runtime/Profiling/ProfilerDataFormat.h"
#include "Runtime/Profiling/ProfilerSampler.h"
#include "Runtime/Profiling/ThreadProfilerStream.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Runtime/Profiling/ProfilerTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

using orvix::test::MemoryProfilerSink;
using orvix::test::ProfilerData;
using orvix::test::ProfilerDataBlock;
using orvix::test::ProfilerDataRecord;
using orvix::test::ProfilerRuntimeTest;
using orvix::test::ReadProfilerData;

namespace
{
template<typename T> T ReadAt(const std::string& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

std::vector<uint16_t> TypesOf(const std::vector<ProfilerDataRecord>& records)
{
    std::vector<uint16_t> types;
    for (const ProfilerDataRecord& record : records)
        types.push_back(record.type);
    return types;
}
} // namespace

TEST_F(ProfilerRuntimeTest, FileStartsWithTheDataHeader)
{
    orvix::test::TemporaryFolder folder;
    const std::string path = folder.PathOf("profile.data");
    ASSERT_TRUE(runtime->SetOutputFile(path.c_str()));
    EXPECT_EQ(runtime->GetOutputFile(), path.c_str());
    EXPECT_FALSE(runtime->IsFileSinkEnabled()) << "opened while profiling is off";
    const std::string bytes = orvix::test::TemporaryFolder::ReadFile(path);
    ASSERT_EQ(bytes.size(), 36u) << "only the header";
    EXPECT_EQ(bytes.substr(0, 4), "PD3O");
    EXPECT_EQ(ReadAt<uint8_t>(bytes, 4), 1);
    EXPECT_EQ(ReadAt<uint8_t>(bytes, 5), 0);
    EXPECT_EQ(ReadAt<uint16_t>(bytes, 6), 0);
    EXPECT_EQ(ReadAt<uint32_t>(bytes, 8), 0x20170327u);
    EXPECT_EQ(ReadAt<uint64_t>(bytes, 12), 1000u);
    EXPECT_EQ(ReadAt<uint64_t>(bytes, 20), 1u);
    EXPECT_EQ(ReadAt<uint64_t>(bytes, 28), MainThreadId());
    EXPECT_TRUE(runtime->SetOutputFile(""));
    EXPECT_EQ(runtime->GetOutputFile(), "");
    EXPECT_FALSE(runtime->IsFileSinkEnabled());
}

TEST_F(ProfilerRuntimeTest, OutputFileFailures)
{
    orvix::test::LogMessageRecorder log;
    EXPECT_FALSE(runtime->SetOutputFile("/nonexistent-folder-of-the-profiler/a/profile.data"));
    EXPECT_EQ(log.CountContaining("Failed to initialize profiler output data file: "
                                  "/nonexistent-folder-of-the-profiler/a/profile.data"),
              1u);
    runtime->SetFileSinkEnabled(true);
    EXPECT_EQ(log.CountContaining("No file name has been specified"), 1u);
    EXPECT_FALSE(runtime->IsFileSinkEnabled());
    EXPECT_TRUE(runtime->SetOutputFile(""));
}

TEST_F(ProfilerRuntimeTest, AWrittenFileReadsBackIntoThreadsSamplersFramesAndSamples)
{
    orvix::test::TemporaryFolder folder;
    const std::string path = folder.PathOf("session.data");
    ProfilerSampler* update = GetProfilerManager()->GetOrCreateSampler("Game.Update", 2, 0);
    update->ReserveMetadata(1);
    update->SetMetadataDesc("entities", 2);
    ASSERT_TRUE(runtime->SetOutputFile(path.c_str()));
    runtime->SetEnabled(true);
    EXPECT_TRUE(runtime->IsFileSinkEnabled());
    for (int frame = 0; frame < 3; ++frame)
    {
        runtime->EmitSample(update->GetId(), kProfilerRecordSampleBegin);
        runtime->EmitMetadataValueInt32(0x11 + frame);
        runtime->EmitSample(update->GetId(), kProfilerRecordSampleEnd);
        runtime->NewFrame();
    }
    // Created while enabled: described before the data that uses it.
    ProfilerSampler* late = GetProfilerManager()->GetOrCreateSampler("Game.Late", 2, 0);
    runtime->EmitSample(late->GetId(), kProfilerRecordSampleBegin);
    runtime->EmitSample(late->GetId(), kProfilerRecordSampleEnd);
    runtime->SetEnabled(false);
    ASSERT_TRUE(runtime->SetOutputFile(""));

    const ProfilerData data = ReadProfilerData(orvix::test::TemporaryFolder::ReadFile(path));
    ASSERT_TRUE(data.headerValid);
    ASSERT_TRUE(data.blocksValid);
    ASSERT_TRUE(data.recordsValid);
    EXPECT_EQ(data.mainThreadId, MainThreadId());
    ASSERT_FALSE(data.blocks.empty());
    EXPECT_EQ(data.blocks[0].threadId, kProfilerSinkThreadId) << "descriptions before any thread data";

    const std::vector<ProfilerDataRecord>& sink = data.threads.at(kProfilerSinkThreadId);
    std::vector<std::string> threads, samplers;
    std::vector<uint32_t> states;
    const ProfilerDataRecord* updateRecord = nullptr;
    for (const ProfilerDataRecord& r : sink)
    {
        if (r.type == kProfilerRecordThread)
            threads.push_back(r.name);
        if (r.type == kProfilerRecordSampler)
        {
            samplers.push_back(r.name);
            if (r.name == "Game.Update")
                updateRecord = &r;
        }
        if (r.type == kProfilerRecordState)
            states.push_back(r.enabled);
    }
    EXPECT_EQ(threads, std::vector<std::string>{"Main Thread"});
    EXPECT_EQ(states, (std::vector<uint32_t>{1, 0}));
    for (const char* name : {"FrameTime", "GC.Alloc", "GC.Collect", "Game.Update", "Game.Late"})
        EXPECT_NE(std::find(samplers.begin(), samplers.end(), name), samplers.end()) << name;
    ASSERT_NE(updateRecord, nullptr);
    EXPECT_EQ(updateRecord->samplerId, update->GetId());
    EXPECT_EQ(updateRecord->samplerGroup, 2);
    ASSERT_EQ(updateRecord->descriptors.size(), 1u);
    EXPECT_EQ(updateRecord->descriptors[0], (std::pair<uint16_t, std::string>{2, "entities"}));

    const std::vector<ProfilerDataRecord>& main = data.threads.at(MainThreadId());
    std::vector<int32_t> frames;
    int updates = 0;
    for (const ProfilerDataRecord& r : main)
    {
        if (r.type == kProfilerRecordFrame)
            frames.push_back(r.frameIndex);
        if (r.type == kProfilerRecordSampleBegin && r.samplerId == update->GetId())
        {
            ++updates;
            ASSERT_EQ(r.values.size(), 1u);
            EXPECT_EQ(r.values[0].first, 2);
        }
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(updates, 3);
    // The late sampler's record comes before the block that uses it.
    size_t lateDescribed = SIZE_MAX, lateUsed = SIZE_MAX;
    for (size_t i = 0; i < data.blocks.size(); ++i)
    {
        std::vector<ProfilerDataRecord> records;
        orvix::test::ParseProfilerRecords(data.blocks[i].payload, records);
        for (const ProfilerDataRecord& r : records)
        {
            if (r.type == kProfilerRecordSampler && r.name == "Game.Late" && lateDescribed == SIZE_MAX)
                lateDescribed = i;
            if (r.type == kProfilerRecordSampleBegin && r.samplerId == late->GetId() && lateUsed == SIZE_MAX)
                lateUsed = i;
        }
    }
    EXPECT_LT(lateDescribed, lateUsed);
}

TEST_F(ProfilerRuntimeTest, SinkDescribesItselfInItsOwnBlockOnFirstEnabling)
{
    AddSink();
    Dispatch();
    EXPECT_EQ(Sink().output.size(), 36u) << "a disabled sink writes only the header";
    runtime->SetEnabled(true);
    const ProfilerData data = ReadProfilerData(Sink().output);
    ASSERT_TRUE(data.headerValid && data.blocksValid && data.recordsValid);
    ASSERT_EQ(data.blocks.size(), 1u);
    EXPECT_EQ(data.blocks[0].threadId, kProfilerSinkThreadId);
    EXPECT_EQ(data.blocks[0].index, 0u);
    const std::vector<uint16_t> types = TypesOf(data.threads.at(kProfilerSinkThreadId));
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types.front(), kProfilerRecordThread);
    EXPECT_EQ(types.back(), kProfilerRecordState);
    for (size_t i = 1; i + 1 < types.size(); ++i)
        EXPECT_EQ(types[i], kProfilerRecordSampler);
    // A sampler without descriptors ends with the count byte 0.
    for (const ProfilerDataRecord& r : data.threads.at(kProfilerSinkThreadId))
        if (r.type == kProfilerRecordSampler)
        {
            EXPECT_TRUE(r.descriptors.empty());
        }
}

TEST_F(ProfilerRuntimeTest, BlocksSubmittedWhileNotAcceptingGoBackToThePool)
{
    AddSink();
    runtime->SetEnabled(true);
    runtime->SetEnabled(false);
    ASSERT_FALSE(runtime->GetDispatcher()->IsAccepting());
    ProfilerBlockPool* pool = runtime->GetBlockPool();
    const uint32_t pooled = pool->GetPooledBytes();
    ProfilerBlock* block = runtime->GetDispatcher()->AcquireBlock(100);
    ASSERT_NE(block, nullptr);
    block->usedSize = 28;
    runtime->GetDispatcher()->SubmitBlock(block);
    EXPECT_EQ(pool->GetPooledBytes(), pooled);
    const size_t written = Sink().output.size();
    Dispatch();
    EXPECT_EQ(Sink().output.size(), written);
}

TEST_F(ProfilerRuntimeTest, DisablingWritesQueuedBlocksBeforeTheDisabledState)
{
    AddSink();
    runtime->SetEnabled(true);
    runtime->EmitSample(5, 36);
    runtime->FlushAllStreams(); // queued, not yet dispatched
    runtime->EmitSample(5, 37);
    runtime->SetEnabled(false);
    const ProfilerData data = ReadProfilerData(Sink().output);
    ASSERT_TRUE(data.blocksValid && data.recordsValid);
    ASSERT_GE(data.blocks.size(), 3u);
    const ProfilerDataBlock& last = data.blocks.back();
    EXPECT_EQ(last.threadId, kProfilerSinkThreadId);
    std::vector<ProfilerDataRecord> records;
    ASSERT_TRUE(orvix::test::ParseProfilerRecords(last.payload, records));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().type, kProfilerRecordState);
    EXPECT_EQ(records.back().enabled, 0u);
    const std::vector<uint16_t> main = TypesOf(data.threads.at(MainThreadId()));
    EXPECT_EQ(std::count(main.begin(), main.end(), kProfilerRecordSampleBegin), 1);
    EXPECT_EQ(std::count(main.begin(), main.end(), kProfilerRecordSampleEnd), 1);
}

TEST_F(ProfilerRuntimeTest, FailingSinkKeepsItsBlocksInOrderUntilWritingWorks)
{
    Sink().failing = true;
    AddSink();
    runtime->SetEnabled(true);
    for (int i = 0; i < 3; ++i)
    {
        runtime->EmitSample(i + 1, 36);
        runtime->FlushAllStreams();
        Dispatch();
    }
    EXPECT_EQ(Sink().output, "");
    EXPECT_EQ(Sink().GetPendingCount(), 4u) << "its own description block and three thread blocks";
    EXPECT_FALSE(Sink().IsHeaderWritten());
    const uint32_t pooled = runtime->GetBlockPool()->GetPooledBytes();

    Sink().failing = false;
    EXPECT_TRUE(runtime->GetDispatcher()->FlushSinks());
    EXPECT_EQ(Sink().GetPendingCount(), 0u);
    EXPECT_EQ(runtime->GetBlockPool()->GetPooledBytes(), pooled + 4 * 16384) << "written blocks go back";
    const ProfilerData data = ReadProfilerData(Sink().output);
    ASSERT_TRUE(data.headerValid && data.blocksValid && data.recordsValid);
    ASSERT_EQ(data.blocks.size(), 4u);
    EXPECT_EQ(data.blocks[0].threadId, kProfilerSinkThreadId);
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ(data.blocks[i].threadId, MainThreadId());
        EXPECT_EQ(data.blocks[i].index, i - 1) << "thread blocks in their order";
    }
}

TEST_F(ProfilerRuntimeTest, DiscardReleasesPendingBlocksAndRemovingUnknownSinksChangesNothing)
{
    Sink().failing = true;
    AddSink();
    MemoryProfilerSink stranger(runtime);
    runtime->GetDispatcher()->RemoveSink(&stranger);
    runtime->SetEnabled(true);
    runtime->EmitSample(1, 36);
    runtime->FlushAllStreams();
    Dispatch();
    EXPECT_GT(Sink().GetPendingCount(), 0u);
    runtime->DisableAndDiscard();
    EXPECT_EQ(GetEnabledProfiler(), nullptr);
    // Only the disabled-state block is left, as writing still fails.
    EXPECT_EQ(Sink().GetPendingCount(), 1u);
}

TEST(ProfilerRuntimeThreads, WorkersRecordWhileTheMainThreadAdvancesFramesAndTheDispatcherWrites)
{
    CreateProfilerManager();
    CreateProfilerRuntime();
    ProfilerRuntime* runtime = GetProfilerRuntime();
    ASSERT_NE(runtime, nullptr);
    MemoryProfilerSink* sink = new MemoryProfilerSink(runtime);
    runtime->AddSink(sink);
    runtime->SetEnabled(true);
    ProfilerManager* manager = GetProfilerManager();

    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
    {
        workers.emplace_back([&, w] {
            const std::string name = "Worker " + std::to_string(w);
            runtime->InitializeThread("Workers", name.c_str(), nullptr, nullptr);
            ProfilerSampler* sampler = manager->GetOrCreateSampler(("Work." + std::to_string(w)).c_str(), 3, 0);
            for (int i = 0; i < 20000 && !stop.load(std::memory_order_relaxed); ++i)
            {
                runtime->EmitSample(sampler->GetId(), kProfilerRecordSampleBegin);
                runtime->EmitMetadataValueUInt64(0x0101010101010101ull);
                runtime->EmitSample(sampler->GetId(), kProfilerRecordSampleEnd);
            }
            runtime->CleanupThread();
        });
    }
    for (int frame = 0; frame < 50; ++frame)
    {
        runtime->NewFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop.store(true);
    for (std::thread& worker : workers)
        worker.join();
    runtime->SetEnabled(false);
    runtime->RemoveSink(sink);
    DestroyProfilerRuntime();
    const ProfilerData data = ReadProfilerData(sink->output);
    delete sink;
    DestroyProfilerManager();

    ASSERT_TRUE(data.headerValid);
    EXPECT_TRUE(data.blocksValid);
    EXPECT_GE(data.threads.size(), 2u);
    for (const auto& [thread, records] : data.threads)
    {
        // Every stream's blocks come in index order.
        uint32_t expected = 0;
        bool gap = false;
        for (const ProfilerDataBlock& block : data.blocks)
        {
            if (block.threadId != thread)
                continue;
            gap |= block.index != expected;
            expected = block.index + 1;
        }
        EXPECT_FALSE(gap) << thread;
    }
}
