// Active-in-hierarchy state and the activation pass of GameObjects.
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectTransformAccess.h"

namespace
{
GameObject* ParentGameObject(const GameObject& gameObject)
{
    Component* transform = GetTransformOfGameObject(gameObject);
    if (transform == nullptr)
        return nullptr;
    Component* parent = GetParentTransform(*transform);
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}
} // namespace

bool GameObject::ComputeIsActive()
{
    const bool self = m_IsActive && !IsPersistent();
    m_ActiveCached = self ? 1 : 0;
    if (!self)
        return false;
    if (GameObject* parent = ParentGameObject(*this))
    {
        const bool parentActive =
            parent->m_ActiveCached != kActiveNotComputed ? parent->m_ActiveCached != 0 : parent->ComputeIsActive();
        m_ActiveCached = parentActive ? 1 : 0;
    }
    return m_ActiveCached != 0;
}

bool GameObject::IsActiveIgnoringPersistence() const
{
    GameObject* parent = ParentGameObject(*this);
    if (parent == nullptr || !m_IsActive)
        return m_IsActive;
    return parent->IsActiveIgnoringPersistence();
}

void GameObject::SetActive(bool value)
{
    if (value)
    {
        Activate();
        return;
    }
    if (!IsActive())
    {
        m_IsActive = false;
        return;
    }
    m_IsActive = false;
    UpdateActivation(0);
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    if (IsBeingDestroyed())
    {
        LogMessage("GameObjects can not be made active when they are being destroyed.", 0, "", 0, kLogModeError,
                   GetInstanceID(), 0, 0);
        return;
    }
    m_IsActive = true;
    UpdateActivation(0);
}

void GameObject::Deactivate(int32_t deactivationMode)
{
    if (!IsActive())
    {
        m_IsActive = false;
        return;
    }
    m_IsActive = false;
    UpdateActivation(deactivationMode);
}

void GameObject::SetActiveFlagRecursively(bool value)
{
    if (Component* transform = GetTransformOfGameObject(*this))
    {
        for (int i = 0; i < GetChildTransformCount(*transform); ++i)
        {
            Component* child = GetChildTransform(*transform, i);
            if (GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr)
                childObject->SetActiveFlagRecursively(value);
        }
    }
    m_IsActive = value;
}

void GameObject::SetActiveRecursively(bool value)
{
    SetActiveFlagRecursively(value);
    UpdateActivation(0);
}

void GameObject::RefreshActivation()
{
    if (m_ActiveCached != kActiveNotComputed)
        UpdateActivation(0);
}

void GameObject::UpdateActivation(int32_t deactivationMode)
{
    ObjectAwakeQueue queue(kMemTempAlloc);
    RunActivationPass(deactivationMode, queue);
    queue.AwakeAll(kAwakeActivation, false);
}

void GameObject::RunActivationPass(int32_t deactivationMode, ObjectAwakeQueue& queue)
{
    if (IsActivationBusy())
    {
        LogMessage("GameObject is already being activated or deactivated.", 0, "", 0, kLogModeError, GetInstanceID(), 0,
                   0);
        return;
    }
    const uint8_t old = m_ActiveCached;
    bool active;
    bool changed;
    if (old == kActiveNotComputed)
    {
        active = ComputeIsActive();
        changed = true;
    }
    else
    {
        m_ActiveCached = kActiveNotComputed;
        active = ComputeIsActive();
        changed = (old != 0) != active;
    }
    // Only the pass bits change: a being-destroyed mark outlives the pass.
    m_ActivationState =
        (m_ActivationState & ~kActivationPassMask) | (active ? kActivationWalkingActive : kActivationWalkingInactive);

    if (Component* transform = GetTransformOfGameObject(*this))
    {
        for (int i = 0; i < GetChildTransformCount(*transform); ++i)
        {
            Component* child = GetChildTransform(*transform, i);
            if (GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr)
                childObject->RunActivationPass(deactivationMode, queue);
        }
    }

    if (changed && active)
    {
        m_ActivationState = (m_ActivationState & ~kActivationPassMask) | kActivationQueueingComponents;
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            if (Component* component = m_Component[i].component)
            {
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
        }
        RelinkActiveNode();
    }
    else if (changed)
    {
        m_ActivationState = (m_ActivationState & ~kActivationPassMask) | kActivationDeactivatingComponents;
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            if (Component* component = m_Component[i].component)
                component->Deactivate(deactivationMode);
        }
        UnlinkActiveNode();
    }
    m_ActivationState &= ~kActivationPassMask;
}

void GameObject::MarkBeingDestroyed()
{
    m_ActivationState = kActivationBeingDestroyed;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component)
            component->WillRemoveFromGameObject();
    }
}
