#pragma once
// Type records of engine classes and of the plain values that messages
// carry, and the registry that gives every class a run-time type index such
// that a class and its descendants form one contiguous range.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Objects/ObjectTypes.h"

class EngineString;
class Object;
template<typename T> class dynamic_array;

using ObjectFactory = Object* (*)(MemoryLabel label, ObjectCreationMode mode);

struct TypeAttributeEntry
{
    const void* identity;
    const void* value;
};

struct TypeRecord
{
    const TypeRecord* base;
    ObjectFactory factory;
    const char* className;
    const char* classNamespace;
    const char* module;
    int32_t persistentTypeID;
    int32_t size;
    uint32_t typeIndex;
    uint32_t descendantCount;
    uint8_t isAbstract;
    uint8_t isSealed;
    uint8_t isEditorOnly;
    uint8_t reserved;
    const TypeAttributeEntry* attributes;
    size_t attributeCount;

    bool IsDerivedFrom(const TypeRecord* other) const { return typeIndex - other->typeIndex < other->descendantCount; }
    // "Namespace::Name" when the namespace is set, else the name.
    static EngineString GetFullName(const TypeRecord& type);
};

// The state of a class's static record before it registers.
#define ORVIX_UNREGISTERED_TYPE_RECORD                                                                                 \
    {                                                                                                                  \
        nullptr, nullptr, "[UNREGISTERED]", "", "", -1, -1, kNoTypeIndex, 0, 0, 0, 0, 0, nullptr, 0                    \
    }

using TypeCallback = void (*)();

struct TypeRegistrationDescriptor
{
    TypeRecord init;
    TypeRecord* type;
    TypeCallback initializeCallback;
    TypeCallback postInitializeCallback;
    TypeCallback cleanupCallback;
};

// One per attribute kind, linked into one list at static initialisation.
struct TypeAttributeRegistration
{
    static constexpr uint32_t kTypeTableSize = 1024;
    uint32_t bits[kTypeTableSize / 32];
    const void* identity;
    TypeAttributeRegistration* next;

    bool HasType(uint32_t typeIndex) const
    {
        return typeIndex < kTypeTableSize && (bits[typeIndex / 32] >> (typeIndex % 32) & 1u) != 0;
    }
};
void RegisterTypeAttribute(TypeAttributeRegistration& registration, const void* identity);

struct TypeTable
{
    static constexpr uint32_t kCapacity = 1024;
    uint32_t count;
    const TypeRecord* records[kCapacity];
};

// The reader/writer lock of the placeholder map: one 64-bit state word
// (bits 0-20 active readers, 21-41 waiting readers, 42-63 writers holding or
// waiting) and two semaphores; waiting writers go before new readers.
class TypeRegistryLock
{
public:
    TypeRegistryLock();
    ~TypeRegistryLock();
    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

private:
    struct Impl;
    std::atomic<int64_t> m_State{0};
    Impl* m_Impl;
};

class TypeRegistry
{
public:
    TypeRegistry();
    ~TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    static void CreateGlobal();
    static void Destroy();

    void Register(const TypeRegistrationDescriptor& descriptor);
    void InitializeAllTypes();
    void CallInitializeCallbacks();
    void CallPostInitializeCallbacks();
    void CallCleanupCallbacks();

    const TypeRecord* FindTypeByName(const char* name, int32_t mode) const;
    const TypeRecord* FindTypeByPersistentTypeID(int32_t classID) const;
    const TypeRecord* GetOrCreateTypeForPersistentTypeID(int32_t classID);

    struct Impl;

private:
    Impl* m_Impl;
};

// Null before CreateGlobal and after Destroy.
TypeRegistry* GetTypeRegistry();
const TypeTable& GetTypeTable();

void RegisterType(const TypeRegistrationDescriptor& descriptor);
// An abstract class of module "Core": no factory, never produced.
void RegisterAbstractCoreClass(TypeRecord& record, const char* name, int32_t classID, const TypeRecord* base,
                               int32_t size);
// A concrete class of module "Core" made by its factory.
void RegisterCoreClass(TypeRecord& record, const char* name, int32_t classID, const TypeRecord* base, int32_t size,
                       ObjectFactory factory, TypeCallback initializeCallback = nullptr);
void RegisterNonObjectType(int32_t classID, TypeRecord& record, const char* name, const char* classNamespace);
void RegisterNonObjectTypes();
// Object's own registration, made when the instance-ID map is created.
void RegisterObjectClass();

const TypeRecord* FindTypeByName(const char* name, int32_t mode);
const TypeRecord* FindTypeByPersistentTypeID(int32_t classID);
const TypeRecord* GetOrCreateTypeForPersistentTypeID(int32_t classID);
void FindDerivedClasses(const TypeRecord* base, dynamic_array<const TypeRecord*>& out, int32_t mode);
const TypeRecord* GetTypeByRuntimeIndex(uint32_t typeIndex);

// The plain value types that messages carry, class IDs 100000 to 100011.
enum NonObjectType
{
    kNonObjectInt,
    kNonObjectBool,
    kNonObjectFloat,
    kNonObjectMonoObject,
    kNonObjectCollision,
    kNonObjectVector3f,
    kNonObjectRootMotionData,
    kNonObjectCollision2D,
    kNonObjectAudioMixerLiveUpdateFloat,
    kNonObjectAudioMixerLiveUpdateBool,
    kNonObjectPolygon2D,
    kNonObjectVoid,
    kNonObjectTypeCount
};
TypeRecord& GetNonObjectTypeRecord(NonObjectType type);
