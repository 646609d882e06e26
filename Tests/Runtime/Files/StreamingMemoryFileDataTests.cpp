#include "Runtime/Files/StreamingMemoryFileData.h"

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr uint64_t kBlock = 32768;

class StreamingPipe : public ::testing::Test
{
protected:
    StreamingPipe() : m_Pipe(new (kMemFile, 16, "", __LINE__) StreamingMemoryFileData(kMemFile)) {}
    ~StreamingPipe() override { m_Pipe->Release(); }

    // Waits up to two seconds for the condition; the pipe's threads run meanwhile.
    template<typename Condition> static bool Eventually(Condition condition)
    {
        for (int i = 0; i < 200 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return condition();
    }

    StreamingMemoryFileData* m_Pipe;
};

TEST_F(StreamingPipe, DefaultsAndUnlimitedGrowth)
{
    EXPECT_EQ(m_Pipe->GetBlockSize(), kBlock);
    std::vector<uint8_t> bytes(5 * kBlock, 3);
    // Unlimited after construction: the fifth block is simply created.
    EXPECT_EQ(m_Pipe->WriteAt(0, bytes.size(), bytes.data()), bytes.size());
    EXPECT_EQ(m_Pipe->GetBlocksCreated(), 5u);
    EXPECT_EQ(m_Pipe->GetSize(), 5 * kBlock);
    void* data = nullptr;
    EXPECT_FALSE(m_Pipe->Lock(data));
    EXPECT_EQ(m_Pipe->Clone(), nullptr);
    EXPECT_EQ(m_Pipe->WriteAt(0, 0, bytes.data()), 0u);
}

TEST_F(StreamingPipe, ALimitedProducerWaitsForARecycledBlock)
{
    m_Pipe->SetUnlimited(false);
    std::vector<uint8_t> bytes(5 * kBlock);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i / 1000);
    std::atomic<uint64_t> written(0);
    std::thread producer([&] { written = m_Pipe->WriteAt(0, bytes.size(), bytes.data()); });
    // Four blocks fill; the fifth has to wait.
    ASSERT_TRUE(Eventually([&] { return m_Pipe->GetSize() == 4 * kBlock; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(written.load(), 0u);
    EXPECT_EQ(m_Pipe->GetBlocksCreated(), 4u);

    std::vector<uint8_t> first(kBlock);
    ASSERT_EQ(m_Pipe->ReadAt(0, kBlock, first.data()), kBlock);
    EXPECT_EQ(first, std::vector<uint8_t>(bytes.begin(), bytes.begin() + kBlock));
    m_Pipe->Discard(kBlock - 1);
    EXPECT_EQ(m_Pipe->GetSize(), 4 * kBlock);
    m_Pipe->Discard(kBlock);
    producer.join();
    EXPECT_EQ(written.load(), bytes.size());
    // Exactly one block was recycled: none more was created.
    EXPECT_EQ(m_Pipe->GetBlocksCreated(), 4u);
    EXPECT_EQ(m_Pipe->GetSize(), 5 * kBlock);
    // What was discarded is gone; the rest reads on.
    std::vector<uint8_t> out(10);
    EXPECT_EQ(m_Pipe->ReadAt(0, 10, out.data()), 0u);
    std::vector<uint8_t> last(kBlock);
    ASSERT_EQ(m_Pipe->ReadAt(4 * kBlock, kBlock, last.data()), kBlock);
    EXPECT_EQ(last, std::vector<uint8_t>(bytes.begin() + 4 * kBlock, bytes.end()));
}

TEST_F(StreamingPipe, AReadPastTheEndWaitsUntilWaitsAreDisabled)
{
    m_Pipe->SetWaitsEnabled(true);
    const std::vector<uint8_t> bytes(1000, 9);
    m_Pipe->WriteAt(0, bytes.size(), bytes.data());
    m_Pipe->FinishWriting();
    EXPECT_EQ(m_Pipe->GetSize(), 1000u);
    EXPECT_EQ(m_Pipe->WriteAt(0, 10, bytes.data()), 0u);
    std::atomic<bool> done(false);
    std::atomic<uint64_t> got(0);
    std::vector<uint8_t> out(2000);
    std::thread consumer([&] {
        got = m_Pipe->ReadAt(500, 2000, out.data());
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done.load());
    m_Pipe->SetWaitsEnabled(false);
    consumer.join();
    EXPECT_EQ(got.load(), 500u);
    EXPECT_EQ(out[499], 9);
}

TEST_F(StreamingPipe, AConsumerWaitsForTheProducer)
{
    m_Pipe->SetBlockSize(100);
    EXPECT_EQ(m_Pipe->GetBlockSize(), 100u);
    std::vector<uint8_t> bytes(1050);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 13);
    std::vector<uint8_t> out(bytes.size());
    std::atomic<uint64_t> got(0);
    std::thread consumer([&] { got = m_Pipe->ReadAt(0, out.size(), out.data()); });
    for (size_t at = 0; at < bytes.size(); at += 70)
    {
        m_Pipe->WriteAt(0, std::min<size_t>(70, bytes.size() - at), bytes.data() + at);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_Pipe->FinishWriting();
    consumer.join();
    EXPECT_EQ(got.load(), bytes.size());
    EXPECT_EQ(out, bytes);
    // Too late once a block exists.
    m_Pipe->SetBlockSize(500);
    EXPECT_EQ(m_Pipe->GetBlockSize(), 100u);
}

TEST_F(StreamingPipe, AbortedWaitsStopAWaitingProducer)
{
    m_Pipe->SetUnlimited(false);
    m_Pipe->RaiseBlockLimit(2);
    m_Pipe->RaiseBlockLimit(5);
    std::vector<uint8_t> bytes(7 * kBlock, 1);
    std::atomic<uint64_t> written(0);
    std::thread producer([&] { written = m_Pipe->WriteAt(0, bytes.size(), bytes.data()); });
    ASSERT_TRUE(Eventually([&] { return m_Pipe->GetSize() == 5 * kBlock; }));
    m_Pipe->SetWaitsEnabled(false);
    producer.join();
    EXPECT_EQ(written.load(), 5 * kBlock);
    EXPECT_EQ(m_Pipe->GetBlocksCreated(), 5u);
}
} // namespace
