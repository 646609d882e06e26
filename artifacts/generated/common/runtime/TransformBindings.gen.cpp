#include "artifacts/generated/common/runtime/TransformBindings.gen.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rotations.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Objects/Transform.h"

namespace
{
Transform* NativeTransform(ManagedObjectRef wrapper)
{
    return static_cast<Transform*>(static_cast<Object*>(GetNativeObjectPointer(wrapper)));
}

// Null after raising: the caller returns at once, as the raise may return
// when no runtime is installed.
Transform* SelfOrRaise(ManagedObjectRef self)
{
    Transform* transform = NativeTransform(self);
    if (transform == nullptr)
        RaiseNullReference(self);
    return transform;
}

ManagedObjectRef WrapperOf(Transform* transform)
{
    return transform != nullptr ? GetManagedWrapper(static_cast<Object*>(transform), transform->GetManagedHandle())
                                : nullptr;
}

TransformHierarchy& HierarchyOf(Transform& transform)
{
    transform.EnsureHierarchy();
    return *transform.GetHierarchy();
}
} // namespace

namespace TransformBindings
{
#define ORVIX_TRANSFORM_GETTER(NAME, TYPE, CALL)                                                                       \
    void NAME(ManagedObjectRef self, TYPE* out)                                                                        \
    {                                                                                                                  \
        if (Transform* transform = SelfOrRaise(self))                                                                  \
            *out = transform->CALL();                                                                                  \
    }
#define ORVIX_TRANSFORM_SETTER(NAME, TYPE, CALL)                                                                       \
    void NAME(ManagedObjectRef self, const TYPE& value)                                                                \
    {                                                                                                                  \
        if (Transform* transform = SelfOrRaise(self))                                                                  \
            transform->CALL(value);                                                                                    \
    }
#define ORVIX_TRANSFORM_CONVERSION(NAME, CALL)                                                                         \
    void NAME(ManagedObjectRef self, const Vector3f& v, Vector3f* out)                                                 \
    {                                                                                                                  \
        if (Transform* transform = SelfOrRaise(self))                                                                  \
            *out = transform->CALL(v);                                                                                 \
    }

ORVIX_TRANSFORM_GETTER(INTERNAL_get_position, Vector3f, GetPosition)
ORVIX_TRANSFORM_SETTER(INTERNAL_set_position, Vector3f, SetPosition)
ORVIX_TRANSFORM_GETTER(INTERNAL_get_localPosition, Vector3f, GetLocalPosition)
ORVIX_TRANSFORM_SETTER(INTERNAL_set_localPosition, Vector3f, SetLocalPosition)
ORVIX_TRANSFORM_GETTER(INTERNAL_get_rotation, Quaternionf, GetRotation)
ORVIX_TRANSFORM_SETTER(INTERNAL_set_rotation, Quaternionf, SetRotation)
ORVIX_TRANSFORM_GETTER(INTERNAL_get_localRotation, Quaternionf, GetLocalRotation)
ORVIX_TRANSFORM_SETTER(INTERNAL_set_localRotation, Quaternionf, SetLocalRotation)
ORVIX_TRANSFORM_GETTER(INTERNAL_get_localScale, Vector3f, GetLocalScale)
ORVIX_TRANSFORM_SETTER(INTERNAL_set_localScale, Vector3f, SetLocalScale)
ORVIX_TRANSFORM_GETTER(INTERNAL_get_lossyScale, Vector3f, GetWorldScaleLossy)
ORVIX_TRANSFORM_GETTER(INTERNAL_get_worldToLocalMatrix, Matrix4x4f, GetWorldToLocalMatrix)
ORVIX_TRANSFORM_GETTER(INTERNAL_get_localToWorldMatrix, Matrix4x4f, GetLocalToWorldMatrix)
ORVIX_TRANSFORM_CONVERSION(INTERNAL_CALL_TransformDirection, TransformDirection)
ORVIX_TRANSFORM_CONVERSION(INTERNAL_CALL_InverseTransformDirection, InverseTransformDirection)
ORVIX_TRANSFORM_CONVERSION(INTERNAL_CALL_TransformVector, TransformVector)
ORVIX_TRANSFORM_CONVERSION(INTERNAL_CALL_InverseTransformVector, InverseTransformVector)
ORVIX_TRANSFORM_CONVERSION(INTERNAL_CALL_TransformPoint, TransformPoint)
ORVIX_TRANSFORM_CONVERSION(INTERNAL_CALL_InverseTransformPoint, InverseTransformPoint)

#undef ORVIX_TRANSFORM_GETTER
#undef ORVIX_TRANSFORM_SETTER
#undef ORVIX_TRANSFORM_CONVERSION

void INTERNAL_CALL_GetLocalEulerAngles(ManagedObjectRef self, int32_t order, Vector3f* out)
{
    if (Transform* transform = SelfOrRaise(self))
        *out = transform->GetLocalEulerAngles(order);
}

void INTERNAL_CALL_SetLocalEulerAngles(ManagedObjectRef self, const Vector3f& degrees, int32_t order)
{
    if (Transform* transform = SelfOrRaise(self))
        transform->SetLocalEulerAngles(degrees, order);
}

void INTERNAL_CALL_SetPositionAndRotation(ManagedObjectRef self, const Vector3f& position, const Quaternionf& rotation)
{
    if (Transform* transform = SelfOrRaise(self))
        transform->SetPositionAndRotation(position, rotation);
}

void INTERNAL_CALL_RotateAroundLocal(ManagedObjectRef self, const Vector3f& axis, float angle)
{
    if (Transform* transform = SelfOrRaise(self))
        transform->RotateAroundLocal(axis, angle);
}

void INTERNAL_CALL_RotateAround(ManagedObjectRef self, const Vector3f& worldAxis, float angle)
{
    if (Transform* transform = SelfOrRaise(self))
        transform->RotateAround(worldAxis, angle);
}

void INTERNAL_CALL_RotateAroundInternal(ManagedObjectRef self, const Vector3f& worldAxis, float angle)
{
    INTERNAL_CALL_RotateAround(self, worldAxis, angle);
}

void INTERNAL_CALL_LookAt(ManagedObjectRef self, const Vector3f& worldPosition, const Vector3f& worldUp)
{
    Transform* transform = SelfOrRaise(self);
    if (transform == nullptr)
        return;
    const Vector3f direction = worldPosition - transform->GetPosition();
    Quaternionf rotation = Quaternionf::identity();
    if (!LookRotationToQuaternion(direction, worldUp, rotation))
    {
        // Forward parallel to up still turns +z onto the direction; a target
        // at the Transform's own position leaves the rotation alone.
        const float length = Magnitude(direction);
        if (!(length > 1e-5f))
            return;
        Matrix3x3f m;
        m.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), direction / length);
        Matrix3x3ToQuaternion(m, rotation);
    }
    transform->SetRotation(rotation);
}

bool get_hasChanged(ManagedObjectRef self)
{
    Transform* transform = SelfOrRaise(self);
    return transform != nullptr && transform->GetHasChanged();
}

void set_hasChanged(ManagedObjectRef self, uint8_t value)
{
    if (Transform* transform = SelfOrRaise(self))
        transform->SetHasChanged(value != 0);
}

ManagedObjectRef get_parentInternal(ManagedObjectRef self)
{
    Transform* transform = SelfOrRaise(self);
    return transform != nullptr ? WrapperOf(transform->GetParent()) : nullptr;
}

void set_parentInternal(ManagedObjectRef self, ManagedObjectRef parent)
{
    // A refusal is not reported to scripts.
    if (Transform* transform = SelfOrRaise(self))
        transform->SetParent(NativeTransform(parent), kSetParentKeepWorldPose);
}

void SetParent(ManagedObjectRef self, ManagedObjectRef parent, uint8_t worldPositionStays)
{
    if (Transform* transform = SelfOrRaise(self))
        transform->SetParent(NativeTransform(parent),
                             worldPositionStays != 0 ? kSetParentKeepWorldPose : kSetParentKeepLocal);
}

ManagedObjectRef get_root(ManagedObjectRef self)
{
    Transform* transform = SelfOrRaise(self);
    return transform != nullptr ? WrapperOf(transform->GetRoot()) : nullptr;
}

bool IsChildOf(ManagedObjectRef self, ManagedObjectRef parent)
{
    Transform* transform = SelfOrRaise(self);
    if (transform == nullptr)
        return false;
    Transform* other = SelfOrRaise(parent);
    return other != nullptr && transform->IsChildOf(*other);
}

int32_t get_childCount(ManagedObjectRef self)
{
    Transform* transform = SelfOrRaise(self);
    return transform != nullptr ? static_cast<int32_t>(transform->GetChildrenCount()) : 0;
}

int32_t GetChildCount(ManagedObjectRef self)
{
    return get_childCount(self);
}

ManagedObjectRef GetChild(ManagedObjectRef self, int32_t index)
{
    Transform* transform = SelfOrRaise(self);
    if (transform == nullptr)
        return nullptr;
    if (index < 0 || static_cast<size_t>(index) >= transform->GetChildrenCount())
    {
        RaiseEngineException("Transform child out of bounds");
        return nullptr;
    }
    return WrapperOf(&transform->GetChild(static_cast<size_t>(index)));
}

int32_t GetSiblingIndex(ManagedObjectRef self)
{
    Transform* transform = SelfOrRaise(self);
    return transform != nullptr ? transform->GetSiblingIndex() : 0;
}

void SetSiblingIndex(ManagedObjectRef self, int32_t index)
{
    if (Transform* transform = SelfOrRaise(self))
        transform->SetSiblingIndex(index);
}

void SetAsFirstSibling(ManagedObjectRef self)
{
    SetSiblingIndex(self, 0);
}

void SetAsLastSibling(ManagedObjectRef self)
{
    // Clamped to the last position; the last child is still re-inserted.
    SetSiblingIndex(self, 2147483647);
}

void DetachChildren(ManagedObjectRef self)
{
    Transform* transform = SelfOrRaise(self);
    if (transform == nullptr)
        return;
    // A refused child stays first in the list; stopping there keeps the loop finite.
    while (transform->GetChildrenCount() != 0)
    {
        if (!transform->GetChild(0).SetParent(nullptr, kSetParentKeepWorldPose))
            return;
    }
}

ManagedObjectRef Find(ManagedObjectRef self, ManagedStringRef name)
{
    Transform* transform = SelfOrRaise(self);
    if (transform == nullptr)
        return nullptr;
    EngineString path;
    EngineStringFromManagedRef(path, name);
    return WrapperOf(transform->Find(path.c_str(), false));
}

int32_t get_hierarchyCapacity(ManagedObjectRef self)
{
    Transform* transform = SelfOrRaise(self);
    return transform != nullptr ? static_cast<int32_t>(HierarchyOf(*transform).capacity) : 0;
}

int32_t get_hierarchyCount(ManagedObjectRef self)
{
    Transform* transform = SelfOrRaise(self);
    return transform != nullptr ? static_cast<int32_t>(HierarchyOf(*transform).GetNodeCount()) : 0;
}

void set_hierarchyCapacity(ManagedObjectRef self, int32_t value)
{
    Transform* transform = SelfOrRaise(self);
    if (transform == nullptr)
        return;
    const int32_t count = static_cast<int32_t>(HierarchyOf(*transform).GetNodeCount());
    if (value < count)
    {
        EngineString text = PrintfToString(
            "Changing desired transform hierarchy capacity (%i) to the current transform count (%i)", value, count);
        LogMessage(text.c_str(), 0, "", __LINE__, kLogModeScriptWarning, 0, 0, 0);
        value = count;
    }
    transform->SetHierarchyCapacity(static_cast<uint32_t>(value));
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Transform::INTERNAL_get_position", InternalCallAddress(&INTERNAL_get_position)},
    {"OrvixEngine.Transform::INTERNAL_set_position", InternalCallAddress(&INTERNAL_set_position)},
    {"OrvixEngine.Transform::INTERNAL_get_localPosition", InternalCallAddress(&INTERNAL_get_localPosition)},
    {"OrvixEngine.Transform::INTERNAL_set_localPosition", InternalCallAddress(&INTERNAL_set_localPosition)},
    {"OrvixEngine.Transform::INTERNAL_CALL_GetLocalEulerAngles",
     InternalCallAddress(&INTERNAL_CALL_GetLocalEulerAngles)},
    {"OrvixEngine.Transform::INTERNAL_CALL_SetLocalEulerAngles",
     InternalCallAddress(&INTERNAL_CALL_SetLocalEulerAngles)},
    {"OrvixEngine.Transform::INTERNAL_get_rotation", InternalCallAddress(&INTERNAL_get_rotation)},
    {"OrvixEngine.Transform::INTERNAL_set_rotation", InternalCallAddress(&INTERNAL_set_rotation)},
    {"OrvixEngine.Transform::INTERNAL_get_localRotation", InternalCallAddress(&INTERNAL_get_localRotation)},
    {"OrvixEngine.Transform::INTERNAL_set_localRotation", InternalCallAddress(&INTERNAL_set_localRotation)},
    {"OrvixEngine.Transform::INTERNAL_get_localScale", InternalCallAddress(&INTERNAL_get_localScale)},
    {"OrvixEngine.Transform::INTERNAL_set_localScale", InternalCallAddress(&INTERNAL_set_localScale)},
    {"OrvixEngine.Transform::INTERNAL_get_lossyScale", InternalCallAddress(&INTERNAL_get_lossyScale)},
    {"OrvixEngine.Transform::INTERNAL_CALL_SetPositionAndRotation",
     InternalCallAddress(&INTERNAL_CALL_SetPositionAndRotation)},
    {"OrvixEngine.Transform::INTERNAL_get_worldToLocalMatrix", InternalCallAddress(&INTERNAL_get_worldToLocalMatrix)},
    {"OrvixEngine.Transform::INTERNAL_get_localToWorldMatrix", InternalCallAddress(&INTERNAL_get_localToWorldMatrix)},
    {"OrvixEngine.Transform::INTERNAL_CALL_TransformDirection", InternalCallAddress(&INTERNAL_CALL_TransformDirection)},
    {"OrvixEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
     InternalCallAddress(&INTERNAL_CALL_InverseTransformDirection)},
    {"OrvixEngine.Transform::INTERNAL_CALL_TransformVector", InternalCallAddress(&INTERNAL_CALL_TransformVector)},
    {"OrvixEngine.Transform::INTERNAL_CALL_InverseTransformVector",
     InternalCallAddress(&INTERNAL_CALL_InverseTransformVector)},
    {"OrvixEngine.Transform::INTERNAL_CALL_TransformPoint", InternalCallAddress(&INTERNAL_CALL_TransformPoint)},
    {"OrvixEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
     InternalCallAddress(&INTERNAL_CALL_InverseTransformPoint)},
    {"OrvixEngine.Transform::INTERNAL_CALL_RotateAroundLocal", InternalCallAddress(&INTERNAL_CALL_RotateAroundLocal)},
    {"OrvixEngine.Transform::INTERNAL_CALL_RotateAround", InternalCallAddress(&INTERNAL_CALL_RotateAround)},
    {"OrvixEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
     InternalCallAddress(&INTERNAL_CALL_RotateAroundInternal)},
    {"OrvixEngine.Transform::INTERNAL_CALL_LookAt", InternalCallAddress(&INTERNAL_CALL_LookAt)},
    {"OrvixEngine.Transform::get_hasChanged", InternalCallAddress(&get_hasChanged)},
    {"OrvixEngine.Transform::set_hasChanged", InternalCallAddress(&set_hasChanged)},
    {"OrvixEngine.Transform::get_parentInternal", InternalCallAddress(&get_parentInternal)},
    {"OrvixEngine.Transform::set_parentInternal", InternalCallAddress(&set_parentInternal)},
    {"OrvixEngine.Transform::SetParent", InternalCallAddress(&SetParent)},
    {"OrvixEngine.Transform::get_root", InternalCallAddress(&get_root)},
    {"OrvixEngine.Transform::IsChildOf", InternalCallAddress(&IsChildOf)},
    {"OrvixEngine.Transform::get_childCount", InternalCallAddress(&get_childCount)},
    {"OrvixEngine.Transform::GetChildCount", InternalCallAddress(&GetChildCount)},
    {"OrvixEngine.Transform::GetChild", InternalCallAddress(&GetChild)},
    {"OrvixEngine.Transform::GetSiblingIndex", InternalCallAddress(&GetSiblingIndex)},
    {"OrvixEngine.Transform::SetSiblingIndex", InternalCallAddress(&SetSiblingIndex)},
    {"OrvixEngine.Transform::SetAsFirstSibling", InternalCallAddress(&SetAsFirstSibling)},
    {"OrvixEngine.Transform::SetAsLastSibling", InternalCallAddress(&SetAsLastSibling)},
    {"OrvixEngine.Transform::DetachChildren", InternalCallAddress(&DetachChildren)},
    {"OrvixEngine.Transform::Find", InternalCallAddress(&Find)},
    {"OrvixEngine.Transform::get_hierarchyCapacity", InternalCallAddress(&get_hierarchyCapacity)},
    {"OrvixEngine.Transform::get_hierarchyCount", InternalCallAddress(&get_hierarchyCount)},
    {"OrvixEngine.Transform::set_hierarchyCapacity", InternalCallAddress(&set_hierarchyCapacity)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace TransformBindings
