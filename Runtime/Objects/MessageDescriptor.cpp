#include "Runtime/Objects/MessageDescriptor.h"

#include <cstring>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

namespace
{
// Filled by the runtime initialisers on the main thread.
MessageDescriptor* g_RegisteredMessages = nullptr;
int32_t g_RegisteredMessageCount = 0;

void RegisterMessage(void* userData)
{
    auto* descriptor = static_cast<MessageDescriptor*>(userData);
    // A later initialisation pass runs the entry again; one index is enough.
    if (descriptor->messageIndex >= 0)
        return;
    descriptor->messageIndex = g_RegisteredMessageCount++;
    descriptor->nextRegistered = g_RegisteredMessages;
    g_RegisteredMessages = descriptor;
}
} // namespace

uint64_t MessageDescriptor::Init(MessageDescriptor& descriptor, const char* name, int32_t options,
                                 const char* parameterTypeName, void* userData)
{
    descriptor.name = name;
    descriptor.parameterTypeName = parameterTypeName;
    descriptor.options = options;
    descriptor.messageIndex = -1;
    descriptor.userData = userData;
    return RegisterRuntimeInitializeAndCleanup::Register(&RegisterMessage, nullptr, 0, &descriptor);
}

const MessageDescriptor* FindMessageDescriptor(const char* name)
{
    for (const MessageDescriptor* descriptor = g_RegisteredMessages; descriptor != nullptr;
         descriptor = descriptor->nextRegistered)
    {
        if (std::strcmp(descriptor->name, name) == 0)
            return descriptor;
    }
    return nullptr;
}

int32_t GetRegisteredMessageCount()
{
    return g_RegisteredMessageCount;
}
