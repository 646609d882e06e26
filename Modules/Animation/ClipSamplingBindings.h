#pragma once
// The bindings that clip sampling resolved, by clip: made empty by a runtime
// initialise entry, erased and freed by its clean-up. Main thread only.
#include <map>

#include "Runtime/Core/RegisteredStatic.h"
#include "Runtime/Objects/GameManagerAllocator.h"
#include "Runtime/Objects/ObjectTypes.h"

struct AnimationClipBindingConstant;

struct ClipSamplingBindings
{
    using Map = std::map<InstanceID, const AnimationClipBindingConstant*, std::less<InstanceID>,
                         GameManagerAllocator<std::pair<const InstanceID, const AnimationClipBindingConstant*>,
                                              kMemAnimation>>;
    Map byClip;
};

// Null outside the runtime.
ClipSamplingBindings* GetClipSamplingBindings();
const StaticObjectHolder<ClipSamplingBindings>& GetClipSamplingBindingsHolder();
