#pragma once
// The scene entity: a named object with an ordered list of components (a
// Transform first), a layer, a tag, its own active flag and the cached
// active-in-hierarchy value, linked into one of the two process-wide active
// lists while it is active. Main thread only.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/SharedConstString.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/TypeRegistry.h"

class ObjectAwakeQueue;
class SceneRecord;
class Transform;
struct MessageData;

// One entry of the component list. The type index is cached so that the
// queries compare integers without touching the component.
struct ComponentPair
{
    static constexpr int32_t kNoComponentTypeIndex = static_cast<int32_t>(0x80000000u);

    ComponentPair() = default;
    ComponentPair(int32_t index, Component* value) : typeIndex(index), component(value) {}

    int32_t typeIndex = kNoComponentTypeIndex;
    Component* component = nullptr;

    void Set(Component* value);
    // Without the component's own type record: the index from the header.
    static ComponentPair FromComponent(Component* value);
};

// A link of a circular doubly-linked list; a head is a bare link.
struct GameObjectListLink
{
    GameObjectListLink* next = nullptr;
    GameObjectListLink* prev = nullptr;
};

struct ActiveGameObjectNode : GameObjectListLink
{
    GameObject* owner = nullptr;
    bool IsLinked() const { return next != nullptr; }
};

// Active GameObjects with a tag other than 0, then those with tag 0.
struct ActiveGameObjectLists
{
    GameObjectListLink tagged;
    GameObjectListLink untagged;
};

// Null outside the GameObject class's initialisation and clean-up.
ActiveGameObjectLists* GetActiveGameObjectLists();

// m_ActivationState bits.
enum GameObjectActivationState : uint32_t
{
    kActivationIdle = 0,
    kActivationWalkingActive = 1,
    kActivationQueueingComponents = 2,
    kActivationWalkingInactive = 4,
    kActivationDeactivatingComponents = 8,
    kActivationPassMask = 15,
    kActivationBeingDestroyed = 16,
};

// Modes of AwakeAfterLoad that the object model passes.
enum AwakeMode : int32_t
{
    kAwakeDefault = 0,
    kAwakeDiscardActiveCache = 3,
    kAwakeFromAddComponent = 4,
    kAwakeActivation = 8,
};

using GameObjectHook = void (*)(GameObject* gameObject);
void SetGameObjectNameChangedHook(GameObjectHook hook);
// The scene layer above tells GameObjects the handle of a scene.
using SceneHandleQuery = int32_t (*)(const SceneRecord* scene);
void SetSceneHandleQuery(SceneHandleQuery query);
void SetGameObjectDestroyHook(GameObjectHook hook);
void InvokeGameObjectDestroyHook(GameObject* gameObject);

class GameObject : public EditorExtension
{
public:
    static constexpr uint64_t kDefaultCullSceneMask = uint64_t(1) << 63;
    static constexpr uint8_t kActiveNotComputed = 255;

    GameObject(MemoryLabel label, ObjectCreationMode mode);
    ~GameObject() override;

    void AwakeAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(uint32_t flags) override;

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    // Layer, tag, static flags, cull-scene mask.
    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    bool IsStatic() const { return false; }
    bool IsStaticBatchable() const { return false; }
    void SetIsStatic(bool) {}
    uint64_t GetCullSceneMask() const { return m_CullSceneMask; }
    void SetCullSceneMaskRecursively(uint64_t mask);

    // Component list queries: linear, in list order, no virtual call.
    Component* QueryComponentByType(const TypeRecord* type) const
    {
        for (const ComponentPair& pair : m_Component)
        {
            if (static_cast<uint32_t>(pair.typeIndex) - type->typeIndex < type->descendantCount)
                return pair.component;
        }
        return nullptr;
    }
    Component* QueryComponentOfExactClass(const TypeRecord* type) const;
    template<typename T> T* QueryComponent() const { return static_cast<T*>(QueryComponentByType(T::GetClassType())); }
    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    Component& GetComponentAtIndex(int index) const { return *m_Component[static_cast<size_t>(index)].component; }
    Component* GetComponentPtrAtIndex(int index) const { return m_Component[static_cast<size_t>(index)].component; }
    int32_t GetComponentTypeIndexAtIndex(int index) const { return m_Component[static_cast<size_t>(index)].typeIndex; }
    int GetComponentIndex(const Component* component) const;
    // -1 without a Transform or when the root is in no scene.
    int32_t GetSceneHandle() const;

    // Component list changes; the component exists already.
    void AppendComponent(Component& component);
    void InsertComponentAtFront(Component& component);
    void AttachComponent(Component& component);
    void AppendComponentPair(Component& component);
    void SetComponentAtIndexByInstanceID(InstanceID id, int index);
    void RemoveComponentAtIndex(int index);
    void SwapComponents(int i, int j);
    void ReplaceTransformComponent(Component& newTransform);
    // The Transform step of the repair; false when several were found.
    bool EnsureSingleTransform();
    void CopyBasicState(GameObject& target) const;
    void MarkComponentsReachable(ReachabilityMarker marker, void* userData) const;

    // Active state.
    bool IsActive() const
    {
        if (m_ActiveCached != kActiveNotComputed)
            return m_ActiveCached != 0;
        return const_cast<GameObject*>(this)->ComputeIsActive();
    }
    bool ComputeIsActive();
    bool IsActiveIgnoringPersistence() const;
    bool IsSelfActive() const { return m_IsActive; }
    uint8_t GetActiveCached() const { return m_ActiveCached; }
    uint32_t GetActivationState() const { return m_ActivationState; }
    bool IsBeingDestroyed() const { return (m_ActivationState & kActivationBeingDestroyed) != 0; }
    bool IsActivationBusy() const { return (m_ActivationState & kActivationPassMask) != 0; }

    void SetActive(bool value);
    void Activate();
    void Deactivate(int32_t deactivationMode);
    void SetActiveRecursively(bool value);
    void RefreshActivation();
    void UpdateActivation(int32_t deactivationMode);
    void MarkBeingDestroyed();

    // Supported messages and dispatch.
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void UpdateSupportedMessages();
    void ComputeSupportedMessages();
    void ClearSupportedMessages() { m_SupportedMessages = 0; }
    void SendMessage(const MessageDescriptor& message, MessageData& data);
    bool AnyComponentAcceptsMessage(const MessageDescriptor& message) const;

    const SharedConstString& GetSharedName() const { return m_Name; }
    const ActiveGameObjectNode& GetActiveNode() const { return m_ActiveGONode; }

private:
    friend class Component;
    friend class GameObjectRepair;
    friend struct GameObjectTransfers;

    void RunActivationPass(int32_t deactivationMode, ObjectAwakeQueue& queue);
    void SetActiveFlagRecursively(bool value);
    void RelinkActiveNode();
    void UnlinkActiveNode();
    void FinishAttaching(Component& component);
    void RemovePairAt(int index);

    dynamic_array<ComponentPair> m_Component;
    uint64_t m_CullSceneMask = kDefaultCullSceneMask;
    uint32_t m_Layer = 0;
    uint16_t m_Tag = 0;
    bool m_IsActive = false;
    uint8_t m_ActiveCached = kActiveNotComputed;
    uint32_t m_ActivationState = kActivationIdle;
    uint32_t m_SupportedMessages = 0;
    SharedConstString m_Name;
    ActiveGameObjectNode m_ActiveGONode;
};

// Sends a message to one object when its class handles it.
void SendMessageToObject(Object& object, const MessageDescriptor& message, MessageData& data);

extern MessageDescriptor kLayersChangedMessage;
extern MessageDescriptor kCullSceneChangedMessage;
extern MessageDescriptor kDidAddComponentMessage;
extern MessageDescriptor kDidRemoveComponentMessage;

// Folds source into target during repair: target takes source's parent
// slot (when it has none), its children and its scene; with copyLocalValues
// also its local position, rotation and scale.
void MergeTransformInto(Transform& source, Transform& target, bool copyLocalValues);

void RegisterGameObjectClass();
