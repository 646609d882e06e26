#pragma once
// The component that places a GameObject in space and in the scene tree. The
// object holds the tree links (father, ordered children), its node in the
// TransformHierarchy of its root and a serialized copy of its local values;
// the live values sit in the hierarchy. World values are never cached.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/TransformHierarchy.h"

class EngineString;
class SceneRecord;
class Transform;
struct MessageData;
struct MessageDescriptor;

// Links a root Transform into its scene's list of roots; owned by the scene
// code, which sets previous/next. Unlinked while previous is null.
struct TransformSceneRootLink
{
    TransformSceneRootLink* previous = nullptr;
    TransformSceneRootLink* next = nullptr;
    Transform* owner = nullptr;
    bool IsLinked() const { return previous != nullptr; }
};

// The scene services Transforms use, installed by the scene layer above.
struct TransformSceneCalls
{
    // The scene on top of the loading stack, else the active scene; null
    // when there is none.
    SceneRecord* (*getLoadingOrActiveScene)();
    SceneRecord* (*getActiveScene)();
    void (*addRootToScene)(SceneRecord* scene, Transform& transform);
    void (*removeRootFromScene)(Transform& transform);
};
void SetTransformSceneCalls(const TransformSceneCalls* calls);
const TransformSceneCalls* GetTransformSceneCalls();

enum TransformSetParentFlags : uint32_t
{
    kSetParentKeepWorldPose = 0x1,
    kSetParentKeepLocal = 0x2,
};

class Transform : public Component
{
public:
    Transform(MemoryLabel label, ObjectCreationMode mode);
    ~Transform() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    // Transform's own last virtual operation; RectTransform extends it.
    virtual void ResetExtendedTransformData();

    // Storage.
    TransformHierarchy* GetHierarchy() const { return m_Hierarchy; }
    TransformHierarchyRef GetHierarchyRef() const { return TransformHierarchyRef{m_Hierarchy, m_NodeIndex}; }
    uint32_t GetNodeIndex() const { return m_NodeIndex; }
    int32_t GetNode() const { return static_cast<int32_t>(m_NodeIndex); }
    void SetHierarchyRefInternal(TransformHierarchy* hierarchy, uint32_t node)
    {
        m_Hierarchy = hierarchy;
        m_NodeIndex = node;
    }
    void SetSystemInterested(int32_t system, bool interested);
    void SetHierarchySystemInterested(int32_t system, bool interested);
    static uint64_t GetKeptInterestMask();
    static uint64_t GetHasChangedMask();
    static uint32_t GetKeptHierarchyInterestMask();
    static int32_t GetHasChangedSystem();
    int32_t CountSubtree() const;
    void EnsureHierarchy();
    void SetHierarchyCapacity(uint32_t capacity);
    void EnsureHierarchyCapacity(uint32_t extraNodes);
    int32_t GetLastDescendant() const;
    void CopyHierarchyToSerialized();
    void CopySerializedToHierarchy();
    void DismantleHierarchy();
    void UpdateRectTransformInterest();
    size_t FindInParentChildren() const;
    SceneRecord* GetScene() const;

    // Tree links.
    Transform* GetParent() const { return m_Father; }
    size_t GetChildrenCount() const { return m_Children.size(); }
    Transform& GetChild(size_t index) const { return *m_Children[index]; }
    dynamic_array<Transform*>& GetChildrenInternal() { return m_Children; }
    const dynamic_array<Transform*>& GetChildrenInternal() const { return m_Children; }
    void SetParentInternal(Transform* father) { m_Father = father; }
    TransformSceneRootLink& GetSceneRootLink() { return m_SceneRootLink; }
    SceneRecord* GetSceneInternal() const { return m_Scene; }
    void SetSceneInternal(SceneRecord* scene) { m_Scene = scene; }

    // Serialized copies (the hierarchy is authoritative once built).
    const Vector3f& GetSerializedLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetSerializedLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetSerializedLocalScale() const { return m_LocalScale; }
    void SetSerializedLocalValues(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        m_LocalPosition = position;
        m_LocalRotation = rotation;
        m_LocalScale = scale;
    }

    // Local and world space. Before the hierarchy exists (AwakeAfterLoad
    // builds it) the local values and the world position and rotation are
    // the serialized ones; the matrices and conversions need the hierarchy.
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScaleMatrix() const;
    Vector3f GetWorldScaleLossy() const;
    uint32_t GetWorldTransformType() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    void WriteLocalToWorldMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix3x3f GetWorldToLocalRotationAndScale() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    Vector3f TransformPoint(const Vector3f& v) const;
    Vector3f TransformVector(const Vector3f& v) const;
    Vector3f TransformDirection(const Vector3f& v) const;
    Vector3f InverseTransformPoint(const Vector3f& v) const;
    Vector3f InverseTransformVector(const Vector3f& v) const;
    Vector3f InverseTransformDirection(const Vector3f& v) const;
    // Degrees.
    Vector3f GetLocalEulerAngles(int32_t order) const;
    Vector3f CalculatePositionOfLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint) const;
    bool GetHasChanged() const;

    // Writes: an equal value marks and queues nothing.
    void SetLocalPosition(const Vector3f& v);
    void SetPosition(const Vector3f& v);
    void SetLocalRotation(const Quaternionf& r);
    void SetRotation(const Quaternionf& r);
    void SetLocalScale(const Vector3f& v);
    void SetPositionAndRotation(const Vector3f& v, const Quaternionf& r);
    void SetLocalPositionRotationScale(const Vector3f& v, const Quaternionf& r, const Vector3f& s);
    void SetLocalEulerAngles(const Vector3f& degrees, int32_t order);
    void RotateAroundLocal(const Vector3f& axis, float angle);
    void RotateAround(const Vector3f& worldAxis, float angle);
    void SetPositionOfLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint);
    void SetHasChanged(bool flag);

    // Mark but never queue.
    void SetLocalPositionNoDispatch(const Vector3f& v, uint64_t extra);
    void SetLocalRotationNoDispatch(const Quaternionf& r, uint64_t extra);
    void SetLocalScaleNoDispatch(const Vector3f& v, uint64_t extra);
    void SetLocalPositionExcluding(const Vector3f& v, uint64_t excluded);
    void SetPositionNoDispatch(const Vector3f& v);
    void SetRotationNoDispatch(const Quaternionf& r);
    void SetPositionAndRotationNoDispatch(const Vector3f& v, const Quaternionf& r);
    void SnapLocalPositionAndScale();
    void MarkScaleChanged();
    void QueueChangeDispatch();

    // Tree editing and queries.
    bool SetParent(Transform* parent, uint32_t flags = kSetParentKeepWorldPose);
    void SetSiblingIndex(int32_t index);
    void SetSiblingAfter(Transform* sibling);
    int32_t GetSiblingIndex() const;
    Transform* GetPreviousSibling() const;
    void DetachOnDestroy();
    void BroadcastMessage(const MessageDescriptor& message, MessageData& data);
    void SendParentChanged();
    void SendChildrenChangedToFather();
    bool IsChildOf(const Transform& other) const;
    Transform* GetRoot();
    int32_t GetDepth() const;
    bool IsSceneRoot() const;
    Transform* Find(const char* path, bool activeOnly);
    Transform* FindDescendantByName(const char* name);

protected:
    // Change marks shared by the setters; both return whether anything changed.
    bool WriteLocalPosition(const Vector3f& v, uint64_t mask);
    bool WriteLocalRotation(const Quaternionf& r, uint64_t mask);
    bool WriteLocalScale(const Vector3f& v, uint64_t mask);
    uint64_t PositionMask() const;
    uint64_t RotationMask() const;
    uint64_t ScaleMask() const;

private:
    friend struct TransformHierarchy;
    friend struct TransformTransfers;
    friend void BuildTransformHierarchy(Transform& transform);

    TransformHierarchy* m_Hierarchy;
    uint32_t m_NodeIndex;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    dynamic_array<Transform*> m_Children;
    Transform* m_Father;
    TransformSceneRootLink m_SceneRootLink;
    SceneRecord* m_Scene;
};

// (Re)builds the hierarchy of the Transform's root from the Transform objects.
void BuildTransformHierarchy(Transform& transform);
// Makes the world pose local to the node's parent and stores it; the scale
// is solved from the world scale matrix. Returns whether anything changed.
bool SetWorldPose(TransformHierarchy& hierarchy, int32_t node, const Vector3f& position, const Quaternionf& rotation,
                  const Matrix3x3f& worldScale);
// Converts world values into the space of `node` (the node itself included).
void WorldPoseToParentSpace(const TransformHierarchy& hierarchy, int32_t node, Vector3f& position,
                            Quaternionf& rotation);

EngineString CalculateTransformPath(const Transform* transform, const Transform* root);
void AppendPathComponent(EngineString& path, const char* name);
Transform* FindGameObjectByPath(const char* path);

extern MessageDescriptor kBeforeTransformParentChangedMessage;
extern MessageDescriptor kTransformParentChangedMessage;
extern MessageDescriptor kTransformChildrenChangedMessage;

void RegisterTransformClass();
