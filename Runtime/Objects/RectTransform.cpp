#include "Runtime/Objects/RectTransform.h"

#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/RectTransformAnimationBinding.h"
#include "Runtime/Objects/TransformChangeDispatch.h"
#include "Runtime/Objects/TransformHierarchyChangeDispatch.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/FieldRenameRegistry.h"

MessageDescriptor kRectTransformDimensionsChangeMessage;
MessageDescriptor kRectTransformRemovedMessage;

namespace
{
TypeRecord s_RectTransformType = ORVIX_UNREGISTERED_TYPE_RECORD;
int32_t s_ChangeSystem = -1;
int32_t s_HierarchySystem = -1;
RectTransformManagedCall s_ReapplyCall = nullptr;
const RectTransformSpriteCalls* s_SpriteCalls = nullptr;

constexpr int32_t kScriptingManagerIndex = 5;
const Vector2f kDefaultAnchor(0.5f, 0.5f);
const Vector2f kDefaultSizeDelta(100.0f, 100.0f);
const Vector2f kDefaultPivot(0.5f, 0.5f);

const bool g_RectTransformMessagesCreated = [] {
    MessageDescriptor::Init(kRectTransformDimensionsChangeMessage, "OnRectTransformDimensionsChange",
                            kMessageToScripts, nullptr, nullptr);
    MessageDescriptor::Init(kRectTransformRemovedMessage, "OnRectTransformRemoved", kMessageToScripts, nullptr,
                            nullptr);
    return true;
}();

void InitializeRectTransformClass()
{
    RegisterRenamedSerializedField("RectTransform", "m_Position", "m_AnchoredPosition");
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        if (s_ChangeSystem == -1)
            s_ChangeSystem = dispatch->RegisterSystem(kTransformChangePosition);
    }
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
    {
        if (s_HierarchySystem == -1)
            s_HierarchySystem = dispatch->RegisterSystem(kHierarchyChangeParent, &RectTransform::OnParentChanged);
    }
    CreateRectTransformAnimationBinding(&s_RectTransformType);
}

void CleanupRectTransformClass()
{
    // The systems go back with the class: dispatches made anew later give
    // the next initialisation bits of their own.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->UnregisterSystem(s_ChangeSystem);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        dispatch->UnregisterSystem(s_HierarchySystem);
    s_ChangeSystem = -1;
    s_HierarchySystem = -1;
    DestroyRectTransformAnimationBinding();
}

bool IsRect(const Transform* t)
{
    return t != nullptr && t->GetType()->IsDerivedFrom(RectTransform::GetClassType());
}

uint64_t ChangeSystemBit()
{
    return s_ChangeSystem >= 0 ? uint64_t(1) << s_ChangeSystem : 0;
}
} // namespace

bool RectTransformFloatsEqual(float a, float b)
{
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    if ((ia < 0) != (ib < 0))
        return a == b;
    const int64_t difference = static_cast<int64_t>(ia) - static_cast<int64_t>(ib);
    return difference <= 10 && difference >= -10;
}

bool RectTransformVectorsEqual(const Vector2f& a, const Vector2f& b)
{
    return RectTransformFloatsEqual(a.x, b.x) && RectTransformFloatsEqual(a.y, b.y);
}

void SetRectTransformReapplyDrivenPropertiesCall(RectTransformManagedCall call)
{
    s_ReapplyCall = call;
}

void SetRectTransformSpriteCalls(const RectTransformSpriteCalls* calls)
{
    s_SpriteCalls = calls;
}

int32_t RectTransform::GetChangeSystem()
{
    return s_ChangeSystem;
}

int32_t RectTransform::GetHierarchySystem()
{
    return s_HierarchySystem;
}

RectTransform::RectTransform(MemoryLabel label, ObjectCreationMode mode)
    : Transform(label, mode), m_Rect(0.0f, 0.0f, 0.0f, 0.0f), m_AnchorMin(kDefaultAnchor), m_AnchorMax(kDefaultAnchor),
      m_AnchoredPosition(0.0f, 0.0f), m_SizeDelta(kDefaultSizeDelta), m_Pivot(kDefaultPivot), m_RectDirty(true)
{
}

RectTransform::~RectTransform() = default;

const TypeRecord* RectTransform::GetClassType()
{
    return &s_RectTransformType;
}

const TypeRecord* RectTransform::GetType() const
{
    return &s_RectTransformType;
}

void RectTransform::Reset()
{
    Transform::Reset();
    m_AnchorMin = kDefaultAnchor;
    m_AnchorMax = kDefaultAnchor;
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = kDefaultSizeDelta;
    m_Pivot = kDefaultPivot;
    m_RectDirty = true;
}

void RectTransform::ResetExtendedTransformData()
{
    Transform::ResetExtendedTransformData();
    m_AnchorMin = kDefaultAnchor;
    m_AnchorMax = kDefaultAnchor;
    m_SizeDelta = kDefaultSizeDelta;
    m_Pivot = kDefaultPivot;
    m_RectDirty = true;
    AdjustDefaultsAfterReset();
}

void RectTransform::SetStoredValues(const Vector2f& anchorMin, const Vector2f& anchorMax,
                                    const Vector2f& anchoredPosition, const Vector2f& sizeDelta, const Vector2f& pivot)
{
    m_AnchorMin = anchorMin;
    m_AnchorMax = anchorMax;
    m_AnchoredPosition = anchoredPosition;
    m_SizeDelta = sizeDelta;
    m_Pivot = pivot;
    m_RectDirty = true;
}

void RectTransform::AwakeAfterLoad(int32_t mode)
{
    Transform::AwakeAfterLoad(mode);
    if (GetHierarchy() == nullptr)
        return;
    const bool notify = (mode & (0x1 | 0x4 | 0x8)) == 0;
    if ((mode & 0x8) != 0)
        UpdateIfTransformDispatchIsDirty();
    const uint32_t flags = UpdateRectTransform();
    if ((flags & 0x1) != 0 && notify)
        QueueChangeDispatch();
    if ((flags & 0x2) != 0)
        PropagateRectChange(notify);
    if ((notify || mode == 8) && IsGameManagerLoaded(kScriptingManagerIndex))
        SendReapplyDrivenProperties();
}

void RectTransform::Deactivate(int32_t deactivationMode)
{
    Transform::Deactivate(deactivationMode);
    if (deactivationMode == 1)
    {
        MessageData data;
        BroadcastMessage(kRectTransformRemovedMessage, data);
    }
    if (IsGameManagerLoaded(kScriptingManagerIndex))
        SendReapplyDrivenProperties();
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (s_ReapplyCall != nullptr)
        s_ReapplyCall(*this);
}

void RectTransform::AdjustDefaultsAfterReset()
{
    if (GetGameObjectPtr() == nullptr || s_SpriteCalls == nullptr || s_SpriteCalls->getSpriteRendererType == nullptr)
        return;
    const TypeRecord* rendererType = s_SpriteCalls->getSpriteRendererType();
    Component* renderer = rendererType != nullptr ? GetGameObjectPtr()->QueryComponentByType(rendererType) : nullptr;
    if (renderer == nullptr)
        return;
    float width = 0.0f, height = 0.0f, pixelsPerUnit = 1.0f;
    Vector3f center(0.0f, 0.0f, 0.0f), extents(0.0f, 0.0f, 0.0f);
    const bool hasSprite = s_SpriteCalls->getSpriteOfRenderer != nullptr &&
                           s_SpriteCalls->getSpriteOfRenderer(*renderer, width, height, pixelsPerUnit, center, extents);
    if (!hasSprite)
    {
        const Vector2f unit(1.0f, 1.0f);
        if (!RectTransformVectorsEqual(m_SizeDelta, unit))
        {
            UpdateIfTransformDispatchIsDirty();
            m_SizeDelta = unit;
            UpdateAndNotify(true);
        }
        return;
    }
    const float w = width / pixelsPerUnit;
    const float h = height / pixelsPerUnit;
    const Vector2f size(w, h);
    if (!RectTransformVectorsEqual(m_SizeDelta, size))
    {
        UpdateIfTransformDispatchIsDirty();
        m_SizeDelta = size;
        UpdateAndNotify(true);
    }
    if (w != 0.0f && h != 0.0f)
    {
        const Vector2f pivot(-(center.x - extents.x) / w, -(center.y - extents.y) / h);
        if (!RectTransformVectorsEqual(m_Pivot, pivot))
        {
            UpdateIfTransformDispatchIsDirty();
            m_Pivot = pivot;
            UpdateAndNotify(true);
        }
    }
}

Vector2f RectTransform::GetAnchorMin()
{
    UpdateIfTransformDispatchIsDirty();
    return m_AnchorMin;
}

Vector2f RectTransform::GetAnchorMax()
{
    UpdateIfTransformDispatchIsDirty();
    return m_AnchorMax;
}

Vector2f RectTransform::GetAnchoredPosition()
{
    UpdateIfTransformDispatchIsDirty();
    return m_AnchoredPosition;
}

Vector2f RectTransform::GetSizeDelta()
{
    UpdateIfTransformDispatchIsDirty();
    return m_SizeDelta;
}

Vector2f RectTransform::GetPivot()
{
    UpdateIfTransformDispatchIsDirty();
    return m_Pivot;
}

void RectTransform::SetValue(Vector2f& field, const Vector2f& value)
{
    if (RectTransformVectorsEqual(field, value))
        return;
    UpdateIfTransformDispatchIsDirty();
    field = value;
    UpdateAndNotify(true);
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetValue(m_AnchorMin, value);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetValue(m_AnchorMax, value);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetValue(m_AnchoredPosition, value);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetValue(m_SizeDelta, value);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    SetValue(m_Pivot, value);
}

Rectf RectTransform::GetRect()
{
    UpdateIfTransformDispatchIsDirty();
    if (m_RectDirty && GetHierarchy() != nullptr && (UpdateRectTransform() & 0x2) != 0)
        PropagateRectChange(false);
    return m_Rect;
}

void RectTransform::GetLocalCorners(Vector3f (&corners)[4])
{
    const Rectf r = GetRect();
    corners[0] = Vector3f(r.x, r.y, 0.0f);
    corners[1] = Vector3f(r.x, r.y + r.height, 0.0f);
    corners[2] = Vector3f(r.x + r.width, r.y + r.height, 0.0f);
    corners[3] = Vector3f(r.x + r.width, r.y, 0.0f);
}

void RectTransform::GetWorldCorners(Vector3f (&corners)[4])
{
    GetLocalCorners(corners);
    for (Vector3f& corner : corners)
        corner = TransformPoint(corner);
}

void RectTransform::GetSizeAndWorldPosition(Vector3f& worldPosition, Vector2f& size)
{
    const Rectf r = GetRect();
    size = Vector2f(r.width, r.height);
    worldPosition = GetPosition();
}

Rectf RectTransform::GetParentRect()
{
    Transform* parent = GetParent();
    if (!IsRect(parent))
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    RectTransform* rectParent = static_cast<RectTransform*>(parent);
    if (rectParent->m_RectDirty && rectParent->GetHierarchy() != nullptr &&
        (rectParent->UpdateRectTransform() & 0x2) != 0)
        rectParent->PropagateRectChange(false);
    return rectParent->m_Rect;
}

Vector2f RectTransform::ComputeLocalXY(const Rectf& parent) const
{
    Vector2f out;
    const float parentPosition[2] = {parent.x, parent.y};
    const float parentSize[2] = {parent.width, parent.height};
    for (int a = 0; a < 2; ++a)
    {
        const float aMin = m_AnchorMin[a] * parentSize[a] + parentPosition[a];
        const float aMax = m_AnchorMax[a] * parentSize[a] + parentPosition[a];
        const float corner = (aMin + m_AnchoredPosition[a]) - m_Pivot[a] * m_SizeDelta[a];
        const float size = m_SizeDelta[a] + (aMax - aMin);
        out[a] = size * m_Pivot[a] + corner;
    }
    return out;
}

uint32_t RectTransform::UpdateRectTransform()
{
    uint32_t flags = 0;
    const Vector3f v = GetLocalPosition();
    const Rectf parent = GetParentRect();
    const Vector2f local = ComputeLocalXY(parent);
    if (!(local.x == v.x) || !(local.y == v.y))
    {
        SetLocalPositionExcluding(Vector3f(local.x, local.y, v.z), ChangeSystemBit());
        QueueChangeDispatch();
        flags |= 0x1;
    }
    const Rectf p = GetParentRect();
    const float width = (m_AnchorMax.x - m_AnchorMin.x) * p.width + m_SizeDelta.x;
    const float height = (m_AnchorMax.y - m_AnchorMin.y) * p.height + m_SizeDelta.y;
    const Rectf rect(-width * m_Pivot.x, -height * m_Pivot.y, width, height);
    if (!(rect.x == m_Rect.x) || !(rect.y == m_Rect.y) || !(rect.width == m_Rect.width) ||
        !(rect.height == m_Rect.height))
    {
        m_Rect = rect;
        flags |= 0x2;
    }
    m_RectDirty = false;
    return flags;
}

void RectTransform::PropagateRectChange(bool notify)
{
    for (size_t i = 0; i < GetChildrenCount(); ++i)
    {
        Transform& child = GetChild(i);
        if (!IsRect(&child))
            continue;
        RectTransform& rectChild = static_cast<RectTransform&>(child);
        if (rectChild.GetHierarchy() == nullptr)
            continue;
        const uint32_t flags = rectChild.UpdateRectTransform();
        if (notify && (flags & 0x1) != 0)
            rectChild.QueueChangeDispatch();
        if ((flags & 0x2) != 0)
            rectChild.PropagateRectChange(notify);
    }
    if (notify)
    {
        MessageData data;
        SendMessage(kRectTransformDimensionsChangeMessage, data);
    }
}

void RectTransform::UpdateAndNotify(bool notify)
{
    if (GetHierarchy() == nullptr)
    {
        m_RectDirty = true;
        return;
    }
    const uint32_t flags = UpdateRectTransform();
    if ((flags & 0x1) != 0 && notify)
        QueueChangeDispatch();
    if ((flags & 0x2) != 0)
        PropagateRectChange(notify);
}

void RectTransform::UpdateIfTransformDispatchIsDirty()
{
    TransformHierarchy* hierarchy = GetHierarchy();
    if (hierarchy == nullptr || s_ChangeSystem < 0)
        return;
    if ((hierarchy->changed[GetNodeIndex()] & ChangeSystemBit()) == 0)
        return;
    dynamic_array<TransformHierarchyRef> moved(kMemTempAlloc);
    GetTransformChangeDispatch()->GetChangedTransforms(s_ChangeSystem, moved);
    // Sorted by (hierarchy, depth), not by the ancestor comparison, which is
    // no strict weak order: ancestors are reconciled before descendants.
    SortTransformHierarchyRefs(moved.data(), static_cast<uint32_t>(moved.size()));
    for (const TransformHierarchyRef& ref : moved)
    {
        Transform* t = ref.hierarchy->transforms[ref.nodeIndex];
        if (!IsRect(t))
            continue;
        RectTransform& rect = static_cast<RectTransform&>(*t);
        const Vector3f v = rect.GetLocalPosition();
        const Vector2f p = rect.ComputeLocalXY(rect.GetParentRect());
        const Vector2f candidate((v.x + rect.m_AnchoredPosition.x) - p.x, (v.y + rect.m_AnchoredPosition.y) - p.y);
        if (RectTransformVectorsEqual(candidate, rect.m_AnchoredPosition))
            continue;
        rect.UpdateIfTransformDispatchIsDirty();
        rect.m_AnchoredPosition = candidate;
        rect.UpdateAndNotify(true);
    }
}

void RectTransform::OnParentChanged(const TransformHierarchyRef* transforms, uint32_t count)
{
    if (count == 0)
        return;
    dynamic_array<uint32_t> kept(kMemTempAlloc);
    kept.push_back(0);
    for (uint32_t i = 1; i < count; ++i)
    {
        const TransformHierarchyRef& last = transforms[kept.back()];
        const TransformHierarchyRef& ref = transforms[i];
        bool below = false;
        if (ref.hierarchy == last.hierarchy)
        {
            for (int32_t n = static_cast<int32_t>(ref.nodeIndex); n != -1; n = ref.hierarchy->parentIndices[n])
            {
                if (n == static_cast<int32_t>(last.nodeIndex))
                {
                    below = true;
                    break;
                }
            }
        }
        if (!below)
            kept.push_back(i);
    }
    for (uint32_t index : kept)
    {
        const TransformHierarchyRef& ref = transforms[index];
        Transform* t = ref.hierarchy->transforms[ref.nodeIndex];
        if (!IsRect(t))
            continue;
        RectTransform& rect = static_cast<RectTransform&>(*t);
        const uint32_t flags = rect.UpdateRectTransform();
        if ((flags & 0x1) != 0)
            rect.QueueChangeDispatch();
        if ((flags & 0x2) != 0)
            rect.PropagateRectChange(true);
    }
}

void RectTransform::SetSizeAndWorldPosition(const Vector3f& worldPosition, const Vector2f& size, bool notify)
{
    if (GetHierarchy() == nullptr)
        return;
    const Rectf parent = GetParentRect();
    const float parentSize[2] = {parent.width, parent.height};
    for (int a = 0; a < 2; ++a)
    {
        const float span = (m_AnchorMax[a] - m_AnchorMin[a]) * parentSize[a];
        m_SizeDelta[a] = size[a] - (span + m_SizeDelta[a]) + m_SizeDelta[a];
    }
    UpdateRectTransform();
    const Vector3f d = worldPosition - GetPosition();
    const Matrix4x4f m = GetParent() != nullptr ? GetParent()->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    const uint32_t flags = UpdateRectTransform();
    if ((flags & 0x1) != 0 && notify)
        QueueChangeDispatch();
    if ((flags & 0x2) != 0)
        PropagateRectChange(notify);
}

void RegisterRectTransformClass()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = Transform::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<RectTransform>;
    descriptor.init.className = "RectTransform";
    descriptor.init.classNamespace = "UI";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = 224;
    descriptor.init.size = static_cast<int32_t>(sizeof(RectTransform));
    descriptor.type = &s_RectTransformType;
    descriptor.initializeCallback = &InitializeRectTransformClass;
    descriptor.cleanupCallback = &CleanupRectTransformClass;
    RegisterType(descriptor);
}
