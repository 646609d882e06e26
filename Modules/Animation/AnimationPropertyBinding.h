#pragma once
// How animation reads and writes the properties of a component class: one
// binding object per class, registered with the animation module. Header
// only, so that classes below the module can provide bindings.
#include <cstdint>

class EngineString;
class Object;
struct TypeRecord;

// A curve's binding as the animation system builds it.
struct GenericBinding
{
    // CRC-32 of the attribute text.
    uint32_t attribute = 0;
    uint32_t path = 0;
    const TypeRecord* type = nullptr;
    int32_t customType = 0;
    // Non-zero for curves of object references.
    uint8_t isReferenceCurve = 0;
};

// A property bound to a target object.
struct BoundProperty
{
    // Index of the property in its binding's table.
    uint32_t propertyIndex = 0;
    Object* targetObject = nullptr;
};

class AnimationPropertyBinding
{
public:
    virtual ~AnimationPropertyBinding() = default;
    virtual float GetFloatValue(const BoundProperty& bound) const = 0;
    virtual void SetFloatValue(const BoundProperty& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundProperty& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundProperty& bound) const = 0;
    virtual bool GenerateBinding(const EngineString& attribute, bool isReferenceCurve,
                                 GenericBinding& outBinding) const = 0;
    virtual const TypeRecord* GetValueType(const GenericBinding& binding) const = 0;
    // The two text queries; each returns a new string.
    virtual EngineString SerializedPropertyPathToCurveAttribute(const EngineString& path) const = 0;
    virtual EngineString CurveAttributeToSerializedPath(const GenericBinding& binding) const = 0;
};
