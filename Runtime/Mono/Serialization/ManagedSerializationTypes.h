#pragma once
// The records of managed field serialization: a managed class becomes, once
// per transfer kind, a flat list of commands (one per serialized field, the
// commands of a nested class inline behind their owner) that is replayed over
// every object of the class.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

struct MonoClass;
struct MonoClassField;
struct MonoMethod;
struct ScriptingArray;

enum ManagedTransferKind : uint8_t
{
    kManagedTransferNone = 0,
    kManagedBinaryRead = 1,
    kManagedBinaryReadSwapped = 2,
    kManagedBinaryWrite = 3,
    kManagedSafeRead = 5,
    kManagedTypeTreeBuild = 6,
    kManagedPPtrRemap = 7,
    kManagedJSONWrite = 8,
    kManagedJSONRead = 9,
};

struct TransferKindKey
{
    uint8_t kind = 0;
    // Only the fields that can hold engine-object references.
    uint8_t referencesOnly = 0;
    bool operator==(const TransferKindKey& other) const
    {
        return kind == other.kind && referencesOnly == other.referencesOnly;
    }
};

struct SerializationCommand;

struct CommandCursor
{
    const SerializationCommand* next = nullptr;
    const SerializationCommand* end = nullptr;
    int32_t remaining = 0;
};

struct ManagedTransferContext
{
    // 1: base is a managed object; 0: base addresses raw value storage.
    uint8_t isObject = 1;
    uint8_t* base = nullptr;
    MonoClass* managedClass = nullptr;
    int32_t valueOffset = -1;
    CommandCursor* cursor = nullptr;
    // The visitor of the kind.
    void* transfer = nullptr;

    // Managed field offsets count the 16-byte object header.
    uint8_t* FieldAddress(int32_t offset) const
    {
        return isObject != 0 ? base + offset : base + offset + (valueOffset - 16);
    }
    template<class V> V& Visitor() const { return *static_cast<V*>(transfer); }
};

// The elements that take part: count is -1 when there is no collection.
struct ManagedArrayHolder
{
    ScriptingArray* array = nullptr;
    int32_t count = -1;
};

struct ManagedCollectionContext : ManagedTransferContext
{
    ManagedArrayHolder* holder = nullptr;
};

using CommandTransferFunction = void (*)(const void* data, ManagedTransferContext& context,
                                         const SerializationCommand& command, const SerializationCommand* next);
using ElementArrayTransferFunction = void (*)(const SerializationCommand& command, ManagedCollectionContext& context);

struct SerializationCommand
{
    CommandTransferFunction transfer = nullptr;
    MonoClassField* field = nullptr;
    const char* name = nullptr;
    const char* typeName = nullptr;
    MonoClass* fieldClass = nullptr;
    int32_t typeKind = 0;
    int32_t offset = 0;
    uint32_t metaFlags = 0;
    MonoClass* valueClass = nullptr;
    int32_t valueTypeKind = 0;
    const char* elementTypeName = nullptr;
    ElementArrayTransferFunction elementTransfer = nullptr;
    int32_t childCount = 0;
    uint8_t isValueType = 0;
    MonoMethod* method = nullptr;
    uint8_t isBeforeSerialize = 0;
    uint8_t isAfterDeserialize = 0;
};

struct SerializationCommandList
{
    dynamic_array<SerializationCommand> commands{kMemDynamicArray};
    // Set once the depth warning was logged for the build filling the list.
    uint8_t depthLimitReached = 0;
};

struct TransferFunctionEntry
{
    MonoClass* managedClass = nullptr;
    CommandTransferFunction transferSingle = nullptr;
    ElementArrayTransferFunction transferArray = nullptr;
    CommandTransferFunction transferFixedBuffer = nullptr;
    uint32_t metaFlags = 0;
    uint8_t hasReferences = 0;
};

struct TransferFunctionRegistry
{
    dynamic_array<TransferFunctionEntry> entries{kMemSerialization};
    CommandTransferFunction callbackCommandTransfer = nullptr;
    CommandTransferFunction collectionTransfer = nullptr;
    TransferFunctionEntry nestedClassEntry;
    TransferFunctionEntry objectReferenceEntry;
};

// Five core keys and at most four added by extra builders.
constexpr int32_t kClassCommandCacheSlots = 9;

struct ClassCommandCache
{
    struct Slot
    {
        TransferKindKey key;
        SerializationCommandList list;
    };
    int32_t slotCount = 0;
    Slot slots[kClassCommandCacheSlots];
};

// ECMA-335 element-type codes the builder tests.
enum ManagedElementType : int32_t
{
    kManagedTypeI8 = 10,
    kManagedTypeU8 = 11,
    kManagedTypeValueType = 17,
    kManagedTypeClass = 18,
    kManagedTypeGenericInstance = 21,
    kManagedTypeSZArray = 29,
};
