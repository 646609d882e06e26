#include "Runtime/Objects/GameObject.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObjectTransformAccess.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"

MessageDescriptor kLayersChangedMessage;
MessageDescriptor kCullSceneChangedMessage;
MessageDescriptor kDidAddComponentMessage;
MessageDescriptor kDidRemoveComponentMessage;

namespace
{
TypeRecord s_GameObjectType = ORVIX_UNREGISTERED_TYPE_RECORD;

// Main thread only: made by the class's initialisation, freed by its clean-up.
ActiveGameObjectLists* g_ActiveGameObjectLists = nullptr;
GameObjectHook g_NameChangedHook = nullptr;
GameObjectHook g_DestroyHook = nullptr;
SceneHandleQuery g_SceneHandleQuery = nullptr;

const bool g_GameObjectMessagesCreated = [] {
    MessageDescriptor::Init(kLayersChangedMessage, "OnLayersChanged", 0, nullptr, nullptr);
    MessageDescriptor::Init(kCullSceneChangedMessage, "OnCullSceneChanged", 0, nullptr, nullptr);
    MessageDescriptor::Init(kDidAddComponentMessage, "OnDidAddComponent", 0, Component::GetClassType(), nullptr);
    MessageDescriptor::Init(kDidRemoveComponentMessage, "OnDidRemoveComponent", 0, Component::GetClassType(), nullptr);
    return true;
}();

constexpr char kLayerRangeError[] =
    "A game object can only be in one layer. The layer needs to be in the range [0...31]";

void LogError(const char* text, InstanceID context)
{
    LogMessage(text, 0, "", 0, kLogModeError, context, 0, 0);
}

void SendWithoutData(GameObject& gameObject, const MessageDescriptor& message)
{
    MessageData data;
    gameObject.SendMessage(message, data);
}

GameObject* GameObjectOfTransform(Component* transform)
{
    return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
}

Object* FindLiveObject(InstanceID id)
{
    if (Object* object = FindInObjectRegistry(id))
        return object;
    return LoadObjectByInstanceID(id);
}

void PrefetchRegistrySlot(InstanceID id)
{
    if (const ObjectRegistry* registry = GetObjectRegistry())
        registry->Prefetch(id);
}

uint32_t RegistryErasureCount()
{
    const ObjectRegistry* registry = GetObjectRegistry();
    return registry != nullptr ? registry->GetErasureCount() : 0;
}

void CreateActiveGameObjectLists()
{
    if (g_ActiveGameObjectLists == nullptr)
    {
        void* block =
            AllocateMemory(sizeof(ActiveGameObjectLists), 16, kMemBaseObject, kAllocateOptionNone, __FILE__, __LINE__);
        g_ActiveGameObjectLists = ::new (block) ActiveGameObjectLists;
        g_ActiveGameObjectLists->tagged.next = g_ActiveGameObjectLists->tagged.prev = &g_ActiveGameObjectLists->tagged;
        g_ActiveGameObjectLists->untagged.next = g_ActiveGameObjectLists->untagged.prev =
            &g_ActiveGameObjectLists->untagged;
    }
    RegisterAwakeQueueComponentType(Component::GetClassType());
    RegisterAwakeQueueBucket(GameObject::GetClassType(), kAwakeBucketGameObject);
    if (const TypeRecord* transform = GetTransformClassTypeForGameObjects())
        RegisterAwakeQueueBucket(transform, kAwakeBucketTransform);
    // Type records outlive a registry: a manager class that this registry
    // lacks must not keep a rule over the indices of an earlier one.
    const TypeRecord* manager = GameManager::GetClassType();
    if (GetTypeByRuntimeIndex(manager->typeIndex) == manager)
        RegisterAwakeQueueBucket(manager, kAwakeBucketGameManager);
    else
        UnregisterAwakeQueueBucket(manager);
    RegisterAwakeQueueLookup(&FindLiveObject);
    AwakeQueueRegistryCalls calls{};
    calls.lock = &LockObjectRegistry;
    calls.registerNoLock = &RegisterObjectNoLock;
    calls.unlock = &UnlockObjectRegistry;
    calls.setRestrictions = &SetObjectOperationRestrictions;
    calls.erasureCount = &RegistryErasureCount;
    calls.prefetch = &PrefetchRegistrySlot;
    RegisterAwakeQueueRegistryCalls(calls);
}

void DestroyActiveGameObjectLists()
{
    if (g_ActiveGameObjectLists == nullptr)
        return;
    // Whatever is still linked must not point at the freed heads.
    for (GameObjectListLink* head : {&g_ActiveGameObjectLists->tagged, &g_ActiveGameObjectLists->untagged})
    {
        GameObjectListLink* link = head->next;
        while (link != head && link != nullptr)
        {
            GameObjectListLink* following = link->next;
            link->next = nullptr;
            link->prev = nullptr;
            link = following;
        }
    }
    *g_ActiveGameObjectLists = ActiveGameObjectLists{};
    FreeMemory(g_ActiveGameObjectLists, kMemBaseObject);
    g_ActiveGameObjectLists = nullptr;
}
} // namespace

ActiveGameObjectLists* GetActiveGameObjectLists()
{
    return g_ActiveGameObjectLists;
}

void SetGameObjectNameChangedHook(GameObjectHook hook)
{
    g_NameChangedHook = hook;
}

void SetSceneHandleQuery(SceneHandleQuery query)
{
    g_SceneHandleQuery = query;
}

void SetGameObjectDestroyHook(GameObjectHook hook)
{
    g_DestroyHook = hook;
}

void InvokeGameObjectDestroyHook(GameObject* gameObject)
{
    if (g_DestroyHook != nullptr)
        g_DestroyHook(gameObject);
}

void ComponentPair::Set(Component* value)
{
    if (value == nullptr)
    {
        typeIndex = kNoComponentTypeIndex;
        component = nullptr;
        return;
    }
    typeIndex = static_cast<int32_t>(value->GetType()->typeIndex);
    component = value;
}

ComponentPair ComponentPair::FromComponent(Component* value)
{
    ComponentPair pair;
    pair.Set(value);
    return pair;
}

GameObject::GameObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode), m_Component(label)
{
    m_ActiveGONode.owner = this;
}

GameObject::~GameObject()
{
    // The destruction procedure deactivates first, which unlinks; a
    // GameObject destroyed without it must not leave the list pointing here.
    UnlinkActiveNode();
    m_Name.Release();
}

const TypeRecord* GameObject::GetClassType()
{
    return &s_GameObjectType;
}

const TypeRecord* GameObject::GetType() const
{
    return &s_GameObjectType;
}

void GameObject::Reset()
{
    m_Layer = 0;
    m_Tag = 0;
    m_CullSceneMask = kDefaultCullSceneMask;
}

void GameObject::SetName(const char* name)
{
    m_Name.SetTextWithLabel(name != nullptr ? name : "", GetMemoryLabel());
    if (g_NameChangedHook != nullptr)
        g_NameChangedHook(this);
}

void GameObject::SetHideFlags(uint32_t flags)
{
    Object::SetHideFlags(flags);
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            pair.component->SetHideFlags(flags);
    }
}

void GameObject::SetLayer(uint32_t layer)
{
    if (layer >= 32)
    {
        LogError(kLayerRangeError, 0);
        return;
    }
    m_Layer = layer;
    SendWithoutData(*this, kLayersChangedMessage);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    RelinkActiveNode();
    SendWithoutData(*this, kLayersChangedMessage);
}

void GameObject::SetCullSceneMaskRecursively(uint64_t mask)
{
    if (Component* transform = GetTransformOfGameObject(*this))
    {
        for (int i = 0; i < GetChildTransformCount(*transform); ++i)
        {
            if (GameObject* child = GameObjectOfTransform(GetChildTransform(*transform, i)))
                child->SetCullSceneMaskRecursively(mask);
        }
    }
    m_CullSceneMask = mask;
    SendWithoutData(*this, kCullSceneChangedMessage);
}

Component* GameObject::QueryComponentOfExactClass(const TypeRecord* type) const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (static_cast<uint32_t>(pair.typeIndex) == type->typeIndex)
            return pair.component;
    }
    return nullptr;
}

int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component == component)
            return static_cast<int>(i);
    }
    return -1;
}

int32_t GameObject::GetSceneHandle() const
{
    Component* transform = GetTransformOfGameObject(*this);
    if (transform == nullptr || g_SceneHandleQuery == nullptr)
        return -1;
    return g_SceneHandleQuery(static_cast<Transform*>(transform)->GetScene());
}

void GameObject::FinishAttaching(Component& component)
{
    component.SetGameObjectInternal(this);
    component.SetHideFlags(GetHideFlags());
    UpdateSupportedMessages();
    component.AwakeAfterLoad(IsActive() ? kAwakeActivation : kAwakeDefault);
}

void GameObject::AppendComponent(Component& component)
{
    m_Component.push_back(ComponentPair::FromComponent(&component));
    FinishAttaching(component);
}

void GameObject::InsertComponentAtFront(Component& component)
{
    // Growth to at least twice the capacity or one more than the count,
    // which is what appending to a full array does.
    if (!m_Component.push_back(ComponentPair{}))
        return;
    for (size_t i = m_Component.size() - 1; i > 0; --i)
        m_Component[i] = m_Component[i - 1];
    m_Component[0] = ComponentPair::FromComponent(&component);
    FinishAttaching(component);
}

void GameObject::AttachComponent(Component& component)
{
    FinishAttaching(component);
}

void GameObject::AppendComponentPair(Component& component)
{
    m_Component.push_back(ComponentPair::FromComponent(&component));
    component.SetGameObjectInternal(this);
}

void GameObject::SetComponentAtIndexByInstanceID(InstanceID id, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Component.size())
        return;
    Object* object = id != 0 ? InstanceIDToObject(id, false) : nullptr;
    Component* component = object != nullptr && object->IsDerivedFrom(Component::GetClassType())
                               ? static_cast<Component*>(object)
                               : nullptr;
    m_Component[static_cast<size_t>(index)].Set(component);
}

void GameObject::RemovePairAt(int index)
{
    for (size_t i = static_cast<size_t>(index); i + 1 < m_Component.size(); ++i)
        m_Component[i] = m_Component[i + 1];
    m_Component.pop_back();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Component.size())
        return;
    Component* removed = m_Component[static_cast<size_t>(index)].component;
    RemovePairAt(index);
    if (removed != nullptr)
    {
        removed->SetGameObjectInternal(nullptr);
        MessageData data;
        data.type = Component::GetClassType();
        data.data = reinterpret_cast<intptr_t>(removed);
        SendMessage(kDidRemoveComponentMessage, data);
    }
    UpdateSupportedMessages();
}

void GameObject::SwapComponents(int i, int j)
{
    const int count = GetComponentCount();
    if (i < 0 || j < 0 || i >= count || j >= count)
        return;
    const ComponentPair first = m_Component[static_cast<size_t>(i)];
    m_Component[static_cast<size_t>(i)] = m_Component[static_cast<size_t>(j)];
    m_Component[static_cast<size_t>(j)] = first;
    for (int index : {i, j})
    {
        Component* component = m_Component[static_cast<size_t>(index)].component;
        if (component == nullptr || !component->IsDerivedFrom(Behaviour::GetClassType()) || !component->GetEnabled())
            continue;
        // Disabling and enabling again re-registers it behind the others.
        component->SetEnabled(false);
        component->SetEnabled(true);
    }
}

void GameObject::CopyBasicState(GameObject& target) const
{
    target.m_Layer = m_Layer;
    target.m_Tag = m_Tag;
    target.m_IsActive = m_IsActive;
    target.m_Name.Assign(m_Name);
    target.m_ActiveCached = kActiveNotComputed;
}

void GameObject::MarkComponentsReachable(ReachabilityMarker marker, void* userData) const
{
    for (const ComponentPair& pair : m_Component)
        marker(userData, pair.component != nullptr ? pair.component->GetInstanceID() : 0);
}

void GameObject::UnlinkActiveNode()
{
    if (!m_ActiveGONode.IsLinked())
        return;
    m_ActiveGONode.next->prev = m_ActiveGONode.prev;
    m_ActiveGONode.prev->next = m_ActiveGONode.next;
    m_ActiveGONode.next = nullptr;
    m_ActiveGONode.prev = nullptr;
}

void GameObject::RelinkActiveNode()
{
    UnlinkActiveNode();
    if (g_ActiveGameObjectLists == nullptr || !IsActive())
        return;
    GameObjectListLink* head = m_Tag != 0 ? &g_ActiveGameObjectLists->tagged : &g_ActiveGameObjectLists->untagged;
    m_ActiveGONode.prev = head;
    m_ActiveGONode.next = head->next;
    head->next->prev = &m_ActiveGONode;
    head->next = &m_ActiveGONode;
}

void GameObject::AwakeAfterLoad(int32_t mode)
{
    if (mode == kAwakeDiscardActiveCache)
        m_ActiveCached = kActiveNotComputed;
    UpdateSupportedMessages();
    RelinkActiveNode();
    if (g_NameChangedHook != nullptr)
        g_NameChangedHook(this);
}

void GameObject::UpdateSupportedMessages()
{
    const uint32_t old = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (IsBeingDestroyed())
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component)
            m_SupportedMessages |= component->GetMessageInterestMask();
    }
    if (m_SupportedMessages == old)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component)
            component->MessageInterestChanged(m_SupportedMessages);
    }
}

void GameObject::ComputeSupportedMessages()
{
    m_SupportedMessages = 0;
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            m_SupportedMessages |= pair.component->GetMessageInterestMask();
    }
}

void GameObject::SendMessage(const MessageDescriptor& message, MessageData& data)
{
    if ((GetObjectOperationRestrictions() & kObjectRestrictionSendMessageFlagged) != 0)
        LogMessage("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate", 0, "", 0,
                   kLogModeScriptWarning, 0, 0, 0);
    const MessageHandlerRegistry& registry = GetMessageHandlerRegistry();
    if (message.messageIndex < 0 || static_cast<uint32_t>(message.messageIndex) >= registry.GetMessageCount())
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const ComponentPair pair = m_Component[i];
        if (pair.component == nullptr || static_cast<uint32_t>(pair.typeIndex) >= registry.GetTypeCount())
            continue;
        if (!registry.HasMessageHandler(static_cast<uint32_t>(pair.typeIndex), message.messageIndex))
            continue;
        if (const MessageHandlerTable* table = registry.GetTable(static_cast<uint32_t>(pair.typeIndex)))
            MessageHandlerRegistry::Invoke(*table, pair.component, message.messageIndex, data);
    }
}

void SendMessageToObject(Object& object, const MessageDescriptor& message, MessageData& data)
{
    const MessageHandlerRegistry& registry = GetMessageHandlerRegistry();
    const uint32_t typeIndex = object.GetType()->typeIndex;
    if (message.messageIndex < 0 || static_cast<uint32_t>(message.messageIndex) >= registry.GetMessageCount() ||
        typeIndex >= registry.GetTypeCount() || !registry.HasMessageHandler(typeIndex, message.messageIndex))
        return;
    if (const MessageHandlerTable* table = registry.GetTable(typeIndex))
        MessageHandlerRegistry::Invoke(*table, &object, message.messageIndex, data);
}

bool GameObject::AnyComponentAcceptsMessage(const MessageDescriptor& message) const
{
    const MessageHandlerRegistry& registry = GetMessageHandlerRegistry();
    if (message.messageIndex < 0 || static_cast<uint32_t>(message.messageIndex) >= registry.GetMessageCount())
        return false;
    for (const ComponentPair& pair : m_Component)
    {
        const uint32_t typeIndex = static_cast<uint32_t>(pair.typeIndex);
        if (pair.component == nullptr || typeIndex >= registry.GetTypeCount() ||
            !registry.HasMessageHandler(typeIndex, message.messageIndex))
            continue;
        if (registry.WillHandle(pair.component, typeIndex, message))
            return true;
    }
    return false;
}

void RegisterGameObjectClass()
{
    RegisterConcreteClass(s_GameObjectType, "GameObject", "Core", 1, EditorExtension::GetClassType(),
                          static_cast<int32_t>(sizeof(GameObject)), &ProduceObjectOfClass<GameObject>,
                          &CreateActiveGameObjectLists, &DestroyActiveGameObjectLists);
}
