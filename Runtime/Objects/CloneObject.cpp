#include "Runtime/Objects/CloneObject.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/TextUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Math/Rotations.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectTransformAccess.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/RectTransform.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TransformHierarchy.h"
#include "Runtime/Objects/TransformHierarchyChangeDispatch.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"

namespace
{
constexpr uint32_t kCloneWriteFlags = 0x4000;
constexpr uint32_t kCloneReadFlags = 0x10004080;
constexpr uint32_t kCloneRemapFlags = 0x4080;
constexpr int32_t kCloneAwakeMode = 4;

struct RemapPair
{
    InstanceID source = 0;
    InstanceID clone = 0;
};

// Source IDs to clone IDs, sorted by source once the clone set exists; IDs
// outside the set map to themselves.
class CloneRemapTable : public ReferenceRemapper
{
public:
    CloneRemapTable() : pairs(kMemTempAlloc) { pairs.reserve(64); }

    void Add(const Object& source, const Object& clone)
    {
        RemapPair pair;
        pair.source = source.GetInstanceID();
        pair.clone = clone.GetInstanceID();
        pairs.push_back(pair);
    }
    void Sort()
    {
        std::sort(pairs.begin(), pairs.end(),
                  [](const RemapPair& a, const RemapPair& b) { return a.source < b.source; });
    }
    int32_t Remap(int32_t id, TransferMetaFlags) override
    {
        const RemapPair* found = std::lower_bound(
            pairs.begin(), pairs.end(), id, [](const RemapPair& pair, InstanceID key) { return pair.source < key; });
        return found != pairs.end() && found->source == id ? found->clone : id;
    }

    dynamic_array<RemapPair> pairs;
};

CloneScriptCopier g_CloneScriptCopier = nullptr;

Object* ProduceCloneOf(const Object& source)
{
    Object* clone = ProduceObject(nullptr, source.GetType(), 0, kMemBaseObject, kObjectCreateRegistryLocked);
    if (clone != nullptr && g_CloneScriptCopier != nullptr && source.IsManagedScriptObject())
        g_CloneScriptCopier(*clone, source);
    return clone;
}

void CollectSubtree(Transform& transform, dynamic_array<Transform*>& out)
{
    out.push_back(&transform);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectSubtree(transform.GetChild(i), out);
}

// The transform subtree of root, GameObjects and components alike, linked
// under parent when there is one. Null when a clone cannot be produced.
Transform* CloneHierarchy(Transform& root, Transform* parent, CloneRemapTable& table)
{
    dynamic_array<Transform*> sources(kMemTempAlloc);
    CollectSubtree(root, sources);
    const size_t count = sources.size();
    dynamic_array<Transform*> clones(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        Transform& source = *sources[i];
        GameObject* sourceObject = source.GetGameObjectPtr();
        if (sourceObject == nullptr)
            return nullptr;
        Object* produced = ProduceCloneOf(*sourceObject);
        if (produced == nullptr)
            return nullptr;
        GameObject& cloneObject = static_cast<GameObject&>(*produced);
        table.Add(*sourceObject, cloneObject);
        sourceObject->CopyBasicState(cloneObject);
        Transform* cloneTransform = nullptr;
        for (int c = 0; c < sourceObject->GetComponentCount(); ++c)
        {
            Component* sourceComponent = sourceObject->GetComponentPtrAtIndex(c);
            if (sourceComponent == nullptr)
                continue;
            Object* component = ProduceCloneOf(*sourceComponent);
            if (component == nullptr)
                continue;
            cloneObject.AppendComponentPair(static_cast<Component&>(*component));
            table.Add(*sourceComponent, *component);
            if (sourceComponent == &source)
                cloneTransform = static_cast<Transform*>(component);
        }
        if (cloneTransform == nullptr)
            return nullptr;
        clones.push_back(cloneTransform);
    }

    for (size_t i = 0; i < count; ++i)
    {
        Transform& source = *sources[i];
        Transform& clone = *clones[i];
        clone.SetSerializedLocalValues(source.GetLocalPosition(), source.GetLocalRotation(), source.GetLocalScale());
        Transform* cloneParent = parent;
        if (i != 0)
        {
            // Depth-first order: a node's parent came before it.
            Transform* const* first = sources.begin();
            Transform* const* at = std::find(first, first + i, source.GetParent());
            cloneParent = clones[static_cast<size_t>(at - first)];
        }
        clone.SetParentInternal(cloneParent);
        if (cloneParent != nullptr)
            cloneParent->GetChildrenInternal().push_back(&clone);
    }
    // The clones have no storage yet: the rebuild of the root's hierarchy
    // takes their local values and keeps the parent's nodes as they are.
    BuildTransformHierarchy(*clones[0]);
    return clones[0];
}

// A clone set that could not be completed goes again before it is copied,
// named or awoken. Every component clone sits on a GameObject clone.
void DiscardClones(CloneRemapTable& table)
{
    for (const RemapPair& pair : table.pairs)
    {
        Object* clone = FindInObjectRegistry(pair.clone);
        if (clone != nullptr && clone->IsDerivedFrom(GameObject::GetClassType()))
            DeleteGameObjectImmediate(*static_cast<GameObject*>(clone));
    }
    table.pairs.clear();
}

// The first phase under the object lock: empty clones of the same classes.
Object* CloneObjectGraph(Object& source, Transform* parent, CloneRemapTable& table)
{
    Object* rootClone = nullptr;
    LockObjectRegistry();
    Transform* hierarchyRoot = nullptr;
    if (source.IsDerivedFrom(GameObject::GetClassType()))
    {
        if (Component* transform = GetTransformOfGameObject(static_cast<GameObject&>(source)))
            hierarchyRoot = static_cast<Transform*>(transform);
    }
    else if (source.IsDerivedFrom(Component::GetClassType()) && static_cast<Component&>(source).IsAttached())
    {
        if (Component* transform = GetTransformOfGameObject(static_cast<Component&>(source).GetGameObject()))
            hierarchyRoot = static_cast<Transform*>(transform);
    }
    if (hierarchyRoot != nullptr)
    {
        if (CloneHierarchy(*hierarchyRoot, parent, table) == nullptr)
        {
            DiscardClones(table);
            UnlockObjectRegistry();
            return nullptr;
        }
    }
    else if (Object* clone = ProduceCloneOf(source))
    {
        table.Add(source, *clone);
    }
    UnlockObjectRegistry();
    table.Sort();

    for (const RemapPair& pair : table.pairs)
    {
        Object* sourceObject = FindInObjectRegistry(pair.source);
        Object* cloneObject = FindInObjectRegistry(pair.clone);
        if (sourceObject == nullptr || cloneObject == nullptr)
            continue;
        const TypeRecord* type = sourceObject->GetType();
        // Their state came with the hierarchy; derived transforms still copy.
        if (type == GameObject::GetClassType() || type == Transform::GetClassType())
            continue;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter store(bytes);
        BinaryWriteTransfer writer(kCloneWriteFlags);
        writer.GetCachedWriter().InitWrite(store);
        sourceObject->VirtualTransfer(writer);
        writer.GetCachedWriter().CompleteWriting();

        MemoryCacheReader cache(bytes);
        BinaryReadTransfer reader(kCloneReadFlags, cloneObject->GetMemoryLabel());
        reader.GetCachedReader().InitRead(cache, 0, bytes.size());
        cloneObject->VirtualTransfer(reader);
        reader.GetCachedReader().End();

        PPtrRemapTransfer remap(kCloneRemapFlags, true);
        remap.SetRemapper(&table);
        cloneObject->VirtualTransfer(remap);
    }
    rootClone = FindInObjectRegistry(table.Remap(source.GetInstanceID(), 0));
    if (rootClone == &source)
        return nullptr;
    return rootClone;
}

void NameClone(Object& rootClone)
{
    const EngineString name = ConcatCStrings(rootClone.GetName(), "(Clone)");
    rootClone.SetName(name.c_str());
}

Transform* TransformOfClone(Object& clone)
{
    if (clone.IsDerivedFrom(GameObject::GetClassType()))
        return static_cast<Transform*>(GetTransformOfGameObject(static_cast<GameObject&>(clone)));
    if (clone.IsDerivedFrom(Component::GetClassType()) && static_cast<Component&>(clone).IsAttached())
        return static_cast<Transform*>(GetTransformOfGameObject(static_cast<Component&>(clone).GetGameObject()));
    return nullptr;
}

Object* AwakeClones(Object* rootClone, const CloneRemapTable& table)
{
    GameObject* transformOwner = nullptr;
    if (rootClone != nullptr && rootClone->IsDerivedFrom(Transform::GetClassType()))
        transformOwner = static_cast<Transform*>(rootClone)->GetGameObjectPtr();
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Reserve(table.pairs.size());
    for (const RemapPair& pair : table.pairs)
    {
        Object* clone = FindInObjectRegistry(pair.clone);
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(0);
        queue.Add(*clone);
    }
    queue.AwakeAll(kCloneAwakeMode, false);
    if (transformOwner != nullptr)
        return GetTransformOfGameObject(*transformOwner);
    return rootClone;
}

void TellParentOfNewChild(Transform& parent)
{
    if (TransformHierarchy* hierarchy = parent.GetHierarchy())
    {
        if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
            dispatch->DispatchSelfAndParents(*hierarchy, parent.GetNode(), kHierarchyChangeChildren);
    }
    if (GameObject* owner = parent.GetGameObjectPtr())
    {
        MessageData data;
        owner->SendMessage(kTransformChildrenChangedMessage, data);
    }
}

void PlaceInWorld(Object& rootClone, const Vector3f& position, const Quaternionf& rotation)
{
    Transform* transform = TransformOfClone(rootClone);
    if (transform == nullptr)
        return;
    if (transform->IsDerivedFrom(RectTransform::GetClassType()))
        transform->AwakeAfterLoad(0);
    transform->SetPosition(position);
    transform->SetRotation(rotation);
}

Vector3f Reciprocal(const Vector3f& scale)
{
    const auto one = [](float s) { return std::fabs(s) < 1e-9f ? 0.0f : 1.0f / s; };
    return Vector3f(one(scale.x), one(scale.y), one(scale.z));
}

Matrix3x3f RotationMatrix(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return m;
}

// Root first.
void CollectAncestry(const Transform& transform, dynamic_array<const Transform*>& out)
{
    for (const Transform* t = &transform; t != nullptr; t = t->GetParent())
        out.push_back(t);
    std::reverse(out.begin(), out.end());
}

void MultiplyInto(Matrix3x3f& left, const Matrix3x3f& right)
{
    Matrix3x3f product = left;
    product *= right;
    left = product;
}
} // namespace

void InverseTransformPositionAndRotation(const Transform& transform, Vector3f& position, Quaternionf& rotation)
{
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    CollectAncestry(transform, chain);
    for (const Transform* node : chain)
    {
        Matrix3x3f inverseRotation = RotationMatrix(node->GetLocalRotation());
        inverseRotation.Transpose();
        position = Scale(inverseRotation * (position - node->GetLocalPosition()), Reciprocal(node->GetLocalScale()));
        rotation = Conjugate(node->GetLocalRotation()) * rotation;
    }
}

bool SetWorldPositionRotationScale(Transform& transform, const Vector3f& position, const Quaternionf& rotation,
                                   const Matrix3x3f& worldScale)
{
    Vector3f localPosition = position;
    Quaternionf localRotation = rotation;
    Transform* parent = transform.GetParent();
    if (parent != nullptr)
        InverseTransformPositionAndRotation(*parent, localPosition, localRotation);
    localRotation = Dot(localRotation, localRotation) <= 1e-30f ? Quaternionf(0, 0, 0, 1) : Normalize(localRotation);

    // W = R(Q) M, brought into the parent's space, then the local rotation removed.
    Matrix3x3f world = RotationMatrix(rotation);
    MultiplyInto(world, worldScale);
    if (parent != nullptr)
    {
        dynamic_array<const Transform*> chain(kMemTempAlloc);
        CollectAncestry(*parent, chain);
        Matrix3x3f inverseParent;
        inverseParent.SetIdentity();
        for (const Transform* node : chain)
        {
            Matrix3x3f inverseRotation = RotationMatrix(node->GetLocalRotation());
            inverseRotation.Transpose();
            Matrix3x3f step;
            step.SetScale(Reciprocal(node->GetLocalScale()));
            MultiplyInto(step, inverseRotation);
            MultiplyInto(step, inverseParent);
            inverseParent = step;
        }
        MultiplyInto(inverseParent, world);
        world = inverseParent;
    }
    Matrix3x3f inverseLocal = RotationMatrix(localRotation);
    inverseLocal.Transpose();
    MultiplyInto(inverseLocal, world);
    const Vector3f localScale(inverseLocal.Get(0, 0), inverseLocal.Get(1, 1), inverseLocal.Get(2, 2));

    const bool changed = localPosition != transform.GetLocalPosition() ||
                         localRotation != transform.GetLocalRotation() || localScale != transform.GetLocalScale();
    if (changed)
        transform.SetLocalPositionRotationScale(localPosition, localRotation, localScale);
    return changed;
}

Object* CloneObject(Object& source)
{
    CloneRemapTable table;
    Object* root = CloneObjectGraph(source, nullptr, table);
    if (root != nullptr)
        NameClone(*root);
    return AwakeClones(root, table);
}

Object* CloneObjectWithParent(Object& source, Transform* parent, bool worldPositionStays)
{
    CloneRemapTable table;
    Object* root = CloneObjectGraph(source, parent, table);
    if (root != nullptr)
    {
        NameClone(*root);
        Transform* sourceTransform = TransformOfClone(source);
        Transform* cloneTransform = TransformOfClone(*root);
        if (worldPositionStays && sourceTransform != nullptr && cloneTransform != nullptr)
        {
            // A rect transform keeps its world rectangle too, taken before the clone moves and
            // applied relative to the new parent once it has.
            const bool isRect = sourceTransform->IsDerivedFrom(RectTransform::GetClassType()) &&
                                cloneTransform->IsDerivedFrom(RectTransform::GetClassType());
            Vector3f rectWorldPosition(0.0f, 0.0f, 0.0f);
            Vector2f rectSize(0.0f, 0.0f);
            if (isRect)
                static_cast<RectTransform*>(sourceTransform)->GetSizeAndWorldPosition(rectWorldPosition, rectSize);
            SetWorldPositionRotationScale(*cloneTransform, sourceTransform->GetPosition(),
                                          sourceTransform->GetRotation(), sourceTransform->GetWorldScaleMatrix());
            if (isRect)
                static_cast<RectTransform*>(cloneTransform)->SetSizeAndWorldPosition(rectWorldPosition, rectSize, true);
        }
    }
    Object* result = AwakeClones(root, table);
    if (root != nullptr && parent != nullptr)
        TellParentOfNewChild(*parent);
    return result;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    CloneRemapTable table;
    Object* root = CloneObjectGraph(source, nullptr, table);
    if (root != nullptr)
    {
        NameClone(*root);
        PlaceInWorld(*root, position, rotation);
    }
    return AwakeClones(root, table);
}

Object* InstantiateObjectWithParent(Object& source, Transform* parent, const Vector3f& position,
                                    const Quaternionf& rotation)
{
    GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    if (parentObject != nullptr && parentObject->IsBeingDestroyed())
    {
        LogMessage("Cannot instantiate objects with a parent which is being destroyed. New object will be created "
                   "without a parent.",
                   0, "", __LINE__, kLogModeError, parentObject->GetInstanceID(), 0, 0);
        return InstantiateObject(source, position, rotation);
    }
    CloneRemapTable table;
    Object* root = CloneObjectGraph(source, parent, table);
    if (root != nullptr)
    {
        NameClone(*root);
        PlaceInWorld(*root, position, rotation);
    }
    Object* result = AwakeClones(root, table);
    if (root != nullptr && parent != nullptr)
        TellParentOfNewChild(*parent);
    return result;
}

void SetCloneScriptCopier(CloneScriptCopier copier)
{
    g_CloneScriptCopier = copier;
}
