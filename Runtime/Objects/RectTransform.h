#pragma once
// The Transform of user-interface objects: it places a rectangle inside its
// parent's rectangle through anchors, a pivot, an anchored position and a
// size delta, which also decide its local x and y. The rectangle is cached;
// moves made by other code are folded into the anchored position lazily,
// through the change dispatch.
#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Objects/Transform.h"

class RectTransform : public Transform
{
public:
    RectTransform(MemoryLabel label, ObjectCreationMode mode);
    ~RectTransform() override;

    void AwakeAfterLoad(int32_t mode) override;
    void Reset() override;
    void AdjustDefaultsAfterReset() override;
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    void Deactivate(int32_t deactivationMode) override;
    void ResetExtendedTransformData() override;

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    Vector2f GetAnchorMin();
    Vector2f GetAnchorMax();
    Vector2f GetAnchoredPosition();
    Vector2f GetSizeDelta();
    Vector2f GetPivot();
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);
    Rectf GetRect();
    void SetAnchoredPositionWithoutUpdate(const Vector2f& value) { m_AnchoredPosition = value; }
    void GetLocalCorners(Vector3f (&corners)[4]);
    void GetWorldCorners(Vector3f (&corners)[4]);
    void GetSizeAndWorldPosition(Vector3f& worldPosition, Vector2f& size);
    void SetSizeAndWorldPosition(const Vector3f& worldPosition, const Vector2f& size, bool notify);

    // Driven properties are not tracked.
    Object* GetDrivenByObject() const { return nullptr; }
    void SetDrivenByObject(Object*) {}
    int32_t GetDrivenProperties() const { return 0; }
    void SetDrivenProperties(int32_t) {}

    // Bit 0x1: the local position changed; bit 0x2: the cached rect changed.
    uint32_t UpdateRectTransform();
    void PropagateRectChange(bool notify);
    void UpdateAndNotify(bool notify);
    void UpdateIfTransformDispatchIsDirty();
    static void OnParentChanged(const TransformHierarchyRef* transforms, uint32_t count);
    void SendReapplyDrivenProperties();

    bool IsRectDirty() const { return m_RectDirty; }
    const Rectf& GetCachedRect() const { return m_Rect; }
    // The serialized values as they are, without folding pending moves in.
    const Vector2f& GetStoredAnchoredPosition() const { return m_AnchoredPosition; }
    void SetStoredValues(const Vector2f& anchorMin, const Vector2f& anchorMax, const Vector2f& anchoredPosition,
                         const Vector2f& sizeDelta, const Vector2f& pivot);

    static int32_t GetChangeSystem();
    static int32_t GetHierarchySystem();

private:
    friend struct TransformTransfers;

    void SetValue(Vector2f& field, const Vector2f& value);
    // The parent's rect brought up to date; a zero rect without a
    // RectTransform parent.
    Rectf GetParentRect();
    // Step 2 of the update: the local x and y the five values give.
    Vector2f ComputeLocalXY(const Rectf& parent) const;

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    bool m_RectDirty;
};

// Two floats within 10 ULPs of one another (same sign), or equal as floats.
bool RectTransformFloatsEqual(float a, float b);
bool RectTransformVectorsEqual(const Vector2f& a, const Vector2f& b);

// The scripting layer installs the managed "SendReapplyDrivenProperties" call.
using RectTransformManagedCall = void (*)(RectTransform& rectTransform);
void SetRectTransformReapplyDrivenPropertiesCall(RectTransformManagedCall call);

// The sprite services AdjustDefaultsAfterReset uses, installed by the 2D
// rendering layer. The renderer's sprite: false when it has none or it does
// not load.
struct RectTransformSpriteCalls
{
    const TypeRecord* (*getSpriteRendererType)();
    // Sprite rect width and height in pixels, pixels per unit, and local
    // bounds (centre, extents) without offset or flipping.
    bool (*getSpriteOfRenderer)(Component& spriteRenderer, float& rectWidth, float& rectHeight, float& pixelsPerUnit,
                                Vector3f& boundsCenter, Vector3f& boundsExtents);
};
void SetRectTransformSpriteCalls(const RectTransformSpriteCalls* calls);

extern MessageDescriptor kRectTransformDimensionsChangeMessage;
extern MessageDescriptor kRectTransformRemovedMessage;

void RegisterRectTransformClass();
