#pragma once

#include "Runtime/Logging/LogMessage.h"

#include <string>
#include <vector>

// Collects every message that reaches the message entry point while it lives
// (one at a time per process).
class MessageCapture
{
public:
    struct Message
    {
        std::string text; // as passed to LogMessage
        std::string file;
        int line;
        LogModeFlags mode;
        int instanceID;
    };

    MessageCapture();
    ~MessageCapture();

    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<Message> Messages() const;
};
