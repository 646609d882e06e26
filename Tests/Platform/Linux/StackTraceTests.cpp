#include "Platform/Linux/StackTrace.h"

#include <gtest/gtest.h>

#include <execinfo.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Logging/LogMessageRecord.h"
#include "Tests/Support/LogCapture.h"

namespace
{
std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

extern "C" __attribute__((noinline, visibility("default"))) void StackTraceTestHelperFrame(int32_t skip,
                                                                                          EngineString* out)
{
    *out = GetStackTrace(skip);
    asm volatile("" ::: "memory");
}

// Replaces the symbol and runtime calls for one test.
class StackTraceCallsScope
{
public:
    StackTraceCallsScope() : m_Saved(GetStackTraceCalls()) {}
    ~StackTraceCallsScope() { GetStackTraceCalls() = m_Saved; }

private:
    StackTraceCalls m_Saved;
};

// Symbol texts by frame address: the frames in these tests are small numbers.
std::vector<const char*> g_Symbols;
bool g_SymbolsFail = false;

char** FakeSymbols(void* const* frames, int count)
{
    if (g_SymbolsFail)
        return nullptr;
    // One block like the C library's: the pointers, then the texts.
    size_t size = sizeof(char*) * static_cast<size_t>(count);
    for (int i = 0; i < count; ++i)
    {
        const char* symbol = g_Symbols[reinterpret_cast<uintptr_t>(frames[i])];
        size += symbol != nullptr ? std::strlen(symbol) + 1 : 0;
    }
    char** block = static_cast<char**>(std::malloc(size));
    char* text = reinterpret_cast<char*>(block + count);
    for (int i = 0; i < count; ++i)
    {
        const char* symbol = g_Symbols[reinterpret_cast<uintptr_t>(frames[i])];
        block[i] = symbol != nullptr ? text : nullptr;
        if (symbol != nullptr)
        {
            std::strcpy(text, symbol);
            text += std::strlen(symbol) + 1;
        }
    }
    return block;
}

std::vector<void*> g_NamedAddresses;
const char* FakeManagedName(void* address)
{
    for (void* named : g_NamedAddresses)
        if (named == address)
            return "Game.Player:Update () + 0x1a";
    return nullptr;
}

std::vector<void*> Frames(size_t count)
{
    std::vector<void*> frames;
    for (size_t i = 0; i < count; ++i)
        frames.push_back(reinterpret_cast<void*>(i));
    return frames;
}
} // namespace

TEST(StackTrace, NamesTheCallingFunctionsAndEndsEveryLine)
{
    EngineString trace;
    StackTraceTestHelperFrame(0, &trace);
    const std::string text = S(trace);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(trace.GetMemoryLabel(), kMemString);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find("\n\n"), std::string::npos) << text;
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("GetStackTrace"), std::string::npos) << text;
    EXPECT_NE(lines[1].find("StackTraceTestHelperFrame"), std::string::npos) << text;

    EngineString skipped;
    StackTraceTestHelperFrame(1, &skipped);
    EXPECT_NE(Lines(S(skipped))[0].find("StackTraceTestHelperFrame"), std::string::npos) << S(skipped);
}

__attribute__((noinline)) static std::string TraceAtDepth(int depth)
{
    if (depth > 0)
    {
        std::string text = TraceAtDepth(depth - 1);
        asm volatile("" ::: "memory");
        return text;
    }
    return S(GetStackTrace(0));
}

TEST(StackTrace, StopsAt128Frames)
{
    EXPECT_EQ(Lines(TraceAtDepth(300)).size(), 128u);
}

TEST(StackTrace, LinesFromTheSymbolTexts)
{
    StackTraceCallsScope scope;
    GetStackTraceCalls().symbols = &FakeSymbols;
    const std::string label = "[Mono JITed code]                  ";
    struct Case
    {
        const char* name;
        std::vector<const char*> symbols;
        std::vector<size_t> namedFrames;
        bool runtimeLookup;
        int32_t skip;
        std::string text;
    };
    const Case cases[] = {
        {"plain lines", {"./game(main+0x10) [0x401000]", "/lib/libc.so.6(+0x2a1ca) [0x7f00]"}, {}, true, 0,
         "./game(main+0x10) [0x401000]\n/lib/libc.so.6(+0x2a1ca) [0x7f00]\n"},
        {"null entries give no line", {"a(x) [0x1]", nullptr, "b(y) [0x2]"}, {}, true, 0, "a(x) [0x1]\nb(y) [0x2]\n"},
        {"skip counts frames, null ones too", {nullptr, "a [0x1]", "b [0x2]"}, {}, true, 2, "b [0x2]\n"},
        {"skip beyond the frames", {"a [0x1]", "b [0x2]"}, {}, true, 5, ""},
        {"unknown frame named by the runtime", {"[0x7f12345678] ???", "a [0x1]"}, {0}, true, 0,
         "[0x7" + label + "Game.Player:Update () + 0x1a\na [0x1]\n"},
        {"three characters keep all three", {"???"}, {0}, true, 0, "???" + label + "Game.Player:Update () + 0x1a\n"},
        {"runtime has no name", {"[0x7f12345678] ???"}, {}, true, 0, "[0x7f12345678] ???\n"},
        {"no runtime lookup installed", {"[0x7f12345678] ???"}, {0}, false, 0, "[0x7f12345678] ???\n"},
        {"named lines without ??? are not asked", {"a(f) [0x1]"}, {0}, true, 0, "a(f) [0x1]\n"},
        {"two characters are never examined", {"??"}, {0}, true, 0, "??\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_Symbols = c.symbols;
        g_NamedAddresses.clear();
        for (size_t frame : c.namedFrames)
            g_NamedAddresses.push_back(reinterpret_cast<void*>(frame));
        GetStackTraceCalls().managedCodeName = c.runtimeLookup ? &FakeManagedName : nullptr;
        const std::vector<void*> frames = Frames(c.symbols.size());
        EngineString text("before\n", 7, kMemString);
        AppendStackTraceLines(frames.data(), static_cast<int32_t>(frames.size()), c.skip, text);
        EXPECT_EQ(S(text), "before\n" + c.text);
    }
    g_SymbolsFail = true;
    const std::vector<void*> frames = Frames(1);
    EngineString text("before", 6, kMemString);
    AppendStackTraceLines(frames.data(), 1, 0, text);
    g_SymbolsFail = false;
    EXPECT_EQ(S(text), "before");
}

extern "C" __attribute__((noinline, visibility("default"))) void StackTraceTestLogFrame()
{
    LogMessage("traced message", 0, "", __LINE__, kLogModeLog, 0, 0, 0);
    asm volatile("" ::: "memory");
}

TEST(StackTrace, TheLogCarriesTheTraceOfTheLoggingFunction)
{
    orvix::test::LogCapture log;
    const int32_t savedType = GetStackTraceLogType(3);
    SetStackTraceLogType(3, kStackTraceLogFull);
    InstallNativeStackTraceForLog();
    StackTraceTestLogFrame();
    SetLogNativeStackTraceHook(nullptr);
    SetStackTraceLogType(3, savedType);
    const std::string text = log.Text();
    EXPECT_NE(text.find("traced message"), std::string::npos) << text;
    EXPECT_NE(text.find("StackTraceTestLogFrame"), std::string::npos) << text;
    // Made by the lines of this layer: the C library's form, not the log's own walker's "#00 0x...".
    EXPECT_EQ(text.find("#00 0x"), std::string::npos) << text;
}

namespace
{
// Reports while the trace is made, as a failing allocation of its text would.
char** SymbolsThatLog(void* const* frames, int count)
{
    LogMessage("reported while tracing", 0, "", __LINE__, kLogModeLog, 0, 0, 0);
    return backtrace_symbols(frames, count);
}
} // namespace

TEST(StackTrace, AMessageLoggedWhileTracingGetsNoTraceOfItsOwn)
{
    StackTraceCallsScope scope;
    GetStackTraceCalls().symbols = &SymbolsThatLog;
    orvix::test::LogCapture log;
    const int32_t savedType = GetStackTraceLogType(3);
    SetStackTraceLogType(3, kStackTraceLogFull);
    InstallNativeStackTraceForLog();
    StackTraceTestLogFrame();
    SetLogNativeStackTraceHook(nullptr);
    SetStackTraceLogType(3, savedType);
    const std::string text = log.Text();
    EXPECT_NE(text.find("reported while tracing"), std::string::npos) << text;
    EXPECT_NE(text.find("traced message"), std::string::npos) << text;
    EXPECT_NE(text.find("StackTraceTestLogFrame"), std::string::npos) << text;
}
