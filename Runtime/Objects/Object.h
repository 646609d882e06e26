#pragma once
// The base of every engine object: the header that all of them share and the
// operations every class may override. Objects are made by their class's
// factory through ProduceObject and go through the destroy operations only.
#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Objects/ObjectTypes.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class EventListNode;
class PPtrRemapTransfer;
class SafeReadTransfer;
class TypeTreeBuildTransfer;
struct ScriptingWrapper;
struct TypeRecord;

class Object
{
public:
    Object(MemoryLabel label, ObjectCreationMode mode);
    virtual ~Object();

    // Virtual slots, in table order.
    virtual void CleanupBeforeDestroy() {}
    virtual void AwakeAfterLoad(int32_t mode) { (void)mode; }
    virtual void PrepareAfterLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void AdjustDefaultsAfterReset() {}
    virtual bool IsManagedScriptObject() const { return false; }
    virtual const TypeRecord* GetType() const;
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) { (void)name; }
    virtual bool IsExemptFromUnload() const { return false; }
    virtual void SetHideFlags(uint32_t flags);
    virtual size_t GetExtraMemoryBytes() const { return 0; }
    virtual void SetManagedWrapper(ScriptingWrapper* wrapper);
    virtual bool UsesManagedSerialization() const { return false; }
    virtual void VirtualTransfer(BinaryWriteTransfer& transfer) { (void)transfer; }
    virtual void VirtualTransfer(BinaryReadTransfer& transfer) { (void)transfer; }
    virtual void VirtualTransfer(PPtrRemapTransfer& transfer) { (void)transfer; }
    virtual void VirtualTransfer(TypeTreeBuildTransfer& transfer) { (void)transfer; }
    virtual void ReservedTransferSlot0() {}
    virtual void VirtualTransfer(SafeReadTransfer& transfer) { (void)transfer; }
    virtual void ReservedTransferSlot1() {}

    // Object's own fields are not serialized; classes start their transfer here.
    template<typename Visitor> void Transfer(Visitor&) {}

    static const TypeRecord* GetClassType();

    InstanceID GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(InstanceID id) { m_InstanceID = id; }
    MemoryLabel GetMemoryLabel() const { return static_cast<MemoryLabel>(m_Header & kLabelMask); }
    uint32_t GetHideFlags() const { return (m_Header >> kHideFlagsShift) & 0x7F; }
    bool IsPersistent() const { return (m_Header & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent)
    {
        m_Header = persistent ? (m_Header | kPersistentBit) : (m_Header & ~kPersistentBit);
    }
    bool GetScratchMark() const { return (m_Header & kScratchBit) != 0; }
    void SetScratchMark(bool mark) { m_Header = mark ? (m_Header | kScratchBit) : (m_Header & ~kScratchBit); }
    uint32_t GetCachedTypeIndex() const { return m_Header >> kTypeIndexShift; }
    uint32_t GetHeaderWord() const { return m_Header; }
    void CacheTypeIndex();
    // Whether the object is of the class or derives from it: one comparison.
    bool IsDerivedFrom(const TypeRecord* type) const;

    EventListNode*& GetEventListHead() { return m_EventList; }
    ManagedHandle& GetManagedHandle() { return m_ManagedHandle; }
    const ManagedHandle& GetManagedHandle() const { return m_ManagedHandle; }

    // The shared first step of every destruction; the caller holds the lock.
    void UnregisterForDestruction();

private:
    static constexpr uint32_t kLabelMask = 0xFFF;
    static constexpr uint32_t kScratchBit = 1u << 12;
    static constexpr uint32_t kHideFlagsShift = 13;
    static constexpr uint32_t kPersistentBit = 1u << 20;
    static constexpr uint32_t kTypeIndexShift = 21;

    InstanceID m_InstanceID;
    uint32_t m_Header;
    EventListNode* m_EventList;
    ManagedHandle m_ManagedHandle;
};

// Factory body of a concrete class: storage under the label, aligned to 16.
template<typename T> Object* ProduceObjectOfClass(MemoryLabel label, ObjectCreationMode mode)
{
    void* storage = AllocateMemory(sizeof(T), 16, label, kAllocateOptionNone, __FILE__, __LINE__);
    if (storage == nullptr)
        return nullptr;
    return ::new (storage) T(label, mode);
}
