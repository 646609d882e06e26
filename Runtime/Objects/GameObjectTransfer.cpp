// The serialized form of GameObjects, Components and Behaviours: the list
// of component references on one side, the GameObject reference on the
// other; references of the wrong class read as null and are left to the
// repair that runs after loading.
#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/TransferredReference.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
constexpr int32_t kGameObjectVersion = 5;
constexpr TransferMetaFlags kReferenceListMetaFlags = 0x41;
constexpr TransferMetaFlags kEnabledMetaFlags = 0x0101;

// One stored entry of the component list; the type index is not stored.
struct StoredComponentPair
{
    StoredComponentPair() = default;
    explicit StoredComponentPair(Component* value) : component(value) {}

    PPtr<Component> component;

    static const char* GetTypeString() { return "ComponentPair"; }
    template<class V> void Transfer(V& transfer) { transfer.Transfer(component, "component"); }
};

// The entry of stored versions 4 and older: the class ID and the reference.
struct StoredClassAndComponent
{
    StoredClassAndComponent() = default;

    int32_t first = 0;
    PPtr<Component> second;

    static const char* GetTypeString() { return "pair"; }
    template<class V> void Transfer(V& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

ComponentPair PairForLoaded(Component* component)
{
    return component != nullptr ? ComponentPair(static_cast<int32_t>(component->GetType()->typeIndex), component)
                                : ComponentPair(0, nullptr);
}

void StoreName(SharedConstString& name, const EngineString& text)
{
    if (std::strcmp(name.c_str(), text.c_str()) != 0)
        name.SetTextWithLabel(text.c_str(), kMemString);
}
} // namespace

struct GameObjectTransfers
{
    static void StoredListFrom(const GameObject& gameObject, dynamic_array<StoredComponentPair>& stored)
    {
        stored.reserve(gameObject.m_Component.size());
        for (const ComponentPair& pair : gameObject.m_Component)
            stored.push_back(StoredComponentPair(pair.component));
    }

    static void ListFromStored(GameObject& gameObject, const dynamic_array<StoredComponentPair>& stored,
                               const TransferVisitor& transfer)
    {
        gameObject.m_Component.clear();
        if (!gameObject.m_Component.reserve(stored.size()))
            return;
        for (const StoredComponentPair& entry : stored)
            gameObject.m_Component.push_back(
                PairForLoaded(ResolveTransferredReferenceAs<Component>(entry.component.GetInstanceID(), transfer)));
    }

    template<class V> static void TransferPlainFields(GameObject& gameObject, V& transfer)
    {
        transfer.Transfer(gameObject.m_Layer, "m_Layer");
        if constexpr (std::is_same_v<V, TypeTreeBuildTransfer>)
        {
            transfer.TransferString(&gameObject.m_Name, "m_Name", 0);
        }
        else if constexpr (std::is_same_v<V, BinaryWriteTransfer>)
        {
            EngineString text = EngineString::Reference(gameObject.m_Name.c_str());
            transfer.Transfer(text, "m_Name");
        }
        else
        {
            EngineString text(gameObject.m_Name.c_str(), std::strlen(gameObject.m_Name.c_str()), kMemString);
            transfer.Transfer(text, "m_Name");
            StoreName(gameObject.m_Name, text);
        }
        transfer.Transfer(gameObject.m_Tag, "m_Tag");
        transfer.Transfer(gameObject.m_IsActive, "m_IsActive");
    }

    static void Write(GameObject& gameObject, BinaryWriteTransfer& transfer)
    {
        if (!transfer.HasFlag(kTransferInMemory))
        {
            dynamic_array<StoredComponentPair> stored(kMemTempAlloc);
            StoredListFrom(gameObject, stored);
            transfer.Transfer(stored, "m_Component", kReferenceListMetaFlags);
        }
        TransferPlainFields(gameObject, transfer);
    }

    static void Read(GameObject& gameObject, BinaryReadTransfer& transfer)
    {
        if (!transfer.HasFlag(kTransferInMemory))
        {
            dynamic_array<StoredComponentPair> stored(kMemTempAlloc);
            transfer.Transfer(stored, "m_Component", kReferenceListMetaFlags);
            ListFromStored(gameObject, stored, transfer);
        }
        TransferPlainFields(gameObject, transfer);
    }

    static void Remap(GameObject& gameObject, PPtrRemapTransfer& transfer)
    {
        if (transfer.HasFlag(kTransferInMemory))
            return;
        transfer.PushMetaFlags(kReferenceListMetaFlags);
        for (ComponentPair& pair : gameObject.m_Component)
        {
            InstanceID id = pair.component != nullptr ? pair.component->GetInstanceID() : 0;
            transfer.TransferInstanceID(id);
            if (transfer.IsWritingBack())
                pair = PairForLoaded(ResolveTransferredReferenceAs<Component>(id, transfer));
        }
        transfer.PopMetaFlags();
    }

    static void BuildTree(GameObject& gameObject, TypeTreeBuildTransfer& transfer)
    {
        transfer.SetVersion(kGameObjectVersion);
        if (!transfer.HasFlag(kTransferInMemory))
        {
            dynamic_array<StoredComponentPair> stored(kMemTempAlloc);
            transfer.Transfer(stored, "m_Component", kReferenceListMetaFlags);
        }
        TransferPlainFields(gameObject, transfer);
    }

    static void SafeRead(GameObject& gameObject, SafeReadTransfer& transfer)
    {
        transfer.SetVersion(kGameObjectVersion);
        if (transfer.StoredVersionAtMost(4))
        {
            dynamic_array<StoredClassAndComponent> stored(kMemTempAlloc);
            transfer.Transfer(stored, "m_Component", kReferenceListMetaFlags);
            if (transfer.DidReadLastProperty())
            {
                gameObject.m_Component.clear();
                for (const StoredClassAndComponent& entry : stored)
                {
                    if (Component* component =
                            ResolveTransferredReferenceAs<Component>(entry.second.GetInstanceID(), transfer))
                        gameObject.m_Component.push_back(PairForLoaded(component));
                }
            }
        }
        else if (!transfer.HasFlag(kTransferInMemory))
        {
            dynamic_array<StoredComponentPair> stored(kMemTempAlloc);
            StoredListFrom(gameObject, stored);
            transfer.Transfer(stored, "m_Component", kReferenceListMetaFlags);
            if (transfer.DidReadLastProperty())
                ListFromStored(gameObject, stored, transfer);
        }
        TransferPlainFields(gameObject, transfer);
        if (transfer.StoredVersionAtMost(3) && gameObject.IsPersistent())
            gameObject.m_IsActive = true;
    }
};

void GameObject::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Object::Transfer(transfer);
    GameObjectTransfers::Write(*this, transfer);
}
void GameObject::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Object::Transfer(transfer);
    GameObjectTransfers::Read(*this, transfer);
}
void GameObject::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    Object::Transfer(transfer);
    GameObjectTransfers::Remap(*this, transfer);
}
void GameObject::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Object::Transfer(transfer);
    GameObjectTransfers::BuildTree(*this, transfer);
}
void GameObject::VirtualTransfer(SafeReadTransfer& transfer)
{
    Object::Transfer(transfer);
    GameObjectTransfers::SafeRead(*this, transfer);
}

// Component: one reference, kept only when it names a GameObject.
void Component::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Object::Transfer(transfer);
    if (transfer.HasFlag(kTransferInMemory))
        return;
    PPtr<GameObject> reference(m_GameObject);
    transfer.Transfer(reference, "m_GameObject", kReferenceListMetaFlags);
}
void Component::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Object::Transfer(transfer);
    if (transfer.HasFlag(kTransferInMemory))
        return;
    PPtr<GameObject> reference;
    transfer.Transfer(reference, "m_GameObject", kReferenceListMetaFlags);
    m_GameObject = ResolveTransferredReferenceAs<GameObject>(reference.GetInstanceID(), transfer);
}
void Component::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    Object::Transfer(transfer);
    if (transfer.HasFlag(kTransferInMemory))
        return;
    transfer.PushMetaFlags(kReferenceListMetaFlags);
    InstanceID id = m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0;
    transfer.TransferInstanceID(id);
    if (transfer.IsWritingBack())
        m_GameObject = ResolveTransferredReferenceAs<GameObject>(id, transfer);
    transfer.PopMetaFlags();
}
void Component::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Object::Transfer(transfer);
    if (transfer.HasFlag(kTransferInMemory))
        return;
    PPtr<GameObject> reference;
    transfer.Transfer(reference, "m_GameObject", kReferenceListMetaFlags);
}
void Component::VirtualTransfer(SafeReadTransfer& transfer)
{
    Object::Transfer(transfer);
    if (transfer.HasFlag(kTransferInMemory))
        return;
    PPtr<GameObject> reference(m_GameObject);
    transfer.Transfer(reference, "m_GameObject", kReferenceListMetaFlags);
    if (transfer.DidReadLastProperty())
        m_GameObject = ResolveTransferredReferenceAs<GameObject>(reference.GetInstanceID(), transfer);
}

// Behaviour: the switch after Component's fields, padded to 4.
struct BehaviourTransfers
{
    template<class V> static void Enabled(Behaviour& behaviour, V& transfer)
    {
        transfer.Transfer(behaviour.m_Enabled, "m_Enabled", kEnabledMetaFlags);
        transfer.Align();
    }
};

void Behaviour::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    BehaviourTransfers::Enabled(*this, transfer);
}
void Behaviour::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    BehaviourTransfers::Enabled(*this, transfer);
}
void Behaviour::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
}
void Behaviour::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    BehaviourTransfers::Enabled(*this, transfer);
}
void Behaviour::VirtualTransfer(SafeReadTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    BehaviourTransfers::Enabled(*this, transfer);
}
