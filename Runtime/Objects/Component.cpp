#include "Runtime/Objects/Component.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_ComponentType = ORVIX_UNREGISTERED_TYPE_RECORD;
} // namespace

Component::Component(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode), m_GameObject(nullptr)
{
}

Component::~Component() = default;

const TypeRecord* Component::GetClassType()
{
    return &s_ComponentType;
}

const TypeRecord* Component::GetType() const
{
    return &s_ComponentType;
}

void Component::AwakeAfterLoad(int32_t) {}

const char* Component::GetName() const
{
    if (m_GameObject != nullptr)
        return m_GameObject->GetName();
    return GetType()->className;
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::SetEnabled(bool)
{
    const EngineString text = PrintfToString(
        "Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.",
        GetType()->className);
    LogMessage(text.c_str(), 0, "", 0, kLogModeScriptWarning, 0, 0, 0);
}

void Component::SendMessage(const MessageDescriptor& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessage(message, data);
}

void Component::MarkGameObjectReachable(ReachabilityMarker marker, void* userData) const
{
    marker(userData, m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0);
}

void Component::DetachFromGameObject()
{
    if (m_GameObject == nullptr)
        return;
    const int index = m_GameObject->GetComponentIndex(this);
    if (index < 0)
        return;
    m_GameObject->RemovePairAt(index);
    m_GameObject = nullptr;
}

void Component::CheckConsistency()
{
    if (m_GameObject == nullptr)
        return;
    const int count = m_GameObject->GetComponentCount();
    for (int i = 0; i < count; ++i)
    {
        if (m_GameObject->GetComponentPtrAtIndex(i) == this)
            return;
    }
    const EngineString text =
        PrintfToString("CheckConsistency: GameObject does not reference component %s. Fixing.", GetType()->className);
    LogMessage(text.c_str(), 0, "", 0, kLogModeError, m_GameObject->GetInstanceID(), 0, 0);
    m_GameObject->AppendComponent(*this);
}

void RegisterComponentClass()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = EditorExtension::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<Component>;
    descriptor.init.className = "Component";
    descriptor.init.classNamespace = "Orvix";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = 2;
    descriptor.init.size = static_cast<int32_t>(sizeof(Component));
    descriptor.type = &s_ComponentType;
    RegisterType(descriptor);
}
