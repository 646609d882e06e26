#include "Runtime/Objects/RectTransformAnimationBinding.h"

#include <cstring>
#include <new>

#include "Modules/Animation/AnimationModuleInterface.h"
#include "Runtime/Core/Crc32.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/RectTransform.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
constexpr char kLocalPositionZ[] = "m_LocalPosition.z";
RectTransformAnimationBinding* s_Binding = nullptr;

uint32_t LocalPositionZHash()
{
    return Crc32Final(Crc32Update(Crc32Initial(), kLocalPositionZ, sizeof(kLocalPositionZ) - 1));
}

RectTransform* AsRectTransform(Object* object)
{
    if (object == nullptr || !object->GetType()->IsDerivedFrom(RectTransform::GetClassType()))
        return nullptr;
    return static_cast<RectTransform*>(object);
}
} // namespace

float RectTransformAnimationBinding::GetFloatValue(const BoundProperty& bound) const
{
    RectTransform* rect = AsRectTransform(bound.targetObject);
    if (rect == nullptr || rect->GetHierarchy() == nullptr)
        return 0.0f;
    return rect->GetLocalPosition().z;
}

void RectTransformAnimationBinding::SetFloatValue(const BoundProperty& bound, float value) const
{
    RectTransform* rect = AsRectTransform(bound.targetObject);
    if (rect == nullptr || rect->GetHierarchy() == nullptr)
        return;
    const Vector3f position = rect->GetLocalPosition();
    if (position.z == value)
        return;
    rect->SetLocalPositionNoDispatch(Vector3f(position.x, position.y, value), 0);
    rect->AwakeAfterLoad(16);
}

void RectTransformAnimationBinding::SetPPtrValue(const BoundProperty&, int32_t) const {}

int32_t RectTransformAnimationBinding::GetPPtrValue(const BoundProperty&) const
{
    return 0;
}

bool RectTransformAnimationBinding::GenerateBinding(const EngineString& attribute, bool isReferenceCurve,
                                                    GenericBinding& outBinding) const
{
    if (isReferenceCurve || std::strcmp(attribute.c_str(), kLocalPositionZ) != 0)
        return false;
    outBinding.attribute = LocalPositionZHash();
    return true;
}

const TypeRecord* RectTransformAnimationBinding::GetValueType(const GenericBinding& binding) const
{
    if (binding.attribute != LocalPositionZHash())
        return nullptr;
    return &GetNonObjectTypeRecord(kNonObjectFloat);
}

EngineString RectTransformAnimationBinding::SerializedPropertyPathToCurveAttribute(const EngineString& path) const
{
    if (std::strcmp(path.c_str(), kLocalPositionZ) == 0)
        return EngineString();
    return EngineString(kLocalPositionZ);
}

EngineString RectTransformAnimationBinding::CurveAttributeToSerializedPath(const GenericBinding&) const
{
    return EngineString(kLocalPositionZ);
}

void CreateRectTransformAnimationBinding(const TypeRecord* rectTransformType)
{
    AnimationModuleInterface* animation = GetAnimationInterface();
    if (animation == nullptr || s_Binding != nullptr)
        return;
    void* storage = AllocateMemory(sizeof(RectTransformAnimationBinding), alignof(RectTransformAnimationBinding),
                                   kMemAnimation, 0, "", __LINE__);
    if (storage == nullptr)
        return;
    s_Binding = ::new (storage) RectTransformAnimationBinding();
    animation->RegisterBinding(rectTransformType, RectTransformAnimationBinding::kCustomBindingType, s_Binding);
}

void DestroyRectTransformAnimationBinding()
{
    if (s_Binding == nullptr)
        return;
    s_Binding->~RectTransformAnimationBinding();
    FreeMemory(s_Binding, kMemAnimation);
    s_Binding = nullptr;
}

RectTransformAnimationBinding* GetRectTransformAnimationBinding()
{
    return s_Binding;
}
