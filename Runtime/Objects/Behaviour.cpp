#include "Runtime/Objects/Behaviour.h"

#include "Runtime/Objects/BehaviourUpdateList.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_BehaviourType = ORVIX_UNREGISTERED_TYPE_RECORD;
} // namespace

Behaviour::Behaviour(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}

Behaviour::~Behaviour() = default;

const TypeRecord* Behaviour::GetClassType()
{
    return &s_BehaviourType;
}

const TypeRecord* Behaviour::GetType() const
{
    return &s_BehaviourType;
}

bool Behaviour::ShouldBeRegistered() const
{
    return m_GameObject != nullptr && m_GameObject->IsActive() && m_Enabled != 0;
}

// The flag always changes before the virtual call, so that a callee asking
// for the state sees the new one.
void Behaviour::ApplyRegistrationRule()
{
    if (ShouldBeRegistered())
    {
        if (m_RegisteredWithUpdateManager == 0)
        {
            m_RegisteredWithUpdateManager = 1;
            RegisterWithUpdateManager();
        }
    }
    else if (m_RegisteredWithUpdateManager != 0)
    {
        m_RegisteredWithUpdateManager = 0;
        UnregisterFromUpdateManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    ApplyRegistrationRule();
}

void Behaviour::AwakeAfterLoad(int32_t mode)
{
    Component::AwakeAfterLoad(mode);
    ApplyRegistrationRule();
}

void Behaviour::Deactivate(int32_t)
{
    if (m_RegisteredWithUpdateManager == 0)
        return;
    m_RegisteredWithUpdateManager = 0;
    UnregisterFromUpdateManager();
}

namespace
{
void InitializeBehaviourClass()
{
    CreateBehaviourUpdateLists();
}

void CleanupBehaviourClass()
{
    DestroyBehaviourUpdateLists();
}
} // namespace

void RegisterBehaviourClass()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = Component::GetClassType();
    descriptor.init.className = "Behaviour";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = 8;
    descriptor.init.size = 64;
    descriptor.init.isAbstract = 1;
    descriptor.type = &s_BehaviourType;
    descriptor.initializeCallback = &InitializeBehaviourClass;
    descriptor.cleanupCallback = &CleanupBehaviourClass;
    RegisterType(descriptor);
}
