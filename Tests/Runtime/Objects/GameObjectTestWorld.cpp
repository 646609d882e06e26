#include "Tests/Runtime/Objects/GameObjectTestWorld.h"

#include <algorithm>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace orvix::test
{
namespace
{
TypeRecord s_Probe = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_MeshFilter = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_Derived = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_ProbeBehaviour = ORVIX_UNREGISTERED_TYPE_RECORD;

void LogHandled(Object* receiver, int32_t messageIndex, MessageData& data)
{
    auto* probe = static_cast<ProbeComponent*>(receiver);
    std::string entry = probe->tag + ":" + GetMessageDescriptor(messageIndex)->name;
    if (data.type == Component::GetClassType() && data.data != 0)
    {
        auto* about = reinterpret_cast<Component*>(data.data);
        if (about->IsDerivedFrom(ProbeComponent::GetClassType()))
            entry += "(" + static_cast<ProbeComponent*>(about)->tag + ")";
    }
    EventLog().push_back(entry);
}
} // namespace

const TypeRecord* ProbeComponent::GetType() const
{
    return &s_Probe;
}
const TypeRecord* ProbeComponent::GetClassType()
{
    return &s_Probe;
}
void ProbeComponent::AwakeAfterLoad(int32_t mode)
{
    awakeModes.push_back(mode);
    EventLog().push_back(tag + ":awake" + std::to_string(mode));
}
void ProbeComponent::Deactivate(int32_t mode)
{
    EventLog().push_back(tag + ":deactivate" + std::to_string(mode));
    if (onDeactivate)
        onDeactivate(*this);
}
void ProbeComponent::MessageInterestChanged(uint32_t mask)
{
    EventLog().push_back(tag + ":interest" + std::to_string(mask));
}

const TypeRecord* MeshFilterProbe::GetType() const
{
    return &s_MeshFilter;
}
const TypeRecord* MeshFilterProbe::GetClassType()
{
    return &s_MeshFilter;
}
const TypeRecord* DerivedProbe::GetType() const
{
    return &s_Derived;
}
const TypeRecord* DerivedProbe::GetClassType()
{
    return &s_Derived;
}

const TypeRecord* ProbeBehaviour::GetType() const
{
    return &s_ProbeBehaviour;
}
const TypeRecord* ProbeBehaviour::GetClassType()
{
    return &s_ProbeBehaviour;
}
void ProbeBehaviour::Update()
{
    EventLog().push_back(tag);
    // A copy: the hook may destroy this behaviour, and with it onUpdate.
    if (std::function<void(ProbeBehaviour&)> hook = onUpdate)
        hook(*this);
}
void ProbeBehaviour::RegisterWithUpdateManager()
{
    ++registerCalls;
    GetUpdateBehaviourUpdateList().AddBehaviour(updateNode, executionOrder);
}
void ProbeBehaviour::UnregisterFromUpdateManager()
{
    ++unregisterCalls;
    GetUpdateBehaviourUpdateList().RemoveBehaviour(updateNode);
}

void GameObjectWorldTest::RegisterMoreClasses()
{
    RegisterComponentClass();
    RegisterGameObjectClass();
    RegisterBehaviourClass();
    RegisterTransformClass();
    RegisterRectTransformClass();
    RegisterTestClass(s_Probe, "ProbeComponent", 9101, Component::GetClassType(),
                      &ProduceObjectOfClass<ProbeComponent>);
    RegisterTestClass(s_MeshFilter, "MeshFilter", 9102, Component::GetClassType(),
                      &ProduceObjectOfClass<MeshFilterProbe>);
    RegisterTestClass(s_Derived, "DerivedProbe", 9103, &s_Probe, &ProduceObjectOfClass<DerivedProbe>);
    RegisterTestClass(s_ProbeBehaviour, "ProbeBehaviour", 9104, Behaviour::GetClassType(),
                      &ProduceObjectOfClass<ProbeBehaviour>);
}

void GameObjectWorldTest::SetUp()
{
    ObjectWorldTest::SetUp();
    GetTypeRegistry()->CallInitializeCallbacks();
    MessageHandlerRegistry& registry = GetMessageHandlerRegistry();
    registry.Initialize(Object::GetClassType());
    for (const MessageDescriptor* message :
         {&kLayersChangedMessage, &kCullSceneChangedMessage, &kDidAddComponentMessage, &kDidRemoveComponentMessage})
        registry.RegisterHandler(&s_Probe, *message, &LogHandled, message->parameterType);
    registry.ResolveHandlers();
    EventLog().clear();
}

void GameObjectWorldTest::TearDown()
{
    // Deepest Transforms first: a root's storage holds every node below it.
    dynamic_array<Object*> left(kMemTempAlloc);
    FindObjectsOfType(Transform::GetClassType(), left, false);
    std::vector<Transform*> transforms;
    for (Object* object : left)
        transforms.push_back(static_cast<Transform*>(object));
    std::sort(transforms.begin(), transforms.end(),
              [](Transform* a, Transform* b) { return a->GetDepth() > b->GetDepth(); });
    for (Transform* transform : transforms)
        DestroySingleObject(transform);
    GetTypeRegistry()->CallCleanupCallbacks();
    ObjectWorldTest::TearDown();
}

GameObject& GameObjectWorldTest::NewGameObject(const char* name, bool active)
{
    Object* object =
        ProduceObject(GameObject::GetClassType(), GameObject::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    auto& gameObject = *static_cast<GameObject*>(object);
    gameObject.SetName(name);
    if (active)
        gameObject.Activate();
    return gameObject;
}
GameObject& GameObjectWorldTest::NewNode(const char* name, GameObject* parent, bool selfActive)
{
    GameObject& gameObject = NewGameObject(name);
    Transform& transform = NewComponent<Transform>();
    gameObject.AppendComponent(transform);
    Add<ProbeComponent>(gameObject, name);
    if (parent != nullptr)
        transform.SetParent(&TransformOf(*parent), kSetParentKeepLocal);
    if (selfActive)
        gameObject.Activate();
    return gameObject;
}

Transform& GameObjectWorldTest::TransformOf(GameObject& gameObject)
{
    return *gameObject.QueryComponent<Transform>();
}
} // namespace orvix::test
