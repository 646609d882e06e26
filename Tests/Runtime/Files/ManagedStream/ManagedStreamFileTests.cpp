#include "Runtime/Files/ManagedStream/ManagedStreamFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/ManagedStream/ManagedStreamCalls.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Tests/Support/FakeManagedCalls.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Runtime/Files/ManagedStream/FakeManagedStream.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using orvix::test::FakeManagedHandles;
using orvix::test::FakeManagedStreamCalls;
using orvix::test::FakeStreamObject;
using orvix::test::LogCapture;

std::vector<uint8_t> PatternBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class ManagedStreamFileTest : public ::testing::Test
{
protected:
    explicit ManagedStreamFileTest() : m_Calls(PatternBytes(100000)) {}

    ManagedStreamFile& MakeFile(int32_t bufferSize = 0)
    {
        ManagedHandle handle;
        NewStrongManagedHandle(handle, FakeStreamObject());
        m_File = std::make_unique<ManagedStreamFile>(FakeStreamObject(), handle, nullptr, bufferSize, m_Calls);
        return *m_File;
    }

    FakeManagedHandles m_Handles;
    FakeManagedStreamCalls m_Calls;
    std::unique_ptr<ManagedStreamFile> m_File;
};

TEST_F(ManagedStreamFileTest, ForwardReadingCostsOneReadPerBufferAndOneSeekForTheFirstWindow)
{
    ManagedStreamFile& file = MakeFile();
    EXPECT_EQ(file.GetBufferSize(), 32768);
    std::vector<uint8_t> read(100000);
    for (size_t at = 0; at < read.size(); at += 1000)
    {
        uint64_t got = 0;
        ASSERT_TRUE(file.Read(1000, read.data() + at, &got)) << at;
        ASSERT_EQ(got, 1000u);
    }
    EXPECT_EQ(read, m_Calls.data);
    EXPECT_EQ(m_Calls.reads, 4);
    EXPECT_EQ(m_Calls.seekTargets, std::vector<int64_t>{0}) << "only the first read, which has no window, seeks";
    EXPECT_EQ(m_Calls.readCounts, (std::vector<int32_t>{32768, 32768, 32768, 32768}));
    EXPECT_EQ(file.Position(), 100000u);

    m_Calls.reads = 0;
    m_Calls.seekTargets.clear();
    uint8_t ten[10];
    uint64_t got = 0;
    ASSERT_TRUE(file.ReadAt(70000, 10, ten, &got));
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(0, std::memcmp(ten, m_Calls.data.data() + 70000, 10));
    EXPECT_EQ(m_Calls.reads, 1);
    EXPECT_EQ(m_Calls.seekTargets, std::vector<int64_t>{70000});
    EXPECT_EQ(file.Position(), 70010u);
    EXPECT_EQ(m_Calls.attachDepth, 0) << "every attachment is undone";
}

TEST_F(ManagedStreamFileTest, ShortReadsAreAskedAgainForTheRest)
{
    ManagedStreamFile& file = MakeFile(4096);
    m_Calls.maxPerRead = 1000;
    std::vector<uint8_t> read(2500);
    uint64_t got = 0;
    ASSERT_TRUE(file.ReadAt(10, read.size(), read.data(), &got));
    EXPECT_EQ(got, 2500u);
    EXPECT_EQ(0, std::memcmp(read.data(), m_Calls.data.data() + 10, read.size()));
    EXPECT_EQ(m_Calls.reads, 3);
    EXPECT_EQ(m_Calls.seeks, 1);
}

TEST_F(ManagedStreamFileTest, ReadsOverTheEndAnswerWhatCameAndThenNothing)
{
    ManagedStreamFile& file = MakeFile();
    std::vector<uint8_t> read(1000);
    uint64_t got = 0;
    ASSERT_TRUE(file.ReadAt(99500, 1000, read.data(), &got));
    EXPECT_EQ(got, 500u);
    EXPECT_FALSE(file.ReadAt(100000, 10, read.data(), &got));
    EXPECT_EQ(got, 0u);
}

struct BadCountCase
{
    const char* what;
    int32_t reported;
    const char* message;
};

TEST_F(ManagedStreamFileTest, CountsOutsideTheRequestGiveNoData)
{
    const BadCountCase cases[] = {
        {"more than asked", 40000,
         "ManagedStreamFile: stream Read returned more bytes read 40000 than requested 32768"},
        {"negative", -5, nullptr},
        {"most negative", INT32_MIN, nullptr},
        {"end of stream", 0, nullptr},
    };
    for (const BadCountCase& c : cases)
    {
        LogCapture log;
        ManagedStreamFile& file = MakeFile();
        const int32_t reported = c.reported;
        m_Calls.position = 0;
        m_Calls.reportedCount = [reported](int32_t, int32_t) { return reported; };
        std::vector<uint8_t> read(100, 0xEE);
        uint64_t got = 1234;
        EXPECT_FALSE(file.ReadAt(0, read.size(), read.data(), &got)) << c.what;
        EXPECT_EQ(got, 0u) << c.what;
        EXPECT_EQ(read, std::vector<uint8_t>(100, 0xEE)) << c.what << ": nothing is copied";
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        }
        // The next read starts over cleanly once the stream behaves.
        m_Calls.reportedCount = nullptr;
        m_Calls.position = 0;
        ASSERT_TRUE(file.ReadAt(0, read.size(), read.data(), &got)) << c.what;
        EXPECT_EQ(0, std::memcmp(read.data(), m_Calls.data.data(), read.size())) << c.what;
    }
}

TEST_F(ManagedStreamFileTest, SizeZeroAnswersTrueEvenWithoutAHandle)
{
    ManagedStreamFile file(FakeStreamObject(), ManagedHandle{}, nullptr, 0, m_Calls);
    EXPECT_FALSE(file.IsOpen());
    uint64_t got = 5;
    EXPECT_TRUE(file.ReadAt(0, 0, nullptr, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(m_Calls.reads + m_Calls.seeks, 0);
}

struct MissingCase
{
    const char* what;
    bool handle;
    bool read;
    bool seek;
    const char* message;
};

TEST_F(ManagedStreamFileTest, MissingMethodsOrHandleAreReportedAndReadNothing)
{
    const MissingCase cases[] = {
        {"no handle", false, true, true, "ManagedStreamFile: Stream Seek method is not valid"},
        {"no seek method", true, true, false, "ManagedStreamFile: Stream Seek method is not valid"},
        {"no read method", true, false, true, "ManagedStreamFile: Stream Read method is not valid"},
    };
    for (const MissingCase& c : cases)
    {
        LogCapture log;
        m_Calls.hasRead = c.read;
        m_Calls.hasSeek = c.seek;
        ManagedHandle handle;
        if (c.handle)
            NewStrongManagedHandle(handle, FakeStreamObject());
        ManagedStreamFile file(FakeStreamObject(), handle, nullptr, 0, m_Calls);
        uint8_t byte;
        uint64_t got = 9;
        EXPECT_FALSE(file.ReadAt(0, 1, &byte, &got)) << c.what;
        EXPECT_EQ(got, 0u);
        EXPECT_TRUE(log.Contains(c.message)) << c.what << ": " << log.Text();
    }
}

TEST_F(ManagedStreamFileTest, ThrowingCallsFailTheirStepOnly)
{
    ManagedStreamFile& file = MakeFile(1000);
    std::vector<uint8_t> read(1500);
    uint64_t got = 0;
    ASSERT_TRUE(file.ReadAt(0, 500, read.data(), &got));
    // The window holds 100 of these bytes; the read for the rest throws and
    // what was copied so far is the answer.
    m_Calls.throwOnRead = true;
    ASSERT_TRUE(file.ReadAt(900, 1500, read.data(), &got));
    EXPECT_EQ(got, 100u);
    EXPECT_EQ(0, std::memcmp(read.data(), m_Calls.data.data() + 900, 100));
    m_Calls.throwOnRead = false;
    m_Calls.throwOnSeek = true;
    EXPECT_FALSE(file.ReadAt(5000, 10, read.data(), &got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(m_Calls.reads, 2) << "a failed seek reads nothing";
    m_Calls.throwOnLength = true;
    EXPECT_EQ(file.Size(), 0u);
}

TEST_F(ManagedStreamFileTest, ReadBufferFailureIsReportedAndRetried)
{
    LogCapture log;
    ManagedStreamFile& file = MakeFile(5000);
    m_Calls.failArrays = true;
    uint8_t byte;
    uint64_t got = 0;
    EXPECT_FALSE(file.ReadAt(0, 1, &byte, &got));
    EXPECT_TRUE(log.Contains("ManagedStreamFile: failed to allocate managed read buffer 4KB 5000B")) << log.Text();
    m_Calls.failArrays = false;
    EXPECT_TRUE(file.ReadAt(0, 1, &byte, &got));
    EXPECT_EQ(m_Calls.arraysMade, 2);
    EXPECT_TRUE(file.ReadAt(1, 1, &byte, &got));
    EXPECT_EQ(m_Calls.arraysMade, 2) << "the buffer is made once and kept";
}

TEST_F(ManagedStreamFileTest, SizeIsAskedUntilItIsKnown)
{
    ManagedStreamFile& file = MakeFile();
    m_Calls.reportedLength = 0;
    EXPECT_EQ(file.Size(), 0u);
    m_Calls.reportedLength = -1;
    EXPECT_EQ(file.Size(), 0u) << "an unset length is no length";
    m_Calls.reportedLength = 777;
    EXPECT_EQ(file.Size(), 777u);
    m_Calls.reportedLength = 5;
    EXPECT_EQ(file.Size(), 777u);
    EXPECT_EQ(m_Calls.lengths, 3);
}

struct SeekCase
{
    int64_t start;
    int64_t offset;
    int32_t origin;
    uint64_t expected;
};

TEST_F(ManagedStreamFileTest, SeekMovesThePositionWithoutManagedSeeks)
{
    const SeekCase cases[] = {
        {0, 50, 1, 50},     {100, 50, 2, 150}, {100, -500, 2, 0}, {0, 0, 3, 100000},
        {0, -10, 3, 99990}, {0, -10, 1, 0},    {42, 7, 9, 42},
    };
    ManagedStreamFile& file = MakeFile();
    for (const SeekCase& c : cases)
    {
        ASSERT_TRUE(file.Seek(c.start, kFileOriginBegin));
        EXPECT_TRUE(file.Seek(c.offset, static_cast<FileOrigin>(c.origin)));
        EXPECT_EQ(file.Position(), c.expected) << c.offset << " origin " << c.origin;
    }
    EXPECT_EQ(m_Calls.seeks, 0);
}

TEST_F(ManagedStreamFileTest, WritesAreRefusedAndCloseFreesBothHandles)
{
    ManagedStreamFile& file = MakeFile();
    uint8_t byte = 1;
    uint64_t written = 3;
    EXPECT_FALSE(file.Write(1, &byte, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(file.WriteAt(0, 1, &byte, &written));
    EXPECT_FALSE(file.SetLength(0));
    EXPECT_FALSE(file.IsRandomAccess());
    uint64_t got = 0;
    ASSERT_TRUE(file.ReadAt(0, 1, &byte, &got));
    EXPECT_EQ(m_Handles.LiveCount(), 2u);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(m_Handles.LiveCount(), 0u);
    m_File.reset();
    EXPECT_EQ(m_Handles.doubleFrees, 0);
}

TEST_F(ManagedStreamFileTest, EntryReadsThroughOpenFileAccessAndClosingFreesTheHandle)
{
    FileSystemEntry entry;
    ManagedHandle handle;
    NewStrongManagedHandle(handle, FakeStreamObject());
    ASSERT_TRUE(MakeManagedStreamFileEntry(entry, kMemFile, FakeStreamObject(), nullptr, 0, handle, &m_Calls));
    {
        OpenFileAccess access;
        ASSERT_TRUE(access.Open(entry, kFileRead, 0));
        EXPECT_EQ(access.Size(), 100000u);
        std::vector<uint8_t> read(300);
        uint64_t got = 0;
        ASSERT_TRUE(access.Read(300, read.data(), &got));
        EXPECT_EQ(0, std::memcmp(read.data(), m_Calls.data.data(), 300));
        EXPECT_TRUE(access.Close());
    }
    EXPECT_EQ(m_Handles.LiveCount(), 0u);
    EXPECT_EQ(m_Handles.doubleFrees, 0);
}

// The scripting runtime as the core module's calls see it: which helper
// methods exist, the calls that reached it, and a stream of 1000 bytes.
struct FakeCoreModule
{
    static FakeCoreModule*& Current()
    {
        static FakeCoreModule* current = nullptr;
        return current;
    }
    static bool HasMethod(const char* assembly, const char* ns, const char* klass, const char* method)
    {
        const std::string where = std::string(assembly) + "/" + ns + "." + klass;
        return where == "OrvixEngine.CoreModule.dll/OrvixEngine.ManagedStreamHelpers" &&
               Current()->present.count(method) != 0;
    }
    orvix::test::FakeManagedCalls::Answer Invoke(const orvix::test::FakeManagedInvocation& call)
    {
        const std::string& method = call.method;
        invoked.push_back(method);
        if (method == "ManagedStreamRead")
        {
            auto* array = static_cast<ManagedArrayRef>(call.Reference(0));
            const int32_t count = call.Int(2);
            const int32_t take = std::min<int32_t>(count, 1000 - static_cast<int32_t>(position));
            for (int32_t i = 0; i < take; ++i)
                static_cast<uint8_t*>(ManagedArrayElementAddress(array, 0, 1))[i] =
                    static_cast<uint8_t>(position + static_cast<uint64_t>(i));
            position += static_cast<uint64_t>(take);
            *static_cast<int32_t*>(call.Reference(4)) = take;
        }
        else if (method == "ManagedStreamSeek")
        {
            position = static_cast<uint64_t>(call.Int64(0));
            *static_cast<int64_t*>(call.Reference(3)) = call.Int64(0);
        }
        else if (method == "ManagedStreamLength")
        {
            *static_cast<int64_t*>(call.Reference(1)) = 1000;
        }
        return {};
    }
    static ManagedArrayRef NewArray(ScriptingClass*, int elementSize, int length)
    {
        std::vector<uint8_t>& storage = Current()->arrays.emplace_back(sizeof(ScriptingArray) + size_t(elementSize * length));
        auto* array = reinterpret_cast<ManagedArrayRef>(storage.data());
        array->maxLength = static_cast<uintptr_t>(length);
        return array;
    }

    FakeCoreModule()
    {
        Current() = this;
        runtime.hasStatic = &HasMethod;
        runtime.onInvoke = [this](const orvix::test::FakeManagedInvocation& call) { return Invoke(call); };
        SetManagedArrayCreator(&NewArray);
    }
    ~FakeCoreModule()
    {
        SetManagedArrayCreator(nullptr);
        Current() = nullptr;
    }

    orvix::test::FakeManagedCalls runtime;
    std::set<std::string> present{"ManagedStreamRead", "ManagedStreamSeek", "ManagedStreamLength"};
    std::vector<std::string> invoked;
    std::vector<std::vector<uint8_t>> arrays;
    uint64_t position = 0;
};

TEST(ManagedStreamCoreModuleCalls, EachMethodIsLookedUpAndAMissingOneIsReportedWithoutACall)
{
    struct Case
    {
        const char* missing; // nullptr: all present
        std::vector<std::string> invoked;
        const char* message;
        uint64_t bytesRead;
        uint64_t size;
    };
    const Case cases[] = {
        {nullptr, {"ManagedStreamSeek", "ManagedStreamRead", "ManagedStreamLength"}, nullptr, 10, 1000},
        {"ManagedStreamRead", {"ManagedStreamSeek", "ManagedStreamLength"},
         "ManagedStreamFile: Stream Read method is not valid", 0, 1000},
        {"ManagedStreamSeek", {"ManagedStreamLength"}, "ManagedStreamFile: Stream Seek method is not valid", 0, 1000},
        {"ManagedStreamLength", {"ManagedStreamSeek", "ManagedStreamRead"},
         "ManagedStreamFile: Stream Size method is not valid", 10, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.missing != nullptr ? c.missing : "none missing");
        FakeManagedHandles handles;
        FakeCoreModule module;
        if (c.missing != nullptr)
            module.present.erase(c.missing);
        LogCapture log;
        ManagedHandle handle;
        NewStrongManagedHandle(handle, FakeStreamObject());
        ManagedStreamFile file(FakeStreamObject(), handle, nullptr, 0, GetDefaultManagedStreamCalls());
        std::vector<uint8_t> out(10, 0xEE);
        uint64_t got = 99;
        EXPECT_EQ(file.ReadAt(0, out.size(), out.data(), &got), c.bytesRead != 0);
        EXPECT_EQ(got, c.bytesRead);
        if (c.bytesRead != 0)
        {
            EXPECT_EQ(out, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        }
        EXPECT_EQ(file.Size(), c.size);
        EXPECT_EQ(module.invoked, c.invoked);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        }
        else
        {
            EXPECT_TRUE(log.Text().empty()) << log.Text();
        }
        file.Close();
    }
}
} // namespace
