#pragma once
// Keeps every record the log sends to its listeners, with where it came from,
// so a test can check a record's mode, context and stack texts.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Logging/LogMessageCallbacks.h"
#include "Runtime/Logging/LogMessageRecord.h"

namespace orvix::test
{
struct LoggedRecord
{
    std::string message;
    std::string stackTrace;
    std::string logStackTrace;
    std::string file;
    int32_t line = 0;
    LogModeFlags mode = 0;
    int32_t instanceID = 0;
    int32_t identifier = 0;
};

class LogRecordCapture
{
public:
    LogRecordCapture() { GetLogMessageCallbacks().Register(&OnRecord, this); }
    ~LogRecordCapture() { GetLogMessageCallbacks().Unregister(&OnRecord, this); }
    LogRecordCapture(const LogRecordCapture&) = delete;
    LogRecordCapture& operator=(const LogRecordCapture&) = delete;

    std::vector<LoggedRecord> Records()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Records;
    }
    std::vector<std::string> Messages()
    {
        std::vector<std::string> texts;
        for (const LoggedRecord& record : Records())
            texts.push_back(record.message);
        return texts;
    }
    bool Has(const std::string& text)
    {
        for (const LoggedRecord& record : Records())
            if (record.message == text)
                return true;
        return false;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Records.clear();
    }

private:
    static std::string Text(const char* text) { return text != nullptr ? text : ""; }

    static void OnRecord(const void* self, const LogMessageRecord& record, LogMessageType, bool)
    {
        auto* capture = const_cast<LogRecordCapture*>(static_cast<const LogRecordCapture*>(self));
        LoggedRecord kept;
        kept.message = Text(record.message);
        kept.stackTrace = Text(record.stackTrace);
        kept.logStackTrace = Text(record.logStackTrace);
        kept.file = Text(record.file);
        kept.line = record.line;
        kept.mode = record.mode;
        kept.instanceID = record.instanceID;
        kept.identifier = record.identifier;
        std::lock_guard<std::mutex> lock(capture->m_Lock);
        capture->m_Records.push_back(std::move(kept));
    }

    std::mutex m_Lock;
    std::vector<LoggedRecord> m_Records;
};
} // namespace orvix::test
