#include "Tests/Runtime/Objects/TransformTestWorld.h"

#include <algorithm>

#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"


namespace orvix::test
{
namespace
{
TypeRecord s_Probe = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_CountingRect = ORVIX_UNREGISTERED_TYPE_RECORD;
TransformWorldTest* s_World = nullptr;

void LogMessageReceived(Object* receiver, int32_t messageIndex, MessageData&)
{
    auto* probe = static_cast<TransformProbe*>(receiver);
    EventLog().push_back(std::string(probe->GetName()) + ":" + GetMessageDescriptor(messageIndex)->name);
}

FakeScene* AsFake(SceneRecord* scene)
{
    return reinterpret_cast<FakeScene*>(scene);
}

SceneRecord* GetLoadingOrActive();
SceneRecord* GetActive();
void AddRoot(SceneRecord* scene, Transform& transform)
{
    if (transform.GetSceneRootLink().IsLinked())
        return;
    AsFake(scene)->roots.push_back(&transform);
    // The fake keeps its own list; a self link marks the root as linked.
    transform.GetSceneRootLink().previous = &transform.GetSceneRootLink();
    transform.SetSceneInternal(scene);
}
void RemoveRoot(Transform& transform)
{
    if (!transform.GetSceneRootLink().IsLinked())
        return;
    FakeScene* scene = AsFake(transform.GetSceneInternal());
    scene->roots.erase(std::remove(scene->roots.begin(), scene->roots.end(), &transform), scene->roots.end());
    transform.GetSceneRootLink().previous = nullptr;
    transform.SetSceneInternal(nullptr);
}
const TransformSceneCalls kSceneCalls = {&GetLoadingOrActive, &GetActive, &AddRoot, &RemoveRoot};
} // namespace
} // namespace orvix::test

namespace orvix::test
{
namespace
{
SceneRecord* GetLoadingOrActive()
{
    if (s_World->loadingScene != nullptr)
        return reinterpret_cast<SceneRecord*>(s_World->loadingScene);
    return GetActive();
}
SceneRecord* GetActive()
{
    return reinterpret_cast<SceneRecord*>(&s_World->activeScene);
}
} // namespace

const TypeRecord* TransformProbe::GetType() const
{
    return &s_Probe;
}
const TypeRecord* TransformProbe::GetClassType()
{
    return &s_Probe;
}
const TypeRecord* AwakeCountingRectTransform::GetType() const
{
    return &s_CountingRect;
}
const TypeRecord* AwakeCountingRectTransform::GetClassType()
{
    return &s_CountingRect;
}

void TransformWorldTest::RegisterMoreClasses()
{
    RegisterComponentClass();
    RegisterGameObjectClass();
    RegisterTransformClass();
    RegisterRectTransformClass();
    RegisterTestClass(s_Probe, "TransformProbe", 9201, Component::GetClassType(),
                      &ProduceObjectOfClass<TransformProbe>);
    RegisterTestClass(s_CountingRect, "AwakeCountingRectTransform", 9202, RectTransform::GetClassType(),
                      &ProduceObjectOfClass<AwakeCountingRectTransform>);
}

void TransformWorldTest::SetUp()
{
    s_World = this;
    ObjectWorldTest::SetUp();
    GetTypeRegistry()->CallInitializeCallbacks();
    MessageHandlerRegistry& registry = GetMessageHandlerRegistry();
    registry.Initialize(Object::GetClassType());
    for (const MessageDescriptor* message :
         {&kBeforeTransformParentChangedMessage, &kTransformParentChangedMessage, &kTransformChildrenChangedMessage,
          &kRectTransformDimensionsChangeMessage, &kRectTransformRemovedMessage})
        registry.RegisterHandler(&s_Probe, *message, &LogMessageReceived, nullptr);
    registry.ResolveHandlers();
    SetTransformSceneCalls(&kSceneCalls);
    EventLog().clear();
}

void TransformWorldTest::TearDown()
{
    SetTransformSceneCalls(nullptr);
    // Any order will do: a destroyed root takes the storage with it, and the
    // Transforms below it only drop their pointer to it.
    dynamic_array<Object*> left(kMemTempAlloc);
    FindObjectsOfType(Object::GetClassType(), left, false);
    for (Object* object : left)
        DestroySingleObject(object);
    GetTypeRegistry()->CallCleanupCallbacks();
    ObjectWorldTest::TearDown();
    s_World = nullptr;
}

template<typename T> T& TransformWorldTest::NewTransformOfClass(const char* name, Transform* parent, bool active)
{
    auto& gameObject = *static_cast<GameObject*>(ProduceObject(GameObject::GetClassType(), GameObject::GetClassType(),
                                                               0, kMemBaseObject, kObjectCreateNormal));
    gameObject.SetName(name);
    T& transform =
        *static_cast<T*>(ProduceObject(T::GetClassType(), T::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    // Appending to an inactive GameObject awakens with the default mode.
    gameObject.AppendComponent(transform);
    auto& probe = *static_cast<TransformProbe*>(ProduceObject(TransformProbe::GetClassType(),
                                                              TransformProbe::GetClassType(), 0, kMemBaseObject,
                                                              kObjectCreateNormal));
    gameObject.AppendComponent(probe);
    if (parent != nullptr)
        transform.SetParent(parent, kSetParentKeepLocal);
    if (active)
        gameObject.Activate();
    return transform;
}

template AwakeCountingRectTransform& TransformWorldTest::NewTransformOfClass<AwakeCountingRectTransform>(const char*,
                                                                                                          Transform*,
                                                                                                          bool);

Transform& TransformWorldTest::NewTransform(const char* name, Transform* parent, bool active)
{
    return NewTransformOfClass<Transform>(name, parent, active);
}

RectTransform& TransformWorldTest::NewRectTransform(const char* name, Transform* parent)
{
    return NewTransformOfClass<RectTransform>(name, parent, true);
}

std::vector<std::string> ChildNames(const Transform& transform)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        names.push_back(transform.GetChild(i).GetName());
    return names;
}
} // namespace orvix::test
