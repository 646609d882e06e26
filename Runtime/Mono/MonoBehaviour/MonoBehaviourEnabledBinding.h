#pragma once
// How animation curves drive a script component's enabled switch: the one
// property "m_Enabled", a bool written as a float (any value further than
// 0.001 from zero enables). Registered with the animation module, when the
// build has one, by the script component's class initialisation.
#include "Modules/Animation/AnimationPropertyBinding.h"
#include "Runtime/Core/EngineString.h"

class MonoBehaviourEnabledBinding : public AnimationPropertyBinding
{
public:
    static constexpr int32_t kCustomBindingType = 24;

    float GetFloatValue(const BoundProperty& bound) const override;
    void SetFloatValue(const BoundProperty& bound, float value) const override;
    void SetPPtrValue(const BoundProperty& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundProperty& bound) const override;
    bool GenerateBinding(const EngineString& attribute, bool isReferenceCurve,
                         GenericBinding& outBinding) const override;
    const TypeRecord* GetValueType(const GenericBinding& binding) const override;
    EngineString SerializedPropertyPathToCurveAttribute(const EngineString& path) const override;
    EngineString CurveAttributeToSerializedPath(const GenericBinding& binding) const override;
};

void CreateMonoBehaviourEnabledBinding();
void DestroyMonoBehaviourEnabledBinding();
// Null without an animation module.
MonoBehaviourEnabledBinding* GetMonoBehaviourEnabledBinding();
