#pragma once
// A named engine message that components receive and forward to scripts.
// Descriptors are static objects; each is given its message index when the
// runtime initialisers run.

#include <cstdint>

struct MessageDescriptor
{
    const char* name = nullptr;
    // Named until the type records exist; the parameter's type record then
    // takes its place.
    const char* parameterTypeName = nullptr;
    int32_t options = 0;
    // -1 until registered.
    int32_t messageIndex = -1;
    void* userData = nullptr;
    // Registered descriptors, newest first; no allocation, no fixed limit.
    MessageDescriptor* nextRegistered = nullptr;

    // Fills the descriptor and registers its registration with the runtime
    // initialise-and-cleanup registry (order 0); returns the entry's number.
    static uint64_t Init(MessageDescriptor& descriptor, const char* name, int32_t options,
                         const char* parameterTypeName, void* userData);
};

// Null when no registered message has the name.
const MessageDescriptor* FindMessageDescriptor(const char* name);
int32_t GetRegisteredMessageCount();
