#pragma once
// Collects the messages and console lines printed while it lives, for tests
// that check what the engine reported.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Logging/LogOutput.h"

namespace orvix::test
{
struct CapturedMessage
{
    std::string text;
    std::string file;
    int32_t line;
    LogModeFlags mode;
    int32_t instanceID;
};

class EngineMessageCapture
{
public:
    EngineMessageCapture()
    {
        Current() = this;
        SetLogForwardHook(&OnMessage);
        m_PreviousOutputHook = GetLogOutputHook();
        SetLogOutputHook(&OnOutput);
    }
    ~EngineMessageCapture()
    {
        ClearLogForwardHook(&OnMessage);
        SetLogOutputHook(m_PreviousOutputHook);
        Current() = nullptr;
    }
    EngineMessageCapture(const EngineMessageCapture&) = delete;
    EngineMessageCapture& operator=(const EngineMessageCapture&) = delete;

    const std::vector<CapturedMessage>& Messages() const { return m_Messages; }
    const std::vector<std::string>& ConsoleLines() const { return m_Console; }

    // Messages whose text begins with the given text.
    int CountStartingWith(const std::string& prefix) const
    {
        int count = 0;
        for (const CapturedMessage& message : m_Messages)
            count += message.text.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return count;
    }
    int CountConsoleLines(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : m_Console)
            count += line == text ? 1 : 0;
        return count;
    }

    // Forgets what was captured so far.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Messages.clear();
        m_Console.clear();
    }

private:
    static EngineMessageCapture*& Current()
    {
        static EngineMessageCapture* current = nullptr;
        return current;
    }

    static void OnMessage(const char* text, int32_t, const char* file, int32_t line, LogModeFlags mode,
                          int32_t instanceID, int32_t, int64_t)
    {
        if (Current() == nullptr)
            return;
        // Messages may come from several threads at once.
        std::lock_guard<std::mutex> lock(Current()->m_Lock);
        Current()->m_Messages.push_back({text, file != nullptr ? file : "", line, mode, instanceID});
    }

    // Console output of level 5 (LogPrintf) is captured and swallowed.
    static bool OnOutput(int32_t level, const char* format, va_list arguments)
    {
        if (Current() == nullptr || level != 5)
            return true;
        char buffer[4096];
        std::vsnprintf(buffer, sizeof(buffer), format, arguments);
        // The loading thread prints too.
        std::lock_guard<std::mutex> lock(Current()->m_Lock);
        Current()->m_Console.emplace_back(buffer);
        return false;
    }

    std::mutex m_Lock;
    std::vector<CapturedMessage> m_Messages;
    std::vector<std::string> m_Console;
    LogOutputHook m_PreviousOutputHook = nullptr;
};
} // namespace orvix::test
