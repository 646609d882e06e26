#include "Runtime/Mono/Serialization/TransferManagedFields.h"

#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/Serialization/ManagedCommandBuilder.h"
#include "Runtime/Mono/Serialization/TransferRegistries.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
template<class V>
void RunManagedFields(V& transfer, TransferKindKey key, ManagedObjectRef object, MonoClass* klass,
                      MonoScriptCache* cache)
{
    bool depthLimitReached = false;
    const SerializationCommandList* list = GetClassCommands(cache, key, depthLimitReached);
    SerializationCommandList temporary;
    if (list == nullptr)
    {
        if (GetTransferRegistry(key.kind) == nullptr)
            return;
        BuildTemporaryCommands(key, klass, temporary);
        list = &temporary;
    }
    ManagedTransferContext context;
    context.isObject = 1;
    context.base = reinterpret_cast<uint8_t*>(object);
    context.managedClass = klass;
    context.valueOffset = -1;
    context.transfer = &transfer;
    RunSerializationCommands(list->commands.begin(), list->commands.end(), context);
}

template<uint8_t Kind> struct KindVisitor;
template<> struct KindVisitor<kManagedBinaryRead>
{
    using Type = BinaryReadTransfer;
};
template<> struct KindVisitor<kManagedBinaryReadSwapped>
{
    using Type = SwappedBinaryReadTransfer;
};
template<> struct KindVisitor<kManagedBinaryWrite>
{
    using Type = BinaryWriteTransfer;
};
template<> struct KindVisitor<kManagedSafeRead>
{
    using Type = SafeReadTransfer;
};
template<> struct KindVisitor<kManagedTypeTreeBuild>
{
    using Type = TypeTreeBuildTransfer;
};
template<> struct KindVisitor<kManagedPPtrRemap>
{
    using Type = PPtrRemapTransfer;
};

template<uint8_t Kind> void TransferCallbackCommand(const void*, ManagedTransferContext& context,
                                                    const SerializationCommand& command, const SerializationCommand*)
{
    const TransferVisitor& visitor = context.Visitor<typename KindVisitor<Kind>::Type>();
    if (visitor.HasFlag(kDontCallSerializationCallbacks) || context.base == nullptr)
        return;
    bool call = false;
    if constexpr (Kind == kManagedBinaryRead || Kind == kManagedBinaryReadSwapped || Kind == kManagedSafeRead)
        call = command.isAfterDeserialize != 0;
    else if constexpr (Kind == kManagedBinaryWrite)
        call = command.isBeforeSerialize != 0;
    else if constexpr (Kind == kManagedPPtrRemap)
        call = command.isBeforeSerialize != 0 ||
               (command.isAfterDeserialize != 0 && context.Visitor<PPtrRemapTransfer>().IsWritingBack());
    if (!call)
        return;
    ManagedCall invocation;
    if (context.isObject != 0)
        invocation.InitForObject(reinterpret_cast<ManagedObjectRef>(context.base), command.method);
    else
        invocation.InitForInstancePointer(context.base + context.valueOffset, command.method);
    invocation.Invoke();
}
} // namespace

void RunSerializationCommands(const SerializationCommand* first, const SerializationCommand* end,
                              ManagedTransferContext& context)
{
    CommandCursor cursor;
    cursor.next = first;
    cursor.end = end;
    CommandCursor* outer = context.cursor;
    context.cursor = &cursor;
    while (cursor.next != cursor.end)
    {
        const SerializationCommand& command = *cursor.next;
        ++cursor.next;
        cursor.remaining = static_cast<int32_t>(cursor.end - cursor.next);
        command.transfer(&command.field, context, command, cursor.next);
    }
    context.cursor = outer;
}

CommandTransferFunction GetCallbackCommandTransfer(uint8_t kind)
{
    switch (kind)
    {
    case kManagedBinaryRead: return &TransferCallbackCommand<kManagedBinaryRead>;
    case kManagedBinaryReadSwapped: return &TransferCallbackCommand<kManagedBinaryReadSwapped>;
    case kManagedBinaryWrite: return &TransferCallbackCommand<kManagedBinaryWrite>;
    case kManagedSafeRead: return &TransferCallbackCommand<kManagedSafeRead>;
    case kManagedTypeTreeBuild: return &TransferCallbackCommand<kManagedTypeTreeBuild>;
    case kManagedPPtrRemap: return &TransferCallbackCommand<kManagedPPtrRemap>;
    default: return nullptr;
    }
}

void TransferManagedFields(BinaryWriteTransfer& transfer, ManagedObjectRef object, MonoClass* klass,
                           MonoScriptCache* cache)
{
    RunManagedFields(transfer, {kManagedBinaryWrite, 0}, object, klass, cache);
}

void TransferManagedFields(BinaryReadTransfer& transfer, ManagedObjectRef object, MonoClass* klass,
                           MonoScriptCache* cache)
{
    RunManagedFields(transfer, {kManagedBinaryRead, 0}, object, klass, cache);
}

void TransferManagedFields(SwappedBinaryReadTransfer& transfer, ManagedObjectRef object, MonoClass* klass,
                           MonoScriptCache* cache)
{
    RunManagedFields(transfer, {kManagedBinaryReadSwapped, 0}, object, klass, cache);
}

void TransferManagedFields(PPtrRemapTransfer& transfer, ManagedObjectRef object, MonoClass* klass,
                           MonoScriptCache* cache)
{
    RunManagedFields(transfer, {kManagedPPtrRemap, 1}, object, klass, cache);
}

void TransferManagedFields(TypeTreeBuildTransfer& transfer, ManagedObjectRef object, MonoClass* klass,
                           MonoScriptCache* cache)
{
    RunManagedFields(transfer, {kManagedTypeTreeBuild, 0}, object, klass, cache);
}

void TransferManagedFields(SafeReadTransfer& transfer, ManagedObjectRef object, MonoClass* klass,
                           MonoScriptCache* cache)
{
    RunManagedFields(transfer, {kManagedSafeRead, 0}, object, klass, cache);
}
