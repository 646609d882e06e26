#pragma once
// Catches what the engine logs, so a test can check a message's exact bytes
// or that a failure was reported at all.
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Logging/LogMessageRecord.h"
#include "Runtime/Logging/LogOutput.h"

namespace orvix::test
{
// While alive, everything the log writer would print (messages and
// LogPrintf) is kept here instead of reaching standard output or the log
// file. Captures nest: the previous output hook comes back on destruction.
class LogCapture
{
public:
    struct Write
    {
        int level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every write joined in order.
    std::string Text() const;
    std::vector<Write> Writes() const;
    bool Contains(const std::string& text) const;
    void Clear();

    // For death tests: the child's log goes to standard error, where the
    // death-test matcher reads.
    static void SendLogToStandardError();

private:
    static bool Capture(int32_t level, const char* format, va_list arguments);

    mutable std::mutex m_Mutex;
    std::vector<Write> m_Writes;
    LogOutputHook m_PreviousHook;
    LogCapture* m_Previous;
};

// While alive, standard output's descriptor writes into a file, so a test can
// check what reached standard output (and that nothing did).
class StandardOutputCapture
{
public:
    StandardOutputCapture();
    ~StandardOutputCapture();
    StandardOutputCapture(const StandardOutputCapture&) = delete;
    StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

    // What was written so far (standard output is flushed first).
    std::string Text() const;

private:
    std::string m_Path;
    int m_SavedDescriptor;
};

// While alive, records every message that reaches the log-message callbacks.
class LogMessageRecorder
{
public:
    struct Message
    {
        std::string text;
        LogModeFlags mode;
        LogMessageType type;
        bool isMainThread;
    };

    LogMessageRecorder();
    ~LogMessageRecorder();
    LogMessageRecorder(const LogMessageRecorder&) = delete;
    LogMessageRecorder& operator=(const LogMessageRecorder&) = delete;

    std::vector<Message> Messages() const;
    // Messages whose text contains the given text.
    size_t CountContaining(const std::string& text) const;

private:
    static void Record(const void* userData, const LogMessageRecord& record, LogMessageType type, bool isMainThread);

    mutable std::mutex m_Mutex;
    std::vector<Message> m_Messages;
};
} // namespace orvix::test
