#pragma once
// A named engine message that game objects deliver to their components and
// that scripts may receive. Descriptors are static objects of the sending
// subsystems; they gather in one list at start-up and are given indexes
// that depend only on the set of messages, not on their registration order.
#include <cstdint>

struct TypeRecord;
template<typename T> class dynamic_array;

enum MessageOptions : int32_t
{
    kMessageToScripts = 1,
    kMessageSkipWhenDisabled = 4,
    kMessageInInterestMask = 8,
};

struct MessageDescriptor
{
    const char* name = nullptr;
    // The managed type scripts see for an "int" parameter; usually null.
    const char* scriptParameterTypeName = nullptr;
    const TypeRecord* parameterType = nullptr;
    int32_t options = 0;
    // -1 until the message list is indexed.
    int32_t messageIndex = -1;

    // Fills the descriptor and registers (order 0) its append to the message
    // list; returns the registry entry's number.
    static uint64_t Init(MessageDescriptor& descriptor, const char* name, int32_t options,
                         const TypeRecord* parameterType, const char* scriptParameterTypeName);
};

using MessageList = dynamic_array<MessageDescriptor*>;

// Null outside the window between the list's creation and its clean-up.
MessageList* GetMessageList();
void CreateMessageList();
void DestroyMessageList();
int32_t GetInterestMessageCount();
const MessageDescriptor* GetMessageDescriptor(int32_t index);
const TypeRecord* GetMessageParameterType(int32_t index);
bool MessageHasParameterType(int32_t index, const TypeRecord* type);
// Null when no listed message has the name.
const MessageDescriptor* FindMessageDescriptor(const char* name);

// Logs conflicting definitions, sorts (interest-mask messages first, then by
// name, byte order) and numbers the list; returns the interest-message count.
int32_t IndexMessageList(MessageList& list);
// The global list, once every static initialiser has run.
void IndexGlobalMessageList();
