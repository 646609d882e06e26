#include "Tests/Support/LogCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Tests/Support/TemporaryFolder.h"

#include "Runtime/Logging/LogMessageCallbacks.h"

namespace orvix::test
{
namespace
{
// The innermost live capture; the hook is process-wide.
LogCapture* g_ActiveCapture = nullptr;
std::mutex g_ActiveCaptureMutex;

std::string Format(const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

bool WriteToStandardError(int32_t, const char* format, va_list arguments)
{
    std::vfprintf(stderr, format, arguments);
    std::fflush(stderr);
    return false;
}
} // namespace

LogCapture::LogCapture()
{
    std::lock_guard<std::mutex> lock(g_ActiveCaptureMutex);
    m_Previous = g_ActiveCapture;
    m_PreviousHook = GetLogOutputHook();
    g_ActiveCapture = this;
    SetLogOutputHook(&LogCapture::Capture);
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(g_ActiveCaptureMutex);
    g_ActiveCapture = m_Previous;
    SetLogOutputHook(m_PreviousHook);
}

bool LogCapture::Capture(int32_t level, const char* format, va_list arguments)
{
    std::lock_guard<std::mutex> lock(g_ActiveCaptureMutex);
    LogCapture* capture = g_ActiveCapture;
    if (capture == nullptr)
        return true;
    std::string text = Format(format, arguments);
    std::lock_guard<std::mutex> captureLock(capture->m_Mutex);
    capture->m_Writes.push_back(Write{level, std::move(text)});
    return false;
}

std::string LogCapture::Text() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string text;
    for (const Write& write : m_Writes)
        text += write.text;
    return text;
}

std::vector<LogCapture::Write> LogCapture::Writes() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Writes;
}

bool LogCapture::Contains(const std::string& text) const
{
    return Text().find(text) != std::string::npos;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Writes.clear();
}

void LogCapture::SendLogToStandardError()
{
    SetLogOutputHook(&WriteToStandardError);
}

StandardOutputCapture::StandardOutputCapture()
{
    m_Path = std::filesystem::temp_directory_path().string() + "/orvix-stdout-XXXXXX";
    std::fflush(stdout);
    const int file = ::mkstemp(m_Path.data());
    m_SavedDescriptor = ::dup(STDOUT_FILENO);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
}

StandardOutputCapture::~StandardOutputCapture()
{
    std::fflush(stdout);
    ::dup2(m_SavedDescriptor, STDOUT_FILENO);
    ::close(m_SavedDescriptor);
    ::unlink(m_Path.c_str());
}

std::string StandardOutputCapture::Text() const
{
    std::fflush(stdout);
    return TemporaryFolder::ReadFile(m_Path);
}

LogMessageRecorder::LogMessageRecorder()
{
    GetLogMessageCallbacks().Register(&LogMessageRecorder::Record, this);
}

LogMessageRecorder::~LogMessageRecorder()
{
    GetLogMessageCallbacks().Unregister(&LogMessageRecorder::Record, this);
}

void LogMessageRecorder::Record(const void* userData, const LogMessageRecord& record, LogMessageType type,
                                bool isMainThread)
{
    auto* recorder = static_cast<LogMessageRecorder*>(const_cast<void*>(userData));
    std::lock_guard<std::mutex> lock(recorder->m_Mutex);
    recorder->m_Messages.push_back(Message{record.message, record.mode, type, isMainThread});
}

std::vector<LogMessageRecorder::Message> LogMessageRecorder::Messages() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Messages;
}

size_t LogMessageRecorder::CountContaining(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t count = 0;
    for (const Message& message : m_Messages)
        count += message.text.find(text) != std::string::npos ? 1 : 0;
    return count;
}
} // namespace orvix::test
