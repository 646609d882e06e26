#include "Runtime/Objects/MessageDescriptor.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
// Created and filled by the runtime initialisers on the main thread.
MessageList* g_MessageList = nullptr;
int32_t g_InterestMessageCount = 0;

void AppendToMessageList(void* userData)
{
    auto* descriptor = static_cast<MessageDescriptor*>(userData);
    if (g_MessageList == nullptr)
        CreateMessageList();
    for (const MessageDescriptor* listed : *g_MessageList)
    {
        if (listed == descriptor)
            return;
    }
    g_MessageList->push_back(descriptor);
}

void CreateMessageListEntry(void*)
{
    CreateMessageList();
}

void DestroyMessageListEntry(void*)
{
    DestroyMessageList();
}

// The list exists before any descriptor's append (order 0) runs.
const RegisterRuntimeInitializeAndCleanup s_MessageListRegistration(&CreateMessageListEntry, &DestroyMessageListEntry,
                                                                    -1, nullptr);

void LogMessageConflict(const char* prefix, const char* name, const char* suffix)
{
    EngineString message(prefix);
    message.append(name);
    message.append(suffix);
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

bool ComesFirst(const MessageDescriptor* a, const MessageDescriptor* b)
{
    const bool aInterest = (a->options & kMessageInInterestMask) != 0;
    const bool bInterest = (b->options & kMessageInInterestMask) != 0;
    if (aInterest != bInterest)
        return aInterest;
    return std::strcmp(a->name, b->name) < 0;
}

bool SameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}
} // namespace

uint64_t MessageDescriptor::Init(MessageDescriptor& descriptor, const char* name, int32_t options,
                                 const TypeRecord* parameterType, const char* scriptParameterTypeName)
{
    descriptor.name = name;
    descriptor.scriptParameterTypeName = scriptParameterTypeName;
    descriptor.parameterType = parameterType;
    descriptor.options = options;
    descriptor.messageIndex = -1;
    return RegisterRuntimeInitializeAndCleanup::Register(&AppendToMessageList, nullptr, 0, &descriptor);
}

MessageList* GetMessageList()
{
    return g_MessageList;
}

void CreateMessageList()
{
    if (g_MessageList != nullptr)
        return;
    g_MessageList = new (kMemPermanent, alignof(MessageList), __FILE__, __LINE__) MessageList(kMemDynamicArray);
}

void DestroyMessageList()
{
    DeleteLabelled(g_MessageList, kMemPermanent);
    g_MessageList = nullptr;
    g_InterestMessageCount = 0;
}

int32_t GetInterestMessageCount()
{
    return g_InterestMessageCount;
}

const MessageDescriptor* GetMessageDescriptor(int32_t index)
{
    if (g_MessageList == nullptr || index < 0 || static_cast<size_t>(index) >= g_MessageList->size())
        return nullptr;
    return (*g_MessageList)[static_cast<size_t>(index)];
}

const TypeRecord* GetMessageParameterType(int32_t index)
{
    const MessageDescriptor* descriptor = GetMessageDescriptor(index);
    return descriptor != nullptr ? descriptor->parameterType : nullptr;
}

bool MessageHasParameterType(int32_t index, const TypeRecord* type)
{
    const MessageDescriptor* descriptor = GetMessageDescriptor(index);
    return descriptor != nullptr && descriptor->parameterType == type;
}

const MessageDescriptor* FindMessageDescriptor(const char* name)
{
    if (g_MessageList == nullptr)
        return nullptr;
    for (const MessageDescriptor* descriptor : *g_MessageList)
    {
        if (std::strcmp(descriptor->name, name) == 0)
            return descriptor;
    }
    return nullptr;
}

int32_t IndexMessageList(MessageList& list)
{
    // By name, registration order kept among equal names: the first of each
    // run is the definition the later ones are checked against.
    dynamic_array<MessageDescriptor*> byName(kMemTempAlloc);
    byName.reserve(list.size());
    for (MessageDescriptor* descriptor : list)
        byName.push_back(descriptor);
    std::stable_sort(byName.begin(), byName.end(), [](const MessageDescriptor* a, const MessageDescriptor* b) {
        return std::strcmp(a->name, b->name) < 0;
    });
    const MessageDescriptor* first = nullptr;
    for (const MessageDescriptor* descriptor : byName)
    {
        if (first == nullptr || std::strcmp(first->name, descriptor->name) != 0)
        {
            first = descriptor;
            continue;
        }
        if (first->parameterType != descriptor->parameterType ||
            !SameText(first->scriptParameterTypeName, descriptor->scriptParameterTypeName))
            LogMessageConflict("There are conflicting definitions of the message: ", descriptor->name,
                               ". The parameter of one message has to be the same across all definitions of that "
                               "message.");
        if (first->options != descriptor->options)
            LogMessageConflict("There are conflicting options of the message: ", descriptor->name, "");
    }

    std::stable_sort(list.begin(), list.end(), &ComesFirst);
    int32_t interestCount = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        list[i]->messageIndex = static_cast<int32_t>(i);
        if ((list[i]->options & kMessageInInterestMask) != 0)
            ++interestCount;
    }
    return interestCount;
}

void IndexGlobalMessageList()
{
    if (g_MessageList == nullptr)
        CreateMessageList();
    g_InterestMessageCount = IndexMessageList(*g_MessageList);
}
