#include "artifacts/generated/common/runtime/AnimationCurveBindings.gen.h"

#include <new>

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
} // namespace AnimationCurveBindings
