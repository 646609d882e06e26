#pragma once
// Animation of plain float properties reached through getter and setter
// functions: a fixed table of up to 16 properties, each known by the CRC-32
// of its serialized name ("m_Color.r", "m_CookieSize").
#include <cstdint>

#include "Modules/Animation/AnimationPropertyBinding.h"

class PropertyListAnimationBinding : public AnimationPropertyBinding
{
public:
    static constexpr uint32_t kMaxProperties = 16;
    using Getter = float (*)(Object* target, const BoundProperty& bound, uint32_t index);
    using Setter = void (*)(Object* target, const BoundProperty& bound, uint32_t index, float value);

    // False when the table is full; the registering code stays within 16.
    bool Add(const char* propertyName, const TypeRecord* valueType, Getter getter, Setter setter);
    uint32_t GetCount() const { return m_Count; }

    float GetFloatValue(const BoundProperty& bound) const override;
    void SetFloatValue(const BoundProperty& bound, float value) const override;
    void SetPPtrValue(const BoundProperty&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundProperty&) const override { return 0; }
    bool GenerateBinding(const EngineString& attribute, bool isReferenceCurve,
                         GenericBinding& outBinding) const override;
    const TypeRecord* GetValueType(const GenericBinding& binding) const override;
    // The same, also giving the entry's index when one matches.
    const TypeRecord* GetValueType(const GenericBinding& binding, int64_t* outIndex) const;
    EngineString SerializedPropertyPathToCurveAttribute(const EngineString& path) const override;
    EngineString CurveAttributeToSerializedPath(const GenericBinding& binding) const override;

private:
    // -1 when none of the first count entries has the hash; the first wins.
    int32_t Find(uint32_t hash) const;

    uint32_t m_NameHashes[kMaxProperties] = {};
    Getter m_Getters[kMaxProperties] = {};
    Setter m_Setters[kMaxProperties] = {};
    const TypeRecord* m_ValueTypes[kMaxProperties] = {};
    uint32_t m_Count = 0;
};
