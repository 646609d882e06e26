#include "Runtime/Threading/AtomicSafety/AtomicSafetyHandle.h"

#include "Runtime/Logging/LogMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct LoggedMessage
{
    std::string text;
    std::string file;
    int line;
    LogModeFlags mode;
};
std::vector<LoggedMessage> s_Logged;
void CollectMessage(const char* text, int32_t, const char* file, int32_t line, LogModeFlags mode, int32_t, int32_t,
                    int64_t)
{
    std::string message(text);
    if (!message.empty() && message.back() == '\n')
        message.pop_back();
    s_Logged.push_back({message, file, line, mode});
}

// Collects what reaches the message entry point while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        s_Logged.clear();
        SetLogForwardHook(CollectMessage);
    }
    ~MessageCapture() { ClearLogForwardHook(CollectMessage); }
    std::vector<LoggedMessage> Messages() const { return s_Logged; }
};

std::vector<std::string> s_Raised;
void RecordRaise(const char* message)
{
    s_Raised.push_back(message);
}

class AtomicSafetyHandleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Raised.clear();
        CleanupAtomicSafetyHandlePool();
        InitializeAtomicSafetyHandlePool();
        SetAtomicSafetyRaiseFunction(&RecordRaise);
    }
    void TearDown() override
    {
        SetAtomicSafetyRaiseFunction(nullptr);
        CleanupAtomicSafetyHandlePool();
    }
};

TEST_F(AtomicSafetyHandleTest, PoolStartsWith256Nodes)
{
    EXPECT_EQ(GetAtomicSafetyPoolFreeCount(), 256);
    EXPECT_EQ(GetAtomicSafetyNodesAllocated(), 256);
}

TEST_F(AtomicSafetyHandleTest, ReleasedHandleFailsItsChecksAndASecondReleaseIsReported)
{
    AtomicSafetyHandle handle = AtomicSafetyHandle::Create();
    ASSERT_NE(handle.versionNode, nullptr);
    EXPECT_TRUE(AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut(handle));
    EXPECT_TRUE(AtomicSafetyHandle::CheckWriteAndThrowNoEarlyOut(handle));
    EXPECT_TRUE(AtomicSafetyHandle::CheckDeallocateAndThrow(handle));
    EXPECT_TRUE(s_Raised.empty());

    AtomicSafetyHandle copy = handle;
    AtomicSafetyHandle::Release(handle);
    EXPECT_FALSE(AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut(copy));
    ASSERT_EQ(s_Raised.size(), 1u);
    EXPECT_EQ(s_Raised[0], "The Buffer has been deallocated.");
    EXPECT_FALSE(AtomicSafetyHandle::CheckWriteAndThrowNoEarlyOut(copy));
    EXPECT_FALSE(AtomicSafetyHandle::CheckDeallocateAndThrow(copy));

    const std::uint32_t wordAfterRelease = *copy.versionNode;
    MessageCapture capture;
    AtomicSafetyHandle::Release(copy);
    const std::vector<LoggedMessage> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "The Handle has already been released.");
    EXPECT_EQ(messages[0].line, 66);
    EXPECT_EQ(messages[0].mode, 0x1);
    EXPECT_EQ(messages[0].file, "");
    EXPECT_EQ(*copy.versionNode, wordAfterRelease) << "a stale release changes nothing";
}

TEST_F(AtomicSafetyHandleTest, ReleasingANullHandleIsReportedAndChangesNothing)
{
    const int freeBefore = GetAtomicSafetyPoolFreeCount();
    AtomicSafetyHandle none = {nullptr, 0};
    MessageCapture capture;
    AtomicSafetyHandle::Release(none);
    AtomicSafetyHandle::EnforceAllBufferJobsHaveCompletedAndRelease(none);
    EXPECT_EQ(capture.Messages().size(), 2u);
    EXPECT_EQ(GetAtomicSafetyPoolFreeCount(), freeBefore);
    EXPECT_FALSE(AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut(none));
    EXPECT_TRUE(AtomicSafetyHandle::CheckGetSecondaryDataPointerAndThrow(none));
}

struct FlagCase
{
    std::uint32_t flags;
    bool readPasses;
    bool writePasses;
};

const FlagCase kFlagCases[] = {
    {0, false, false},
    {AtomicSafetyHandle::kAllowReadFlag, true, false},
    {AtomicSafetyHandle::kAllowWriteFlag, false, true},
    {AtomicSafetyHandle::kAllowReadFlag | AtomicSafetyHandle::kAllowWriteFlag, true, true},
};

TEST_F(AtomicSafetyHandleTest, FlagBitsPassTheirChecksAfterRelease)
{
    for (const FlagCase& test : kFlagCases)
    {
        AtomicSafetyHandle handle = AtomicSafetyHandle::Create();
        AtomicSafetyHandle flagged = handle;
        flagged.version |= test.flags;
        AtomicSafetyHandle::Release(handle);
        EXPECT_EQ(AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut(flagged), test.readPasses) << test.flags;
        EXPECT_EQ(AtomicSafetyHandle::CheckWriteAndThrowNoEarlyOut(flagged), test.writePasses) << test.flags;
    }
}

TEST_F(AtomicSafetyHandleTest, UndisposableHandleFailsTheDeallocateCheck)
{
    AtomicSafetyHandle handle = AtomicSafetyHandle::Create();
    AtomicSafetyHandle::PrepareUndisposable(handle);
    EXPECT_FALSE(AtomicSafetyHandle::CheckDeallocateAndThrow(handle));
    EXPECT_EQ(s_Raised.size(), 1u);
    AtomicSafetyHandle::Release(handle);
}

TEST_F(AtomicSafetyHandleTest, BumpingTheSecondaryVersionFailsSecondaryCopiesOnly)
{
    AtomicSafetyHandle primary = AtomicSafetyHandle::Create();
    AtomicSafetyHandle secondary = primary;
    AtomicSafetyHandle::UseSecondaryVersion(secondary);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(secondary.versionNode) % 8, 4u);
    EXPECT_TRUE(AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut(secondary));

    EXPECT_TRUE(AtomicSafetyHandle::CheckWriteAndBumpSecondaryVersion(primary));
    EXPECT_FALSE(AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut(secondary));
    EXPECT_FALSE(AtomicSafetyHandle::CheckWriteAndThrowNoEarlyOut(secondary));
    EXPECT_TRUE(AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut(primary));
    EXPECT_TRUE(AtomicSafetyHandle::CheckWriteAndThrowNoEarlyOut(primary));
    AtomicSafetyHandle::Release(primary);
}

TEST_F(AtomicSafetyHandleTest, The257thLiveHandleAllocatesANode)
{
    std::vector<AtomicSafetyHandle> handles;
    for (int i = 0; i < 256; ++i)
        handles.push_back(AtomicSafetyHandle::Create());
    EXPECT_EQ(GetAtomicSafetyNodesAllocated(), 256);
    EXPECT_EQ(GetAtomicSafetyPoolFreeCount(), 0);
    handles.push_back(AtomicSafetyHandle::Create());
    EXPECT_EQ(GetAtomicSafetyNodesAllocated(), 257);
    for (AtomicSafetyHandle& handle : handles)
        AtomicSafetyHandle::Release(handle);
    EXPECT_EQ(GetAtomicSafetyPoolFreeCount(), 257);

    // A reused node hands out the bumped counter, which stale copies fail.
    AtomicSafetyHandle stale = handles.back();
    AtomicSafetyHandle reused = AtomicSafetyHandle::Create();
    EXPECT_EQ(reused.versionNode, stale.versionNode);
    EXPECT_EQ(reused.version, stale.version + AtomicSafetyHandle::kVersionStep);
    EXPECT_FALSE(AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut(stale));
    EXPECT_TRUE(AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut(reused));
    AtomicSafetyHandle::Release(reused);
}
} // namespace
