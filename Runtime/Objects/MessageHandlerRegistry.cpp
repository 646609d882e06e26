#include "Runtime/Objects/MessageHandlerRegistry.h"

#include <cstring>
#include <new>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// Main thread only.
MessageHandlerRegistry* g_MessageHandlerRegistry = nullptr;

// Grows a table's two vectors to length entries, the new ones null.
bool ResizeTableVectors(MessageHandlerTable& table, uint32_t length)
{
    if (length <= table.length)
        return true;
    auto* handlers =
        static_cast<MessageHandler*>(ReallocateMemory(table.handlers, sizeof(MessageHandler) * length,
                                                      alignof(MessageHandler), kMemPermanent, 0, __FILE__, __LINE__));
    if (handlers == nullptr)
        return false;
    table.handlers = handlers;
    auto* parameterTypes = static_cast<const TypeRecord**>(
        ReallocateMemory(table.parameterTypes, sizeof(const TypeRecord*) * length, alignof(const TypeRecord*),
                         kMemPermanent, 0, __FILE__, __LINE__));
    if (parameterTypes == nullptr)
        return false;
    table.parameterTypes = parameterTypes;
    for (uint32_t i = table.length; i < length; ++i)
    {
        table.handlers[i] = nullptr;
        table.parameterTypes[i] = nullptr;
    }
    table.length = length;
    return true;
}

void ReleaseTable(MessageHandlerTable& table)
{
    FreeMemory(table.handlers, kMemPermanent);
    FreeMemory(table.parameterTypes, kMemPermanent);
    table = MessageHandlerTable{};
}

const char* TypeNameOrNull(const TypeRecord* type)
{
    return type != nullptr ? type->className : "null";
}
} // namespace

bool MessageHandlerTable::HasHandler(const MessageDescriptor& message) const
{
    const uint32_t index = static_cast<uint32_t>(message.messageIndex);
    if (index < length && handlers[index] != nullptr)
        return true;
    return defaultHandler != nullptr && (message.options & kMessageToScripts) != 0;
}

bool MessageHandlerTable::WillHandle(Object* receiver, const MessageDescriptor& message) const
{
    const uint32_t index = static_cast<uint32_t>(message.messageIndex);
    if (index < length && handlers[index] != nullptr)
        return true;
    if (defaultHandler == nullptr || (message.options & kMessageToScripts) == 0)
        return false;
    MessageData none;
    return defaultPredicate != nullptr && defaultPredicate(receiver, message.messageIndex, none);
}

const TypeRecord* MessageHandlerTable::GetParameterType(int32_t messageIndex) const
{
    return static_cast<uint32_t>(messageIndex) < length ? parameterTypes[messageIndex] : nullptr;
}

void MessageHandlerTable::SetDefaultHandler(MessageHandler handler, MessageHandlerPredicate predicate)
{
    defaultHandler = handler;
    defaultPredicate = predicate;
}

MessageHandlerRegistry::MessageHandlerRegistry() : m_Bits(kMemPermanent), m_Tables(kMemPermanent) {}

MessageHandlerRegistry::~MessageHandlerRegistry()
{
    Clear();
}

void MessageHandlerRegistry::Initialize(const TypeRecord* rootType)
{
    m_RootType = rootType;
    IndexGlobalMessageList();
}

MessageHandlerTable& MessageHandlerRegistry::TableOf(const TypeRecord* type)
{
    return m_Tables[type->typeIndex];
}

bool MessageHandlerRegistry::EnsureTables(const TypeRecord* type)
{
    if (type == nullptr || type->typeIndex == kNoTypeIndex)
        return false;
    uint32_t highest = type->typeIndex;
    if (m_RootType != nullptr && m_RootType->typeIndex != kNoTypeIndex &&
        m_RootType->typeIndex + m_RootType->descendantCount - 1 > highest)
        highest = m_RootType->typeIndex + m_RootType->descendantCount - 1;
    const size_t wanted = static_cast<size_t>(highest) + 1;
    const size_t old = m_Tables.size();
    for (size_t i = wanted; i < old; ++i)
        ReleaseTable(m_Tables[i]);
    if (!m_Tables.resize_uninitialized(wanted, true))
        return false;
    for (size_t i = old; i < wanted; ++i)
        m_Tables[i] = MessageHandlerTable{};
    return true;
}

void MessageHandlerRegistry::RegisterHandler(const TypeRecord* type, const MessageDescriptor& message,
                                             MessageHandler handler, const TypeRecord* parameterType)
{
    if (message.messageIndex < 0 || !EnsureTables(type))
        return;
    MessageHandlerTable& table = TableOf(type);
    const uint32_t index = static_cast<uint32_t>(message.messageIndex);
    if (!ResizeTableVectors(table, index + 1))
        return;
    table.handlers[index] = handler;
    table.parameterTypes[index] = parameterType;
}

void MessageHandlerRegistry::RegisterDefaultHandler(const TypeRecord* type, MessageHandler handler,
                                                    MessageHandlerPredicate predicate)
{
    if (!EnsureTables(type))
        return;
    TableOf(type).SetDefaultHandler(handler, predicate);
}

void MessageHandlerRegistry::ResolveHandlers()
{
    // Flatten inheritance, so that a send never walks the bases.
    for (uint32_t i = 0; i < m_Tables.size(); ++i)
    {
        const TypeRecord* type = GetTypeByRuntimeIndex(i);
        if (type == nullptr)
            continue;
        for (const TypeRecord* ancestor = type->base; ancestor != nullptr; ancestor = ancestor->base)
        {
            if (ancestor->typeIndex >= m_Tables.size())
                continue;
            MessageHandlerTable& table = m_Tables[i];
            const MessageHandlerTable& inherited = m_Tables[ancestor->typeIndex];
            if (!ResizeTableVectors(table, inherited.length))
                continue;
            for (uint32_t j = 0; j < inherited.length; ++j)
            {
                if (table.handlers[j] == nullptr && inherited.handlers[j] != nullptr)
                {
                    table.handlers[j] = inherited.handlers[j];
                    table.parameterTypes[j] = inherited.parameterTypes[j];
                }
            }
            if (table.defaultHandler == nullptr)
                table.SetDefaultHandler(inherited.defaultHandler, inherited.defaultPredicate);
        }
    }

    const MessageList* messages = GetMessageList();
    m_MessageCount = messages != nullptr ? static_cast<uint32_t>(messages->size()) : 0;
    m_TypeCount = static_cast<uint32_t>(m_Tables.size());
    const size_t bitCount = static_cast<size_t>(m_TypeCount) * m_MessageCount;
    if (bitCount == 0)
        m_Bits.FreeStorage();
    else
        m_Bits.ResizeInitialized((bitCount + 31) / 32, true);

    for (uint32_t i = 0; i < m_TypeCount; ++i)
    {
        const MessageHandlerTable& table = m_Tables[i];
        for (uint32_t j = 0; j < m_MessageCount; ++j)
        {
            const MessageDescriptor& message = *(*messages)[j];
            const bool own = j < table.length && table.handlers[j] != nullptr;
            const bool candidate =
                own || (table.defaultHandler != nullptr && (message.options & kMessageToScripts) != 0);
            bool handles = candidate;
            if (candidate && j < table.length)
            {
                const TypeRecord* expected = table.parameterTypes[j];
                if (expected != nullptr && expected != message.parameterType)
                {
                    EngineString text = PrintfToString(
                        "The message: %s in the class with type index: %d uses a parameter type that is different "
                        "from the message's parameter type: %s != %s.",
                        message.name, static_cast<int>(i), TypeNameOrNull(expected),
                        TypeNameOrNull(message.parameterType));
                    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
                    handles = false;
                }
            }
            const size_t bit = i + static_cast<size_t>(j) * m_TypeCount;
            if (handles)
                m_Bits[bit / 32] |= 1u << (bit % 32);
            else
                m_Bits[bit / 32] &= ~(1u << (bit % 32));
        }
    }
}

void MessageHandlerRegistry::Invoke(const MessageHandlerTable& table, Object* receiver, int32_t messageIndex,
                                    MessageData& data)
{
    const uint32_t index = static_cast<uint32_t>(messageIndex);
    if (index < table.length && table.handlers[index] != nullptr)
        table.handlers[index](receiver, messageIndex, data);
    else if (table.defaultHandler != nullptr)
        table.defaultHandler(receiver, messageIndex, data);
}

bool MessageHandlerRegistry::WillHandle(Object* receiver, uint32_t typeIndex, const MessageDescriptor& message) const
{
    const MessageHandlerTable* table = GetTable(typeIndex);
    return table != nullptr && table->WillHandle(receiver, message);
}

const MessageHandlerTable* MessageHandlerRegistry::GetTable(uint32_t typeIndex) const
{
    return typeIndex < m_Tables.size() ? &m_Tables[typeIndex] : nullptr;
}

void MessageHandlerRegistry::Clear()
{
    m_RootType = nullptr;
    m_Bits.FreeStorage();
    for (MessageHandlerTable& table : m_Tables)
        ReleaseTable(table);
    m_Tables.FreeStorage();
    m_TypeCount = 0;
    m_MessageCount = 0;
}

MessageHandlerRegistry& GetMessageHandlerRegistry()
{
    if (g_MessageHandlerRegistry == nullptr)
        g_MessageHandlerRegistry = new (kMemPermanent, 16, __FILE__, __LINE__) MessageHandlerRegistry;
    return *g_MessageHandlerRegistry;
}

void DestroyMessageHandlerRegistry()
{
    DeleteLabelled(g_MessageHandlerRegistry, kMemPermanent);
    g_MessageHandlerRegistry = nullptr;
}
