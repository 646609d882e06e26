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
} // namespace AnimationCurveBindings
