#include "Runtime/Objects/PropertyListAnimationBinding.h"

#include <cstring>

#include "Runtime/Core/Crc32.h"
#include "Runtime/Core/EngineString.h"

namespace
{
uint32_t NameHash(const char* text, size_t length)
{
    return Crc32Final(Crc32Update(Crc32Initial(), text, length));
}
} // namespace

bool PropertyListAnimationBinding::Add(const char* propertyName, const TypeRecord* valueType, Getter getter,
                                       Setter setter)
{
    if (m_Count >= kMaxProperties || propertyName == nullptr)
        return false;
    m_NameHashes[m_Count] = NameHash(propertyName, std::strlen(propertyName));
    m_Getters[m_Count] = getter;
    m_Setters[m_Count] = setter;
    m_ValueTypes[m_Count] = valueType;
    ++m_Count;
    return true;
}

int32_t PropertyListAnimationBinding::Find(uint32_t hash) const
{
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        if (m_NameHashes[i] == hash)
            return static_cast<int32_t>(i);
    }
    return -1;
}

float PropertyListAnimationBinding::GetFloatValue(const BoundProperty& bound) const
{
    const uint32_t index = bound.propertyIndex;
    if (index >= m_Count || m_Getters[index] == nullptr)
        return 0.0f;
    return m_Getters[index](bound.targetObject, bound, index);
}

void PropertyListAnimationBinding::SetFloatValue(const BoundProperty& bound, float value) const
{
    const uint32_t index = bound.propertyIndex;
    if (index >= m_Count || m_Setters[index] == nullptr)
        return;
    m_Setters[index](bound.targetObject, bound, index, value);
}

bool PropertyListAnimationBinding::GenerateBinding(const EngineString& attribute, bool isReferenceCurve,
                                                   GenericBinding& outBinding) const
{
    if (isReferenceCurve)
        return false;
    const uint32_t hash = NameHash(attribute.c_str(), attribute.size());
    if (Find(hash) < 0)
        return false;
    outBinding.attribute = hash;
    return true;
}

const TypeRecord* PropertyListAnimationBinding::GetValueType(const GenericBinding& binding) const
{
    return GetValueType(binding, nullptr);
}

const TypeRecord* PropertyListAnimationBinding::GetValueType(const GenericBinding& binding, int64_t* outIndex) const
{
    if (binding.isReferenceCurve != 0)
        return nullptr;
    const int32_t index = Find(binding.attribute);
    if (index < 0)
        return nullptr;
    if (outIndex != nullptr)
        *outIndex = index;
    return m_ValueTypes[index];
}

EngineString PropertyListAnimationBinding::SerializedPropertyPathToCurveAttribute(const EngineString&) const
{
    return EngineString();
}

EngineString PropertyListAnimationBinding::CurveAttributeToSerializedPath(const GenericBinding&) const
{
    return EngineString();
}
