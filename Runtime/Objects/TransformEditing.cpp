// Changes and queries of the Transform tree's shape. Each structural change
// keeps the father/children links, the hierarchy's depth-first order and the
// scene's root list in step, and announces itself to both dispatchers and to
// scripts.
#include <cmath>
#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/RectTransform.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TransformChangeDispatch.h"
#include "Runtime/Objects/TransformHierarchyChangeDispatch.h"

namespace
{
constexpr int32_t kMaxPathLookupDepth = 2000;
// Plain process-wide counter: path lookups run on the main thread only.
int32_t s_PathLookupDepth = 0;

struct PathLookupDepthScope
{
    PathLookupDepthScope() { ++s_PathLookupDepth; }
    ~PathLookupDepthScope() { --s_PathLookupDepth; }
    bool TooDeep() const { return s_PathLookupDepth > kMaxPathLookupDepth; }
};

void RemoveFromList(dynamic_array<Transform*>& list, const Transform* item)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] != item)
            continue;
        for (size_t j = i + 1; j < list.size(); ++j)
            list[j - 1] = list[j];
        list.pop_back();
        return;
    }
}

void InsertIntoList(dynamic_array<Transform*>& list, size_t at, Transform* item)
{
    if (!list.push_back(item))
        return;
    for (size_t j = list.size() - 1; j > at; --j)
        list[j] = list[j - 1];
    list[at] = item;
}

bool IsBeingDestroyed(const Transform* t)
{
    return t != nullptr && t->GetGameObjectPtr() != nullptr && t->GetGameObjectPtr()->IsBeingDestroyed();
}

bool IsActivationBusy(const Transform* t)
{
    return t != nullptr && t->GetGameObjectPtr() != nullptr && t->GetGameObjectPtr()->IsActivationBusy();
}

void SendToGameObject(Transform& t, const MessageDescriptor& message)
{
    MessageData data;
    t.SendMessage(message, data);
}

const char* NameOf(const Transform& t)
{
    const GameObject* go = t.GetGameObjectPtr();
    return go != nullptr ? go->GetName() : "";
}

// Length of the first component of a path (up to "/" or the end).
size_t ComponentLength(const char* path)
{
    const char* slash = std::strchr(path, '/');
    return slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
}

Transform* FindRelative(Transform* t, const char* path, bool activeOnly)
{
    PathLookupDepthScope scope;
    if (scope.TooDeep() || t == nullptr)
        return nullptr;
    if (path[0] == '\0')
        return t;
    if (path[0] == '/')
        return FindGameObjectByPath(path);
    const size_t length = ComponentLength(path);
    if (length >= 2 && path[0] == '.' && path[1] == '.')
    {
        if (length == 2 && path[2] == '/')
            return FindRelative(t->GetParent(), path + 3, false);
        if (length == 2 && path[2] == '\0')
            return t->GetParent();
    }
    const bool last = path[length] == '\0';
    for (size_t i = 0; i < t->GetChildrenCount(); ++i)
    {
        Transform& child = t->GetChild(i);
        if (activeOnly)
        {
            const GameObject* go = child.GetGameObjectPtr();
            if (go == nullptr || !go->IsActive())
                continue;
        }
        const char* name = NameOf(child);
        if (std::strlen(name) != length || std::strncmp(name, path, length) != 0)
            continue;
        if (last)
            return &child;
        if (Transform* found = FindRelative(&child, path + length + 1, false))
            return found;
    }
    return nullptr;
}
} // namespace

bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        if (t == &other)
            return true;
    }
    return false;
}

Transform* Transform::GetRoot()
{
    Transform* t = this;
    while (t->m_Father != nullptr)
        t = t->m_Father;
    return t;
}

int32_t Transform::GetDepth() const
{
    int32_t depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

bool Transform::IsSceneRoot() const
{
    return m_Father == nullptr && !IsPersistent();
}

int32_t Transform::GetSiblingIndex() const
{
    if (m_Father == nullptr)
        return 0;
    return static_cast<int32_t>(FindInParentChildren());
}

Transform* Transform::GetPreviousSibling() const
{
    if (m_Father == nullptr)
        return nullptr;
    const size_t index = FindInParentChildren();
    if (index == 0 || index >= m_Father->m_Children.size())
        return nullptr;
    return m_Father->m_Children[index - 1];
}

void Transform::BroadcastMessage(const MessageDescriptor& message, MessageData& data)
{
    // Depth-first pre-order without recursion: loaded trees may be deep.
    dynamic_array<Transform*> stack(kMemTempAlloc);
    stack.push_back(this);
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->GetGameObjectPtr() != nullptr)
            t->GetGameObjectPtr()->SendMessage(message, data);
        for (size_t i = t->m_Children.size(); i-- > 0;)
            stack.push_back(t->m_Children[i]);
    }
}

void Transform::SendParentChanged()
{
    if (GetGameObjectPtr() != nullptr)
        GetGameObjectPtr()->RefreshActivation();
    MessageData data;
    BroadcastMessage(kTransformParentChangedMessage, data);
}

void Transform::SendChildrenChangedToFather()
{
    if (m_Father != nullptr)
        SendToGameObject(*m_Father, kTransformChildrenChangedMessage);
}

bool Transform::SetParent(Transform* parent, uint32_t flags)
{
    Transform* const father = m_Father;
    if (parent == father)
        return true;
    if (IsBeingDestroyed(this) || IsBeingDestroyed(parent))
        return false;
    if (IsActivationBusy(father) || IsActivationBusy(parent))
    {
        LogMessage("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0, "", __LINE__,
                   kLogModeError, GetInstanceID(), 0, 0);
        return false;
    }
    if (parent != nullptr && parent->IsChildOf(*this))
        return false;
    if (m_Hierarchy == nullptr || (parent != nullptr && parent->m_Hierarchy == nullptr))
        return false;

    {
        MessageData data;
        BroadcastMessage(kBeforeTransformParentChangedMessage, data);
    }

    const bool keepWorld = (flags & kSetParentKeepWorldPose) != 0;
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    if (keepWorld)
    {
        GetPositionAndRotation(worldPosition, worldRotation);
        worldScale = GetWorldScaleMatrix();
    }
    const bool isRect = GetType() == RectTransform::GetClassType();
    Vector3f rectWorldPosition;
    Vector2f rectSize;
    if (isRect)
        static_cast<RectTransform*>(this)->GetSizeAndWorldPosition(rectWorldPosition, rectSize);

    if (father != nullptr)
        RemoveFromList(father->m_Children, this);

    TransformHierarchy* const oldHierarchy = m_Hierarchy;
    const int32_t n = GetNode();
    const int32_t count = oldHierarchy->subtreeSizes[n];
    const int32_t last = oldHierarchy->GetLastInSubtree(n);

    int32_t insertion = -1;
    if (parent != nullptr)
    {
        if (father == nullptr || father->m_Hierarchy != parent->m_Hierarchy)
        {
            const uint32_t need = static_cast<uint32_t>(count) + parent->m_Hierarchy->GetNodeCount();
            if (parent->m_Hierarchy->capacity < need)
                parent->SetHierarchyCapacity(2 * need);
        }
        insertion = parent->GetLastDescendant();
        parent->m_Children.push_back(this);
    }
    m_Father = parent;

    uint32_t eventKind;
    if (father == nullptr)
    {
        TransformHierarchy& target = *parent->m_Hierarchy;
        int32_t first, lastNew;
        TransformHierarchy::CopySubtreeInto(*oldHierarchy, 0, target, 0, 0, 0, false, first, lastNew);
        target.SpliceAfter(insertion, first, lastNew);
        target.AddToSubtreeSizes(parent->GetNode(), count);
        target.RelinkTransforms(first);
        DestroyTransformHierarchy(oldHierarchy);
        eventKind = kHierarchyChangeStorage | kHierarchyChangeParent;
    }
    else if (parent == nullptr)
    {
        TransformHierarchy* fresh = CreateTransformHierarchy(static_cast<uint32_t>(count), GetMemoryLabel());
        if (fresh == nullptr)
            return false;
        TransformHierarchy::CopySubtreeToNew(*oldHierarchy, n, *fresh, 0, 0, 0, false);
        oldHierarchy->UnlinkRange(n, last);
        oldHierarchy->FreeRange(n, last);
        oldHierarchy->AddToSubtreeSizes(father->GetNode(), -count);
        fresh->RelinkTransforms(0);
        eventKind = kHierarchyChangeStorage | kHierarchyChangeParent;
    }
    else if (father->m_Hierarchy == parent->m_Hierarchy)
    {
        TransformHierarchy& h = *oldHierarchy;
        h.UnlinkRange(n, last);
        h.AddToSubtreeSizes(father->GetNode(), -count);
        h.SpliceAfter(insertion, n, last);
        h.AddToSubtreeSizes(parent->GetNode(), count);
        h.RelinkTransforms(n);
        eventKind = kHierarchyChangeParent;
    }
    else
    {
        TransformHierarchy& target = *parent->m_Hierarchy;
        int32_t first, lastNew;
        TransformHierarchy::CopySubtreeInto(*oldHierarchy, n, target, 0, 0, 0, false, first, lastNew);
        oldHierarchy->UnlinkRange(n, last);
        oldHierarchy->AddToSubtreeSizes(father->GetNode(), -count);
        oldHierarchy->FreeRange(n, last);
        target.SpliceAfter(insertion, first, lastNew);
        target.AddToSubtreeSizes(parent->GetNode(), count);
        target.RelinkTransforms(first);
        eventKind = kHierarchyChangeStorage | kHierarchyChangeParent;
    }

    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    m_Hierarchy->MarkSubtreeChanged(GetNode(), dispatch->GetSystemsForChangeKinds(0x17));
    QueueChangeDispatch();

    if (keepWorld)
    {
        SetWorldPose(*m_Hierarchy, GetNode(), worldPosition, worldRotation, worldScale);
        if (isRect)
            static_cast<RectTransform*>(this)->SetSizeAndWorldPosition(rectWorldPosition, rectSize, true);
        QueueChangeDispatch();
    }

    TransformHierarchyChangeDispatch* hierarchyDispatch = GetTransformHierarchyChangeDispatch();
    hierarchyDispatch->DispatchSelfAndAllChildren(*m_Hierarchy, m_NodeIndex, eventKind);
    if (father != nullptr && father->m_Hierarchy != nullptr)
        hierarchyDispatch->DispatchSelfAndParents(*father->m_Hierarchy, father->GetNode(), kHierarchyChangeChildren);
    if (parent != nullptr)
        hierarchyDispatch->DispatchSelfAndParents(*parent->m_Hierarchy, parent->GetNode(), kHierarchyChangeChildren);

    SendParentChanged();
    if (father != nullptr)
        SendToGameObject(*father, kTransformChildrenChangedMessage);
    if (parent != nullptr)
        SendToGameObject(*parent, kTransformChildrenChangedMessage);

    const TransformSceneCalls* scenes = GetTransformSceneCalls();
    if (scenes != nullptr)
    {
        if (father == nullptr && scenes->removeRootFromScene != nullptr)
            scenes->removeRootFromScene(*this);
        if (parent == nullptr)
        {
            SceneRecord* scene = father->GetScene();
            if (scene == nullptr && scenes->getActiveScene != nullptr)
                scene = scenes->getActiveScene();
            if (m_Father == nullptr && !IsPersistent() && scene != nullptr && scenes->addRootToScene != nullptr)
                scenes->addRootToScene(scene, *this);
        }
    }
    return true;
}

void Transform::SetSiblingIndex(int32_t index)
{
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    dynamic_array<Transform*>& siblings = father->m_Children;
    const uint32_t count = static_cast<uint32_t>(siblings.size());
    uint32_t i = static_cast<uint32_t>(index);
    if (i < count && siblings[i] == this)
        return;
    if (count == 0)
        i = 0;
    else if (i > count - 1)
        i = count - 1;

    RemoveFromList(siblings, this);
    InsertIntoList(siblings, i, this);

    if (m_Hierarchy != nullptr)
    {
        TransformHierarchy& h = *m_Hierarchy;
        const int32_t n = GetNode();
        const int32_t last = h.GetLastInSubtree(n);
        const int32_t after = i == 0 ? father->GetNode() : siblings[i - 1]->GetLastDescendant();
        h.UnlinkRange(n, last);
        h.SpliceAfter(after, n, last);
        GetTransformHierarchyChangeDispatch()->DispatchSelfAndParents(h, father->GetNode(), kHierarchyChangeChildren);
        h.MarkSubtreeChanged(n, GetTransformChangeDispatch()->GetSystemsForChangeKinds(kTransformChangeSiblingOrder));
        QueueChangeDispatch();
    }
    SendToGameObject(*father, kTransformChildrenChangedMessage);
}

void Transform::SetSiblingAfter(Transform* sibling)
{
    if (sibling == this)
        return;
    if (sibling == nullptr)
    {
        SetSiblingIndex(0);
        return;
    }
    if (sibling->m_Father != m_Father || m_Father == nullptr)
        return;
    const int32_t siblingIndex = sibling->GetSiblingIndex();
    const int32_t ownIndex = GetSiblingIndex();
    SetSiblingIndex(siblingIndex < ownIndex ? siblingIndex + 1 : siblingIndex);
}

void Transform::DetachOnDestroy()
{
    if (m_Hierarchy != nullptr)
    {
        GetTransformHierarchyChangeDispatch()->DispatchSelfAndAllChildren(*m_Hierarchy, m_NodeIndex,
                                                                          kHierarchyChangeDestroy);
        m_Hierarchy->ReleaseGlobalIndices(GetNode());
    }
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    RemoveFromList(father->m_Children, this);
    if (m_Hierarchy != nullptr && m_Hierarchy == father->m_Hierarchy)
    {
        TransformHierarchy& h = *m_Hierarchy;
        const int32_t n = GetNode();
        const int32_t count = h.subtreeSizes[n];
        const int32_t last = h.GetLastInSubtree(n);
        h.UnlinkRange(n, last);
        h.FreeRange(n, last);
        h.AddToSubtreeSizes(father->GetNode(), -count);
        GetTransformHierarchyChangeDispatch()->DispatchSelfAndParents(h, father->GetNode(), kHierarchyChangeChildren);
    }
    SendToGameObject(*father, kTransformChildrenChangedMessage);
}

void Transform::CheckConsistency()
{
    Component::CheckConsistency();
    float* floats[10] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                         &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                         &m_LocalScale.y,    &m_LocalScale.z};
    for (float* f : floats)
    {
        uint32_t bits;
        std::memcpy(&bits, f, 4);
        if ((bits & 0x7F800000u) == 0x7F800000u)
            *f = 0.0f;
    }
    const float length = std::sqrt(Dot(m_LocalRotation, m_LocalRotation));
    if (length < 1e-5f)
        m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    else
        m_LocalRotation = m_LocalRotation * (1.0f / length);

    if (m_Father != nullptr)
    {
        bool listed = false;
        for (Transform* entry : m_Father->m_Children)
            listed = listed || entry == this;
        if (!listed)
            m_Father->m_Children.push_back(this);
    }

    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            LogMessage("CheckConsistency: Transform child can't be loaded", 0, "", __LINE__, kLogModeError,
                       GetInstanceID(), 0, 0);
            for (size_t j = i + 1; j < m_Children.size(); ++j)
                m_Children[j - 1] = m_Children[j];
            m_Children.pop_back();
            continue;
        }
        if (child->m_Father == this)
        {
            bool removed = false;
            for (size_t j = i + 1; j < m_Children.size();)
            {
                if (m_Children[j] == child)
                {
                    for (size_t k = j + 1; k < m_Children.size(); ++k)
                        m_Children[k - 1] = m_Children[k];
                    m_Children.pop_back();
                    removed = true;
                }
                else
                {
                    ++j;
                }
            }
            if (removed)
                LogMessage("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous "
                           "links from parent",
                           0, "", __LINE__, kLogModeError, child->GetInstanceID(), 0, 0);
            ++i;
            continue;
        }
        for (size_t j = i + 1; j < m_Children.size(); ++j)
            m_Children[j - 1] = m_Children[j];
        m_Children.pop_back();
        LogMessage("CheckConsistency: Transform child has another parent", 0, "", __LINE__, kLogModeError,
                   child->GetInstanceID(), 0, 0);
    }
}

void AppendPathComponent(EngineString& path, const char* name)
{
    if (!path.empty())
        path.append("/");
    path.append(name);
}

EngineString CalculateTransformPath(const Transform* transform, const Transform* root)
{
    EngineString path(kMemString);
    if (transform == nullptr || transform == root)
        return path;
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    chain.reserve(32);
    for (const Transform* t = transform; t != nullptr && t != root; t = t->GetParent())
        chain.push_back(t);
    path.reserve(512);
    for (size_t i = chain.size(); i-- > 0;)
    {
        const char* name = NameOf(*chain[i]);
        if (name[0] != '\0')
            path.append(name);
        if (i != 0)
            path.append("/");
    }
    return path;
}

Transform* Transform::Find(const char* path, bool activeOnly)
{
    if (path == nullptr)
        return nullptr;
    return FindRelative(this, path, activeOnly);
}

Transform* Transform::FindDescendantByName(const char* name)
{
    dynamic_array<Transform*> stack(kMemTempAlloc);
    stack.push_back(this);
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        if (std::strcmp(NameOf(*t), name) == 0)
            return t;
        for (size_t i = t->m_Children.size(); i-- > 0;)
            stack.push_back(t->m_Children[i]);
    }
    return nullptr;
}

Transform* FindGameObjectByPath(const char* path)
{
    PathLookupDepthScope scope;
    if (scope.TooDeep() || path == nullptr)
        return nullptr;
    const bool absolute = path[0] == '/';
    const char* rest = absolute ? path + 1 : path;
    if (rest[0] == '\0')
        return nullptr;
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    const size_t length = ComponentLength(rest);
    for (GameObjectListLink* head : {&lists->tagged, &lists->untagged})
    {
        for (GameObjectListLink* link = head->next; link != nullptr && link != head; link = link->next)
        {
            GameObject* go = static_cast<ActiveGameObjectNode*>(link)->owner;
            if (go == nullptr)
                continue;
            const char* name = go->GetName();
            if (std::strlen(name) != length || std::strncmp(name, rest, length) != 0)
                continue;
            Transform* t = go->QueryComponent<Transform>();
            if (t == nullptr)
                continue;
            if (absolute && t->GetParent() != nullptr)
                continue;
            if (rest[length] == '\0')
                return t;
            if (Transform* found = t->Find(rest + length + 1, true))
                return found;
        }
    }
    return nullptr;
}
