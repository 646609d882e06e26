#include "MessageCapture.h"

#include <mutex>

namespace
{
std::mutex s_Lock;
std::vector<MessageCapture::Message> s_Messages;

void Collect(const char* text, int32_t, const char* file, int32_t line, LogModeFlags mode, int32_t instanceID, int32_t,
             int64_t)
{
    // The forwarded text carries a newline and the (here empty) stack trace.
    std::string message(text);
    if (!message.empty() && message.back() == '\n')
        message.pop_back();
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Messages.push_back({message, file, line, mode, instanceID});
}
} // namespace

MessageCapture::MessageCapture()
{
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        s_Messages.clear();
    }
    SetLogForwardHook(Collect);
}

MessageCapture::~MessageCapture()
{
    ClearLogForwardHook(Collect);
}

std::vector<MessageCapture::Message> MessageCapture::Messages() const
{
    std::lock_guard<std::mutex> lock(s_Lock);
    return s_Messages;
}
