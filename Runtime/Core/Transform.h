#pragma once
// The transform's own serialized local values and its reset hooks. The
// objects library derives the full component from this and extends it;
// RectTransform overrides both hooks, calling these first.
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

class Transform
{
public:
    Transform();
    virtual ~Transform() = default;

    // Identity rotation, zero position, unit scale. Hierarchy and change
    // dispatch are left alone.
    virtual void Reset();
    // Runs on a transform that has just taken over its game object's previous
    // transform's place; nothing to do for a plain transform.
    virtual void ResetAfterReplacing();

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
};
