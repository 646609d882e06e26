#pragma once
// The base of everything a GameObject holds: one back reference to the
// GameObject and the band of operations the GameObject calls on its
// components. The defaults describe a component that is always enabled,
// cannot be switched off, wants no messages and ignores deactivation.
#include <cstdint>

#include "Runtime/Objects/NamedObject.h"

class GameObject;
struct MessageData;
struct MessageDescriptor;

// Marks an instance ID as reached for the unused-asset collector.
using ReachabilityMarker = void (*)(void* userData, InstanceID id);

class Component : public EditorExtension
{
public:
    Component(MemoryLabel label, ObjectCreationMode mode);
    ~Component() override;

    void AwakeAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    const char* GetName() const override;
    void SetName(const char* name) override;

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    // The operations the GameObject calls, in table order.
    virtual uint32_t GetMessageInterestMask() const { return 0; }
    virtual void MessageInterestChanged(uint32_t combinedMask) { (void)combinedMask; }
    virtual void WillRemoveFromGameObject() {}
    virtual void Deactivate(int32_t deactivationMode) { (void)deactivationMode; }
    virtual bool SupportsEnabled() const { return false; }
    virtual bool GetEnabled() const { return true; }
    virtual void SetEnabled(bool enabled);

    // Null while unattached.
    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    bool IsAttached() const { return m_GameObject != nullptr; }
    // Only the GameObject's list operations and the loaders set it.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }

    // Reaches every component of the GameObject; nothing when unattached.
    void SendMessage(const MessageDescriptor& message, MessageData& data);
    void MarkGameObjectReachable(ReachabilityMarker marker, void* userData) const;
    // Takes its pair out of the GameObject's list without any message.
    void DetachFromGameObject();

protected:
    GameObject* m_GameObject;
};

void RegisterComponentClass();
