#pragma once
// The animation module's service interface, installed in the module slot
// (GetAnimationInterface) while the module runs. Header only: classes below
// the module register their bindings through it.
#include <cstdint>

class AnimationPropertyBinding;
struct TypeRecord;

class AnimationModuleInterface
{
public:
    virtual ~AnimationModuleInterface() = default;
    // Registers the binding of a class under its custom binding type.
    virtual void RegisterBinding(const TypeRecord* type, int32_t customBindingType,
                                 AnimationPropertyBinding* binding) = 0;
};
