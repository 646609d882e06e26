#pragma once

// Records the messages that reach the message entry point while it lives, in
// fixed storage: it must work while the allocators under test refuse memory.

#include "Runtime/Logging/LogMessage.h"

#include <cstdint>
#include <cstring>
#include <string>

class LogCapture
{
public:
    struct Entry
    {
        char text[8192];
        LogModeFlags mode;
        int32_t line;
    };

    static constexpr int kMaxEntries = 8;

    LogCapture()
    {
        s_Count = 0;
        SetLogForwardHook(Record);
    }
    ~LogCapture() { ClearLogForwardHook(Record); }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int Count() const { return s_Count; }
    const Entry& At(int index) const { return s_Entries[index]; }
    // The message text without the newline that the empty stack trace adds.
    std::string Message(int index) const
    {
        std::string text = s_Entries[index].text;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

private:
    static void Record(const char* text, int32_t, const char*, int32_t line, LogModeFlags mode, int32_t, int32_t,
                       int64_t)
    {
        if (s_Count >= kMaxEntries)
            return;
        Entry& entry = s_Entries[s_Count++];
        std::strncpy(entry.text, text, sizeof(entry.text) - 1);
        entry.text[sizeof(entry.text) - 1] = '\0';
        entry.mode = mode;
        entry.line = line;
    }

    static inline Entry s_Entries[kMaxEntries];
    static inline int s_Count = 0;
};
