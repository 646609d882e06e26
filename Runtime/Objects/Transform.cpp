#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/RectTransform.h"
#include "Runtime/Objects/TransformChangeDispatch.h"
#include "Runtime/Objects/TransformHierarchyChangeDispatch.h"
#include "Runtime/Objects/TypeRegistry.h"

MessageDescriptor kBeforeTransformParentChangedMessage;
MessageDescriptor kTransformParentChangedMessage;
MessageDescriptor kTransformChildrenChangedMessage;

namespace
{
TypeRecord s_TransformType = ORVIX_UNREGISTERED_TYPE_RECORD;
int32_t s_HasChangedSystem = -1;
const TransformSceneCalls* s_SceneCalls = nullptr;

const bool g_TransformMessagesCreated = [] {
    MessageDescriptor::Init(kBeforeTransformParentChangedMessage, "OnBeforeTransformParentChanged", kMessageToScripts,
                            nullptr, nullptr);
    MessageDescriptor::Init(kTransformParentChangedMessage, "OnTransformParentChanged", kMessageToScripts, nullptr,
                            nullptr);
    MessageDescriptor::Init(kTransformChildrenChangedMessage, "OnTransformChildrenChanged", kMessageToScripts, nullptr,
                            nullptr);
    return true;
}();

void InitializeTransformClass()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr)
        return;
    if (s_HasChangedSystem == -1)
        s_HasChangedSystem =
            dispatch->RegisterSystem(kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale);
    if (s_HasChangedSystem != -1)
        dispatch->SetNoQueueSystems(uint64_t(1) << s_HasChangedSystem);
}

void CleanupTransformClass()
{
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        dispatch->UnregisterSystem(s_HasChangedSystem);
        dispatch->SetNoQueueSystems(0);
    }
    s_HasChangedSystem = -1;
}

// A parent chain that returns to itself would make every walk endless: the
// Transform where the chain closes is cut loose and becomes a root.
Transform* FindRootCuttingCycles(Transform& start)
{
    for (;;)
    {
        // Floyd's walk: the hare meets the tortoise only inside a cycle.
        Transform* tortoise = &start;
        Transform* hare = &start;
        Transform* cycleMember = nullptr;
        while (hare->GetParent() != nullptr && hare->GetParent()->GetParent() != nullptr)
        {
            tortoise = tortoise->GetParent();
            hare = hare->GetParent()->GetParent();
            if (tortoise == hare)
            {
                cycleMember = hare;
                break;
            }
        }
        if (cycleMember == nullptr)
        {
            Transform* root = &start;
            while (root->GetParent() != nullptr)
                root = root->GetParent();
            return root;
        }
        Transform* father = cycleMember->GetParent();
        dynamic_array<Transform*>& siblings = father->GetChildrenInternal();
        for (size_t i = 0; i < siblings.size();)
        {
            if (siblings[i] == cycleMember)
            {
                for (size_t j = i + 1; j < siblings.size(); ++j)
                    siblings[j - 1] = siblings[j];
                siblings.pop_back();
            }
            else
            {
                ++i;
            }
        }
        cycleMember->SetParentInternal(nullptr);
        const char* name = cycleMember->GetGameObjectPtr() != nullptr ? cycleMember->GetName() : "";
        EngineString message = PrintfToString(
            "Transform '%s' is its own ancestor; its parent link was cut and it became a root", name);
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, cycleMember->GetInstanceID(), 0, 0);
    }
}

bool ListContains(const dynamic_array<Transform*>& list, const Transform* item)
{
    for (Transform* entry : list)
    {
        if (entry == item)
            return true;
    }
    return false;
}

// One node of the depth-first collection: the Transform and its parent's
// position in the collected order.
struct CollectedNode
{
    Transform* transform;
    int32_t parent;
};

// Collects r's tree in depth-first pre-order without recursion. Entries of a
// children list that name another father, or repeat, are dropped from the
// list, so that lists and fathers agree from here on.
void CollectTree(Transform& root, dynamic_array<CollectedNode>& out)
{
    struct Frame
    {
        Transform* transform;
        int32_t position;
        size_t nextChild;
    };
    dynamic_array<Frame> stack(kMemTempAlloc);
    out.push_back(CollectedNode{&root, -1});
    root.SetScratchMark(true);
    stack.push_back(Frame{&root, 0, 0});
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        dynamic_array<Transform*>& children = frame.transform->GetChildrenInternal();
        if (frame.nextChild >= children.size())
        {
            stack.pop_back();
            continue;
        }
        Transform* child = children[frame.nextChild];
        if (child == nullptr || child->GetParent() != frame.transform || child->GetScratchMark())
        {
            for (size_t j = frame.nextChild + 1; j < children.size(); ++j)
                children[j - 1] = children[j];
            children.pop_back();
            continue;
        }
        ++frame.nextChild;
        child->SetScratchMark(true);
        const int32_t position = static_cast<int32_t>(out.size());
        out.push_back(CollectedNode{child, frame.position});
        stack.push_back(Frame{child, position, 0});
    }
    for (CollectedNode& node : out)
        node.transform->SetScratchMark(false);
}
} // namespace

void SetTransformSceneCalls(const TransformSceneCalls* calls)
{
    s_SceneCalls = calls;
}

const TransformSceneCalls* GetTransformSceneCalls()
{
    return s_SceneCalls;
}

Transform::Transform(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode), m_Hierarchy(nullptr), m_NodeIndex(static_cast<uint32_t>(-1)),
      m_LocalRotation(0.0f, 0.0f, 0.0f, 1.0f), m_LocalPosition(0.0f, 0.0f, 0.0f), m_LocalScale(1.0f, 1.0f, 1.0f),
      m_Children(label), m_Father(nullptr), m_Scene(nullptr)
{
    m_SceneRootLink.owner = this;
}

Transform::~Transform() = default;

const TypeRecord* Transform::GetClassType()
{
    return &s_TransformType;
}

const TypeRecord* Transform::GetType() const
{
    return &s_TransformType;
}

void Transform::Reset()
{
    Component::Reset();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
}

void Transform::ResetExtendedTransformData() {}

void Transform::AwakeAfterLoad(int32_t mode)
{
    Component::AwakeAfterLoad(mode);
    if (m_Hierarchy == nullptr)
        BuildTransformHierarchy(*this);
    if (m_Hierarchy == nullptr)
        return;
    if (mode == 0)
    {
        CopySerializedToHierarchy();
        m_Hierarchy->MarkSubtreeChanged(GetNode(), m_Hierarchy->positionInterest | m_Hierarchy->rotationInterest |
                                                       m_Hierarchy->scaleInterest);
        QueueChangeDispatch();
    }
    if (!m_SceneRootLink.IsLinked() && s_SceneCalls != nullptr)
    {
        SceneRecord* scene = s_SceneCalls->getLoadingOrActiveScene != nullptr ? s_SceneCalls->getLoadingOrActiveScene()
                                                                         : nullptr;
        if (m_Father == nullptr && !IsPersistent() && scene != nullptr && s_SceneCalls->addRootToScene != nullptr)
            s_SceneCalls->addRootToScene(scene, *this);
    }
}

void Transform::CleanupBeforeDestroy()
{
    Component::CleanupBeforeDestroy();
    if (m_Father == nullptr && s_SceneCalls != nullptr && s_SceneCalls->removeRootFromScene != nullptr)
        s_SceneCalls->removeRootFromScene(*this);
    if (m_NodeIndex == 0 && m_Hierarchy != nullptr)
        DestroyTransformHierarchy(m_Hierarchy);
    m_Hierarchy = nullptr;
}

void Transform::SetSystemInterested(int32_t system, bool interested)
{
    if (m_Hierarchy != nullptr && system >= 0)
        GetTransformChangeDispatch()->SetSystemInterested(*m_Hierarchy, m_NodeIndex, system, interested);
}

void Transform::SetHierarchySystemInterested(int32_t system, bool interested)
{
    if (m_Hierarchy != nullptr && system >= 0)
        GetTransformHierarchyChangeDispatch()->SetSystemInterested(*m_Hierarchy, m_NodeIndex, system, interested);
}

int32_t Transform::GetHasChangedSystem()
{
    return s_HasChangedSystem;
}

uint64_t Transform::GetHasChangedMask()
{
    return s_HasChangedSystem >= 0 ? uint64_t(1) << s_HasChangedSystem : 0;
}

uint64_t Transform::GetKeptInterestMask()
{
    const int32_t rect = RectTransform::GetChangeSystem();
    return GetHasChangedMask() | (rect >= 0 ? uint64_t(1) << rect : 0);
}

uint32_t Transform::GetKeptHierarchyInterestMask()
{
    const int32_t rect = RectTransform::GetHierarchySystem();
    return rect >= 0 ? 1u << rect : 0u;
}

int32_t Transform::CountSubtree() const
{
    int32_t count = 0;
    dynamic_array<const Transform*> stack(kMemTempAlloc);
    stack.push_back(this);
    while (!stack.empty())
    {
        const Transform* t = stack.back();
        stack.pop_back();
        ++count;
        for (const Transform* child : t->m_Children)
        {
            if (child != nullptr)
                stack.push_back(child);
        }
    }
    return count;
}

int32_t Transform::GetLastDescendant() const
{
    const Transform* t = this;
    while (!t->m_Children.empty())
        t = t->m_Children.back();
    return t->GetNode();
}

void Transform::EnsureHierarchy()
{
    if (m_Hierarchy == nullptr)
        BuildTransformHierarchy(*this);
}

void Transform::SetHierarchyCapacity(uint32_t capacity)
{
    Transform* root = GetRoot();
    TransformHierarchy* old = root->m_Hierarchy;
    if (old == nullptr || capacity == old->capacity || capacity < old->GetNodeCount())
        return;
    TransformHierarchy* fresh = CreateTransformHierarchy(capacity, root->GetMemoryLabel());
    if (fresh == nullptr)
        return;
    TransformHierarchy::CopySubtreeToNew(*old, 0, *fresh, 0, 0, 0, false);
    fresh->RelinkTransforms(0);
    DestroyTransformHierarchy(old);
    GetTransformChangeDispatch()->QueueHierarchy(*fresh);
    GetTransformHierarchyChangeDispatch()->DispatchSelfAndAllChildren(*fresh, 0, kHierarchyChangeStorage);
}

void Transform::EnsureHierarchyCapacity(uint32_t extraNodes)
{
    if (m_Hierarchy == nullptr)
        return;
    const uint32_t needed = extraNodes + m_Hierarchy->GetNodeCount();
    if (m_Hierarchy->capacity < needed)
        SetHierarchyCapacity(2 * needed);
}

void Transform::CopyHierarchyToSerialized()
{
    if (m_Hierarchy == nullptr)
        return;
    const TransformTRS& trs = m_Hierarchy->localTRS[m_NodeIndex];
    m_LocalPosition = trs.position;
    m_LocalRotation = trs.rotation;
    m_LocalScale = trs.scale;
}

void Transform::CopySerializedToHierarchy()
{
    if (m_Hierarchy != nullptr)
        m_Hierarchy->SetLocalTRS(GetNode(), m_LocalPosition, m_LocalRotation, m_LocalScale);
}

void Transform::DismantleHierarchy()
{
    TransformHierarchy* hierarchy = m_Hierarchy;
    if (hierarchy == nullptr)
        return;
    for (int32_t n = 0; n != -1; n = hierarchy->nextIndices[n])
    {
        Transform* t = hierarchy->transforms[n];
        if (t == nullptr)
            continue;
        t->CopyHierarchyToSerialized();
        t->m_Hierarchy = nullptr;
    }
    DestroyTransformHierarchy(hierarchy);
}

void Transform::UpdateRectTransformInterest()
{
    if (m_Hierarchy == nullptr)
        return;
    const int32_t system = RectTransform::GetChangeSystem();
    const int32_t hierarchySystem = RectTransform::GetHierarchySystem();
    if (system < 0)
        return;
    const bool isRect = GetType()->IsDerivedFrom(RectTransform::GetClassType());
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch->IsSystemInterested(*m_Hierarchy, m_NodeIndex, system) == isRect)
        return;
    dispatch->SetSystemInterested(*m_Hierarchy, m_NodeIndex, system, isRect);
    if (hierarchySystem >= 0)
        GetTransformHierarchyChangeDispatch()->SetSystemInterested(*m_Hierarchy, m_NodeIndex, hierarchySystem, isRect);
}

size_t Transform::FindInParentChildren() const
{
    if (m_Father == nullptr)
        return 0;
    const dynamic_array<Transform*>& siblings = m_Father->m_Children;
    for (size_t i = 0; i < siblings.size(); ++i)
    {
        if (siblings[i] == this)
            return i;
    }
    return siblings.size();
}

SceneRecord* Transform::GetScene() const
{
    if (m_SceneRootLink.IsLinked())
        return m_Scene;
    const Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return root->m_Scene;
}

void TransformHierarchy::RelinkTransforms(int32_t node)
{
    int32_t m = node;
    for (int32_t i = subtreeSizes[node]; i > 0 && m != -1; --i, m = nextIndices[m])
    {
        Transform* t = transforms[m];
        t->m_Hierarchy = this;
        t->m_NodeIndex = static_cast<uint32_t>(m);
        if (m == 0 || t->m_Father == nullptr)
            parentIndices[m] = -1;
        else
            parentIndices[m] = t->m_Father->GetNode();
    }
}

void LinkClonedTransforms(TransformHierarchy& hierarchy, Transform* const* sourcesByNode,
                          const int32_t* sourceToNewNode, int32_t first)
{
    for (int32_t m = first; m != -1; m = hierarchy.nextIndices[m])
    {
        Transform* clone = hierarchy.transforms[m];
        clone->SetHierarchyRefInternal(&hierarchy, static_cast<uint32_t>(m));
        const int32_t parent = hierarchy.parentIndices[m];
        clone->SetParentInternal(parent == -1 ? nullptr : hierarchy.transforms[parent]);
        const Transform* source = sourcesByNode[m];
        dynamic_array<Transform*>& children = clone->GetChildrenInternal();
        children.clear();
        for (size_t i = 0; i < source->GetChildrenCount(); ++i)
            children.push_back(hierarchy.transforms[sourceToNewNode[source->GetChild(i).GetNode()]]);
    }
}

void BuildTransformHierarchy(Transform& transform)
{
    Transform* root = FindRootCuttingCycles(transform);
    // A Transform missing from its father's list would never be reached.
    for (Transform* t = &transform; t->m_Father != nullptr; t = t->m_Father)
    {
        if (!ListContains(t->m_Father->m_Children, t))
            t->m_Father->m_Children.push_back(t);
    }
    TransformHierarchy* old = root->m_Hierarchy;

    dynamic_array<CollectedNode> nodes(kMemTempAlloc);
    CollectTree(*root, nodes);
    const uint32_t count = static_cast<uint32_t>(nodes.size());
    TransformHierarchy* hierarchy = CreateTransformHierarchy(count, root->GetMemoryLabel());
    if (hierarchy == nullptr)
        return;
    hierarchy->CutFreeChainAfter(static_cast<int32_t>(count) - 1);

    const uint64_t hasChanged = Transform::GetHasChangedMask();
    // Storage of every tree this one absorbs (loaded data may link roots that
    // were awakened on their own) is replaced like the root's own.
    dynamic_array<TransformHierarchy*> replaced(kMemTempAlloc);
    if (old != nullptr)
        replaced.push_back(old);
    for (uint32_t node = 0; node < count; ++node)
    {
        Transform* u = nodes[node].transform;
        if (node != 0 && u->m_Hierarchy != nullptr && u->m_Hierarchy != old && u->m_NodeIndex == 0 &&
            u->m_Hierarchy->transforms[0] == u)
            replaced.push_back(u->m_Hierarchy);
        const int32_t i = static_cast<int32_t>(node);
        hierarchy->parentIndices[i] = nodes[node].parent;
        hierarchy->transforms[i] = u;
        hierarchy->subtreeSizes[i] = 1;
        bool fresh = true;
        if (u->m_Hierarchy != nullptr && u->m_NodeIndex < u->m_Hierarchy->capacity)
        {
            const TransformHierarchy& from = *u->m_Hierarchy;
            const uint32_t s = u->m_NodeIndex;
            hierarchy->localTRS[i] = from.localTRS[s];
            hierarchy->transformTypes[i] = from.transformTypes[s];
            hierarchy->changed[i] = from.changed[s];
            hierarchy->interest[i] = from.interest[s];
            hierarchy->hierarchyInterest[i] = from.hierarchyInterest[s];
            hierarchy->globalTransformIndices[i] = from.globalTransformIndices[s];
            fresh = false;
        }
        else
        {
            hierarchy->SetLocalTRS(i, u->m_LocalPosition, u->m_LocalRotation, u->m_LocalScale);
            hierarchy->changed[i] = hasChanged;
            hierarchy->interest[i] = hasChanged;
            hierarchy->hierarchyInterest[i] = 0;
            hierarchy->globalTransformIndices[i] = -1;
        }
        hierarchy->changedSystems |= hierarchy->changed[i];
        u->m_Hierarchy = hierarchy;
        u->m_NodeIndex = node;
        if (fresh)
            u->UpdateRectTransformInterest();
    }
    // Subtree sizes from the leaves up: every parent precedes its children.
    for (uint32_t node = count; node-- > 1;)
        hierarchy->subtreeSizes[nodes[node].parent] += hierarchy->subtreeSizes[node];

    GetTransformChangeDispatch()->QueueHierarchy(*hierarchy);
    for (TransformHierarchy* previous : replaced)
    {
        // Transforms of the old storage that this tree did not take over must
        // not keep pointing at it.
        for (int32_t n = 0; n != -1; n = previous->nextIndices[n])
        {
            Transform* t = previous->transforms[n];
            if (t != nullptr && t->m_Hierarchy == previous)
                t->m_Hierarchy = nullptr;
        }
        DestroyTransformHierarchy(previous);
    }
    GetTransformHierarchyChangeDispatch()->DispatchSelfAndAllChildren(*hierarchy, 0, kHierarchyChangeStorage);
}

void RegisterTransformClass()
{
    RegisterConcreteClass(s_TransformType, "Transform", "Core", 4, Component::GetClassType(),
                          static_cast<int32_t>(sizeof(Transform)), &ProduceObjectOfClass<Transform>,
                          &InitializeTransformClass, &CleanupTransformClass);
}
