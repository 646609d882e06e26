#pragma once
// The component that can be switched on and off. While enabled on a
// GameObject active in the hierarchy it is registered with the update lists
// its concrete class uses; the player loop then calls it once per pass.
#include <cstdint>

#include "Runtime/Objects/Component.h"

class Behaviour : public Component
{
public:
    Behaviour(MemoryLabel label, ObjectCreationMode mode);
    ~Behaviour() override;

    void AwakeAfterLoad(int32_t mode) override;
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    void Deactivate(int32_t deactivationMode) override;
    bool SupportsEnabled() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // Each concrete class adds and removes all of its list nodes.
    virtual void RegisterWithUpdateManager() = 0;
    virtual void UnregisterFromUpdateManager() = 0;

    bool IsRegisteredWithUpdateManager() const { return m_RegisteredWithUpdateManager != 0; }
    // The stored byte as loaded, before the registration rule ran.
    uint8_t GetEnabledByte() const { return m_Enabled; }

private:
    friend struct BehaviourTransfers;

    // Registered exactly when attached, active in the hierarchy and enabled.
    bool ShouldBeRegistered() const;
    void ApplyRegistrationRule();

    uint8_t m_Enabled = 1;
    uint8_t m_RegisteredWithUpdateManager = 0;
};

void RegisterBehaviourClass();
