#pragma once
// Lets animation curves drive the z of a RectTransform's local position, which
// the x and y curves cannot reach: the anchored position decides those.
#include "Modules/Animation/AnimationPropertyBinding.h"

class RectTransformAnimationBinding final : public AnimationPropertyBinding
{
public:
    static constexpr int32_t kCustomBindingType = 28;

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

// Made and registered only when the animation module runs; label Animation.
void CreateRectTransformAnimationBinding(const TypeRecord* rectTransformType);
void DestroyRectTransformAnimationBinding();
// Null while no binding exists.
RectTransformAnimationBinding* GetRectTransformAnimationBinding();
