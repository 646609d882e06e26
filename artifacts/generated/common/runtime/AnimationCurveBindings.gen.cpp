#include "artifacts/generated/common/runtime/AnimationCurveBindings.gen.h"

#include <cstring>
#include <new>

#include "Runtime/Math/CurveTangents.h"
#include "Runtime/Mono/ManagedErrors.h"

namespace
{
static_assert(sizeof(Keyframe) == 16, "managed keys are four floats");

// The raise does not return once a runtime is installed; without one the
// caller stops on the null result.
AnimationCurve* GetRef(ManagedObjectRef self)
{
    AnimationCurve* curve = AnimationCurveBindings::GetNativeCurve(self);
    if (curve == nullptr)
        RaiseNullReferenceError("GetRef");
    return curve;
}

// The common checks of the index calls, in their order.
AnimationCurve* GetRefWithIndex(ManagedObjectRef self, int index, const char* message)
{
    if (index < 0)
    {
        RaiseIndexOutOfRangeError("%s", message);
        return nullptr;
    }
    AnimationCurve* curve = GetRef(self);
    if (curve == nullptr)
        return nullptr;
    if (index >= curve->GetKeyCount())
    {
        RaiseIndexOutOfRangeError("%s", message);
        return nullptr;
    }
    return curve;
}

const Keyframe* ArrayKeys(ManagedArrayRef keys)
{
    return keys != nullptr ? static_cast<const Keyframe*>(ManagedArrayElementAddress(keys, 0, int(sizeof(Keyframe))))
                           : nullptr;
}
} // namespace

namespace AnimationCurveBindings
{
AnimationCurve* CreateCurve()
{
    // The global allocator, under the "NewDelete" label.
    return new AnimationCurve(kMemDynamicArray);
}

void DestroyCurve(AnimationCurve* curve)
{
    delete curve;
}

void AssignKeysFromManaged(AnimationCurve& curve, const Keyframe* keys, int count)
{
    curve.AssignKeys(keys, count);
    curve.RemoveNonFiniteKeys();
    curve.InvalidateCache();
    curve.SortKeysByTime();
    curve.InvalidateCache();
}

void InitWithKeys(ManagedObjectRef self, const Keyframe* keys, int count)
{
    if (self == nullptr)
        return;
    AnimationCurve* curve = CreateCurve();
    self->cachedNativePointer = curve;
    if (curve != nullptr)
        AssignKeysFromManaged(*curve, keys, count);
}

void Cleanup(ManagedObjectRef self)
{
    if (self == nullptr || self->cachedNativePointer == nullptr)
        return;
    DestroyCurve(static_cast<AnimationCurve*>(self->cachedNativePointer));
    self->cachedNativePointer = nullptr;
}

AnimationCurve* GetNativeCurve(ManagedObjectRef self)
{
    return static_cast<AnimationCurve*>(GetNativeObjectPointer(self));
}

void Init(ManagedObjectRef self, ManagedArrayRef keys)
{
    InitWithKeys(self, ArrayKeys(keys), GetManagedArrayLength(keys));
}

float Evaluate(ManagedObjectRef self, float time)
{
    AnimationCurve* curve = GetRef(self);
    return curve != nullptr ? curve->Evaluate(time) : 0.0f;
}

int get_length(ManagedObjectRef self)
{
    AnimationCurve* curve = GetRef(self);
    return curve != nullptr ? curve->GetKeyCount() : 0;
}

int AddKey(ManagedObjectRef self, float time, float value)
{
    AnimationCurve* curve = GetRef(self);
    return curve != nullptr ? AddKeySmoothTangents(*curve, time, value) : -1;
}

int INTERNAL_CALL_AddKey_Internal(ManagedObjectRef self, const Keyframe* key)
{
    AnimationCurve* curve = GetRef(self);
    return curve != nullptr ? curve->AddKey(*key) : -1;
}

void INTERNAL_CALL_GetKey_Internal(ManagedObjectRef self, int index, Keyframe* out)
{
    if (AnimationCurve* curve = GetRefWithIndex(self, index, "GetKey"))
        *out = curve->GetKey(index);
}

int INTERNAL_CALL_MoveKey(ManagedObjectRef self, int index, const Keyframe* key)
{
    AnimationCurve* curve = GetRefWithIndex(self, index, "MoveKey");
    return curve != nullptr ? ::MoveKey(*curve, index, *key) : -1;
}

void RemoveKey(ManagedObjectRef self, int index)
{
    if (AnimationCurve* curve = GetRefWithIndex(self, index, "RemoveKey"))
        curve->RemoveKeys(index, index + 1);
}

void SmoothTangents(ManagedObjectRef self, int index, float weight)
{
    if (AnimationCurve* curve = GetRefWithIndex(self, index, "SmoothTangents"))
        ::SmoothTangents(*curve, index, weight);
}

ManagedArrayRef GetKeys(ManagedObjectRef self)
{
    AnimationCurve* curve = GetRef(self);
    if (curve == nullptr)
        return nullptr;
    const int count = curve->GetKeyCount();
    ManagedArrayRef array = NewManagedArray(GetCoreManagedClasses().keyframe, int(sizeof(Keyframe)), count);
    if (array != nullptr && count > 0)
        std::memcpy(ManagedArrayElementAddress(array, 0, int(sizeof(Keyframe))), &curve->GetKey(0),
                    size_t(count) * sizeof(Keyframe));
    return array;
}

void SetKeys(ManagedObjectRef self, ManagedArrayRef keys)
{
    if (AnimationCurve* curve = GetRef(self))
        AssignKeysFromManaged(*curve, ArrayKeys(keys), GetManagedArrayLength(keys));
}

int get_preWrapMode(ManagedObjectRef self)
{
    AnimationCurve* curve = GetRef(self);
    return curve != nullptr ? curve->GetPreInfinity() : 0;
}

void set_preWrapMode(ManagedObjectRef self, int code)
{
    if (AnimationCurve* curve = GetRef(self))
        curve->SetPreInfinity(code);
}

int get_postWrapMode(ManagedObjectRef self)
{
    AnimationCurve* curve = GetRef(self);
    return curve != nullptr ? curve->GetPostInfinity() : 0;
}

void set_postWrapMode(ManagedObjectRef self, int code)
{
    if (AnimationCurve* curve = GetRef(self))
        curve->SetPostInfinity(code);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.AnimationCurve::Init",
     InternalCallAddress(static_cast<void (*)(ManagedObjectRef, ManagedArrayRef)>(&Init))},
    {"OrvixEngine.AnimationCurve::Cleanup", InternalCallAddress(&Cleanup)},
    {"OrvixEngine.AnimationCurve::Evaluate", InternalCallAddress(&Evaluate)},
    {"OrvixEngine.AnimationCurve::get_length", InternalCallAddress(&get_length)},
    {"OrvixEngine.AnimationCurve::AddKey", InternalCallAddress(&AddKey)},
    {"OrvixEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal", InternalCallAddress(&INTERNAL_CALL_AddKey_Internal)},
    {"OrvixEngine.AnimationCurve::INTERNAL_CALL_GetKey_Internal", InternalCallAddress(&INTERNAL_CALL_GetKey_Internal)},
    {"OrvixEngine.AnimationCurve::INTERNAL_CALL_MoveKey", InternalCallAddress(&INTERNAL_CALL_MoveKey)},
    {"OrvixEngine.AnimationCurve::RemoveKey", InternalCallAddress(&RemoveKey)},
    {"OrvixEngine.AnimationCurve::SmoothTangents",
     InternalCallAddress(static_cast<void (*)(ManagedObjectRef, int, float)>(&SmoothTangents))},
    {"OrvixEngine.AnimationCurve::GetKeys", InternalCallAddress(&GetKeys)},
    {"OrvixEngine.AnimationCurve::SetKeys", InternalCallAddress(&SetKeys)},
    {"OrvixEngine.AnimationCurve::get_preWrapMode", InternalCallAddress(&get_preWrapMode)},
    {"OrvixEngine.AnimationCurve::set_preWrapMode", InternalCallAddress(&set_preWrapMode)},
    {"OrvixEngine.AnimationCurve::get_postWrapMode", InternalCallAddress(&get_postWrapMode)},
    {"OrvixEngine.AnimationCurve::set_postWrapMode", InternalCallAddress(&set_postWrapMode)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace AnimationCurveBindings
