// The Transform side of GameObject repair and replacement: keeping exactly
// one Transform at the front, folding one Transform into another, putting
// a new Transform in the place of the old one, and adding a missing one.
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/AddComponent.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/RectTransform.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TransformHierarchy.h"

namespace
{
bool ListContains(const dynamic_array<Transform*>& list, const Transform* transform)
{
    for (const Transform* listed : list)
    {
        if (listed == transform)
            return true;
    }
    return false;
}

void RemoveFromList(dynamic_array<Transform*>& list, const Transform* transform)
{
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] != transform)
            list[kept++] = list[i];
    }
    while (list.size() > kept)
        list.pop_back();
}

bool IsExactlyRectTransform(const Transform& transform)
{
    return transform.GetType() == RectTransform::GetClassType();
}

void LeaveSceneRootList(Transform& transform)
{
    const TransformSceneCalls* calls = GetTransformSceneCalls();
    if (transform.GetSceneRootLink().IsLinked() && calls != nullptr && calls->removeRootFromScene != nullptr)
        calls->removeRootFromScene(transform);
}

void JoinSceneRootList(SceneRecord* scene, Transform& transform)
{
    const TransformSceneCalls* calls = GetTransformSceneCalls();
    if (scene != nullptr && calls != nullptr && calls->addRootToScene != nullptr)
        calls->addRootToScene(scene, transform);
}
} // namespace

void MergeTransformInto(Transform& source, Transform& target, bool copyLocalValues)
{
    source.EnsureHierarchy();
    target.EnsureHierarchy();
    const Vector3f position = source.GetLocalPosition();
    const Quaternionf rotation = source.GetLocalRotation();
    const Vector3f scale = source.GetLocalScale();
    // Storage is rebuilt below from the cached local values.
    source.GetRoot()->DismantleHierarchy();
    target.GetRoot()->DismantleHierarchy();

    SceneRecord* sourceScene = source.GetScene();
    if (sourceScene != nullptr && sourceScene != target.GetScene())
    {
        LeaveSceneRootList(target);
        if (target.GetParent() == nullptr)
            JoinSceneRootList(sourceScene, target);
    }

    Transform* formerParent = source.GetParent();
    if (formerParent != nullptr)
    {
        source.SetParentInternal(nullptr);
        dynamic_array<Transform*>& siblings = formerParent->GetChildrenInternal();
        if (target.GetParent() != nullptr || ListContains(siblings, &target))
        {
            RemoveFromList(siblings, &source);
        }
        else
        {
            for (Transform*& sibling : siblings)
            {
                if (sibling == &source)
                    sibling = &target;
            }
            LeaveSceneRootList(target);
            target.SetParentInternal(formerParent);
        }
    }

    dynamic_array<Transform*>& children = source.GetChildrenInternal();
    for (Transform* child : children)
    {
        if (child == nullptr || child == &target || ListContains(target.GetChildrenInternal(), child))
            continue;
        target.GetChildrenInternal().push_back(child);
        child->SetParentInternal(&target);
    }
    children.FreeStorage();

    BuildTransformHierarchy(target);
    if (formerParent != nullptr)
        formerParent->EnsureHierarchy();
    source.EnsureHierarchy();

    if (copyLocalValues)
    {
        target.SetLocalPositionNoDispatch(position, 0);
        target.SetLocalRotationNoDispatch(rotation, 0);
        target.SetLocalScaleNoDispatch(scale, 0);
        target.CopyHierarchyToSerialized();
        if (IsExactlyRectTransform(target))
            static_cast<RectTransform&>(target).SetAnchoredPositionWithoutUpdate(Vector2f(position.x, position.y));
    }
}

bool GameObject::EnsureSingleTransform()
{
    const TypeRecord* transformType = Transform::GetClassType();
    Transform* keeper = nullptr;
    int found = 0;
    bool copiedAlready = false;
    for (int i = 0; i < GetComponentCount();)
    {
        Component* component = m_Component[static_cast<size_t>(i)].component;
        if (component == nullptr || !component->IsDerivedFrom(transformType))
        {
            ++i;
            continue;
        }
        auto* current = static_cast<Transform*>(component);
        ++found;
        if (keeper == nullptr)
        {
            keeper = current;
            ++i;
            continue;
        }
        if (IsPersistent())
            return false;
        Transform* mergedAway = current;
        if (copiedAlready || current->GetType() == keeper->GetType())
        {
            MergeTransformInto(*current, *keeper, false);
        }
        else if (IsExactlyRectTransform(*keeper))
        {
            MergeTransformInto(*current, *keeper, true);
            copiedAlready = true;
        }
        else
        {
            MergeTransformInto(*keeper, *current, true);
            copiedAlready = true;
            mergedAway = keeper;
            keeper = current;
        }
        const int index = GetComponentIndex(mergedAway);
        RemoveComponentAtIndex(index);
        DestroySingleObject(mergedAway);
        // The entry that followed the current Transform moved into its place
        // when the current one went; when the keeper went, one step back.
        i = mergedAway == current ? index : i;
    }
    if (keeper == nullptr)
    {
        LogMessage("Transform component could not be found on game object. Adding one!", 0, "", 0, kLogModeError,
                   GetInstanceID(), 0, 0);
        keeper = static_cast<Transform*>(AttachNewComponentUnchecked(*this, transformType));
    }
    const int index = keeper != nullptr ? GetComponentIndex(keeper) : -1;
    if (index > 0)
    {
        const ComponentPair pair = m_Component[static_cast<size_t>(index)];
        for (int i = index; i > 0; --i)
            m_Component[static_cast<size_t>(i)] = m_Component[static_cast<size_t>(i - 1)];
        m_Component[0] = pair;
    }
    return found <= 1;
}

void GameObject::ReplaceTransformComponent(Component& newComponent)
{
    if (m_Component.empty() || m_Component[0].component == nullptr ||
        !m_Component[0].component->IsDerivedFrom(Transform::GetClassType()) ||
        !newComponent.IsDerivedFrom(Transform::GetClassType()))
        return;
    auto& old = static_cast<Transform&>(*m_Component[0].component);
    auto& fresh = static_cast<Transform&>(newComponent);
    old.EnsureHierarchy();

    if (Transform* parent = old.GetParent())
    {
        for (Transform*& sibling : parent->GetChildrenInternal())
        {
            if (sibling == &old)
                sibling = &fresh;
        }
        fresh.SetParentInternal(parent);
        old.SetParentInternal(nullptr);
    }
    else if (old.GetSceneRootLink().IsLinked())
    {
        SceneRecord* scene = old.GetScene();
        LeaveSceneRootList(old);
        JoinSceneRootList(scene, fresh);
    }

    dynamic_array<Transform*>& oldChildren = old.GetChildrenInternal();
    dynamic_array<Transform*>& freshChildren = fresh.GetChildrenInternal();
    dynamic_array<Transform*> taken(std::move(oldChildren));
    ::new (&oldChildren) dynamic_array<Transform*>(std::move(freshChildren));
    ::new (&freshChildren) dynamic_array<Transform*>(std::move(taken));
    for (Transform* child : freshChildren)
    {
        if (child != nullptr)
            child->SetParentInternal(&fresh);
    }

    TransformHierarchy* hierarchy = old.GetHierarchy();
    const uint32_t node = old.GetNodeIndex();
    if (hierarchy != nullptr)
        hierarchy->transforms[node] = &fresh;
    fresh.SetHierarchyRefInternal(hierarchy, node);
    m_Component[0].Set(&fresh);
    old.SetGameObjectInternal(nullptr);
    old.SetHierarchyRefInternal(nullptr, 0);

    fresh.UpdateRectTransformInterest();
    fresh.CopyHierarchyToSerialized();
    if (IsExactlyRectTransform(fresh))
    {
        const Vector3f position = fresh.GetLocalPosition();
        static_cast<RectTransform&>(fresh).SetAnchoredPositionWithoutUpdate(Vector2f(position.x, position.y));
    }
    FinishAttaching(fresh);
    DestroySingleObject(&old);
}
