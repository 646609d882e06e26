#include "Runtime/Mono/MonoBehaviour/MonoBehaviourEnabledBinding.h"

#include <cstring>
#include <new>

#include "Modules/Animation/AnimationModuleInterface.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
MonoBehaviourEnabledBinding* s_Binding = nullptr;
constexpr float kEnabledThreshold = 0.001f;

MonoBehaviour* AsBehaviour(Object* object)
{
    if (object == nullptr || !object->IsDerivedFrom(MonoBehaviour::GetClassType()))
        return nullptr;
    return static_cast<MonoBehaviour*>(object);
}
} // namespace

float MonoBehaviourEnabledBinding::GetFloatValue(const BoundProperty& bound) const
{
    MonoBehaviour* behaviour = AsBehaviour(bound.targetObject);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourEnabledBinding::SetFloatValue(const BoundProperty& bound, float value) const
{
    if (MonoBehaviour* behaviour = AsBehaviour(bound.targetObject))
        behaviour->SetEnabled(value > kEnabledThreshold || value < -kEnabledThreshold);
}

void MonoBehaviourEnabledBinding::SetPPtrValue(const BoundProperty&, int32_t) const {}

int32_t MonoBehaviourEnabledBinding::GetPPtrValue(const BoundProperty&) const
{
    return 0;
}

bool MonoBehaviourEnabledBinding::GenerateBinding(const EngineString& attribute, bool isReferenceCurve,
                                                  GenericBinding&) const
{
    return std::strcmp(attribute.c_str(), "m_Enabled") == 0 && !isReferenceCurve;
}

const TypeRecord* MonoBehaviourEnabledBinding::GetValueType(const GenericBinding&) const
{
    return &GetNonObjectTypeRecord(kNonObjectBool);
}

EngineString MonoBehaviourEnabledBinding::SerializedPropertyPathToCurveAttribute(const EngineString&) const
{
    return EngineString();
}

EngineString MonoBehaviourEnabledBinding::CurveAttributeToSerializedPath(const GenericBinding&) const
{
    return EngineString();
}

void CreateMonoBehaviourEnabledBinding()
{
    AnimationModuleInterface* animation = GetAnimationInterface();
    if (animation == nullptr || s_Binding != nullptr)
        return;
    void* storage = AllocateMemory(sizeof(MonoBehaviourEnabledBinding), alignof(MonoBehaviourEnabledBinding),
                                   kMemAnimation, 0, __FILE__, __LINE__);
    if (storage == nullptr)
        return;
    s_Binding = ::new (storage) MonoBehaviourEnabledBinding();
    animation->RegisterBinding(MonoBehaviour::GetClassType(), MonoBehaviourEnabledBinding::kCustomBindingType,
                               s_Binding);
}

void DestroyMonoBehaviourEnabledBinding()
{
    if (s_Binding == nullptr)
        return;
    s_Binding->~MonoBehaviourEnabledBinding();
    FreeMemory(s_Binding, kMemAnimation);
    s_Binding = nullptr;
}

MonoBehaviourEnabledBinding* GetMonoBehaviourEnabledBinding()
{
    return s_Binding;
}
