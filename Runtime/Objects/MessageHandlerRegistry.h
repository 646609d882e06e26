#pragma once
// Which class handles which message, and with what: one handler table per
// run-time type index with the handlers of its bases flattened in, and a
// (type index x message index) bit map that answers a send in one bit test.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

class Object;
struct MessageDescriptor;
struct TypeRecord;

// The argument of a message: its parameter type, the value (an object
// pointer, a pointer to a value, or a scalar in place) and a managed object
// the sender prepared, 0 otherwise.
struct MessageData
{
    const TypeRecord* type = nullptr;
    intptr_t data = 0;
    intptr_t scriptingObject = 0;
};

using MessageHandler = void (*)(Object* receiver, int32_t messageIndex, MessageData& data);
using MessageHandlerPredicate = bool (*)(Object* receiver, int32_t messageIndex, MessageData& data);

struct MessageHandlerTable
{
    MessageHandler* handlers;
    const TypeRecord** parameterTypes;
    uint32_t length;
    MessageHandler defaultHandler;
    MessageHandlerPredicate defaultPredicate;

    bool HasHandler(const MessageDescriptor& message) const;
    bool WillHandle(Object* receiver, const MessageDescriptor& message) const;
    const TypeRecord* GetParameterType(int32_t messageIndex) const;
    void SetDefaultHandler(MessageHandler handler, MessageHandlerPredicate predicate);
};

class MessageHandlerRegistry
{
public:
    MessageHandlerRegistry();
    ~MessageHandlerRegistry();
    MessageHandlerRegistry(const MessageHandlerRegistry&) = delete;
    MessageHandlerRegistry& operator=(const MessageHandlerRegistry&) = delete;

    void Initialize(const TypeRecord* rootType);
    void RegisterHandler(const TypeRecord* type, const MessageDescriptor& message, MessageHandler handler,
                         const TypeRecord* parameterType);
    void RegisterDefaultHandler(const TypeRecord* type, MessageHandler handler, MessageHandlerPredicate predicate);
    void ResolveHandlers();
    void Clear();

    bool HasMessageHandler(uint32_t typeIndex, int32_t messageIndex) const
    {
        const uint32_t bit = typeIndex + static_cast<uint32_t>(messageIndex) * m_TypeCount;
        return (m_Bits[bit / 32] >> (bit % 32) & 1u) != 0;
    }
    static void Invoke(const MessageHandlerTable& table, Object* receiver, int32_t messageIndex, MessageData& data);
    bool WillHandle(Object* receiver, uint32_t typeIndex, const MessageDescriptor& message) const;

    // Null for a type index without a table.
    const MessageHandlerTable* GetTable(uint32_t typeIndex) const;
    uint32_t GetTypeCount() const { return m_TypeCount; }
    uint32_t GetMessageCount() const { return m_MessageCount; }

private:
    bool EnsureTables(const TypeRecord* type);
    MessageHandlerTable& TableOf(const TypeRecord* type);

    const TypeRecord* m_RootType = nullptr;
    dynamic_array<uint32_t> m_Bits;
    dynamic_array<MessageHandlerTable> m_Tables;
    uint32_t m_TypeCount = 0;
    uint32_t m_MessageCount = 0;
};

// Created on first use with the "Permanent" label.
MessageHandlerRegistry& GetMessageHandlerRegistry();
void DestroyMessageHandlerRegistry();
