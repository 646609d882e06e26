#pragma once
// Deep copies made at run time: a GameObject, or a component on one, is
// copied with its whole transform subtree, any other object alone. References
// inside the copied set are redirected to the copies; the rest keep pointing
// where they did. The copies are awoken together, with mode 4.
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

class Object;
class Transform;

Object* CloneObject(Object& source);
Object* CloneObjectWithParent(Object& source, Transform* parent, bool worldPositionStays);
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
Object* InstantiateObjectWithParent(Object& source, Transform* parent, const Vector3f& position,
                                    const Quaternionf& rotation);

// Script components live above the object model: their class installs this to
// give a freshly produced clone the source's script before its data is copied.
using CloneScriptCopier = void (*)(Object& clone, const Object& source);
void SetCloneScriptCopier(CloneScriptCopier copier);

// Gives a transform the world pose (scale as the world rotation-scale with the
// world rotation removed); true when a local value changed. Shear is dropped.
bool SetWorldPositionRotationScale(Transform& transform, const Vector3f& position, const Quaternionf& rotation,
                                   const Matrix3x3f& worldScale);
// Converts a world position and rotation into the space of the transform; a
// scale below 1e-9 on an axis makes that axis 0, never infinite.
void InverseTransformPositionAndRotation(const Transform& transform, Vector3f& position, Quaternionf& rotation);
