#pragma once
// The object model with GameObject, Component and Behaviour registered, the
// class initialisers run (active lists, update lists), the messages indexed
// and a few test components whose calls are written to one event log.
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourUpdateList.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/RectTransform.h"
#include "Runtime/Objects/Transform.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

namespace orvix::test
{
// Records awakes, deactivations, interest changes and handled messages.
class ProbeComponent : public Component
{
public:
    ProbeComponent(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    void AwakeAfterLoad(int32_t mode) override;
    void Deactivate(int32_t mode) override;
    uint32_t GetMessageInterestMask() const override { return interestMask; }
    void MessageInterestChanged(uint32_t mask) override;

    std::string tag = "probe";
    uint32_t interestMask = 0;
    std::vector<int32_t> awakeModes;
    std::function<void(ProbeComponent&)> onDeactivate;
};

// A second concrete class, named like the engine's mesh filter, and one
// derived from the probe: for queries by base class and duplicate messages.
class MeshFilterProbe : public Component
{
public:
    MeshFilterProbe(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

class DerivedProbe : public ProbeComponent
{
public:
    DerivedProbe(MemoryLabel label, ObjectCreationMode mode) : ProbeComponent(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

// A behaviour in the update list under a chosen order; Update runs a hook.
class ProbeBehaviour : public Behaviour
{
public:
    ProbeBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), updateNode(this) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    void Update() override;
    void RegisterWithUpdateManager() override;
    void UnregisterFromUpdateManager() override;

    std::string tag = "behaviour";
    int32_t executionOrder = 0;
    int registerCalls = 0;
    int unregisterCalls = 0;
    std::function<void(ProbeBehaviour&)> onUpdate;
    BehaviourListNode updateNode;
};

class GameObjectWorldTest : public ObjectWorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    void RegisterMoreClasses() override;

    GameObject& NewGameObject(const char* name, bool active = false);
    // A GameObject with a Transform (and a probe tagged with the name) under
    // the parent's Transform; its own flag set as given.
    GameObject& NewNode(const char* name, GameObject* parent, bool selfActive);
    static Transform& TransformOf(GameObject& gameObject);
    template<typename T> T& NewComponent(const char* tag = nullptr)
    {
        Object* object = ProduceObject(T::GetClassType(), T::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
        T& component = *static_cast<T*>(object);
        if constexpr (requires { component.tag; })
        {
            if (tag != nullptr)
                component.tag = tag;
        }
        return component;
    }
    template<typename T> T& Add(GameObject& gameObject, const char* tag = nullptr)
    {
        T& component = NewComponent<T>(tag);
        gameObject.AppendComponent(component);
        return component;
    }
};
} // namespace orvix::test
