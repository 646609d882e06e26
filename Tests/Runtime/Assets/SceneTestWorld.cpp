#include "Tests/Runtime/Assets/SceneTestWorld.h"

#include <memory>

#include "Modules/AI/NavMeshSettings.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/EngineMessages.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/OcclusionCullingSettings.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Tests/Support/FakeManagedCalls.h"
#include "Tests/Support/SerializedFileWriter/FixtureAsset.h"

namespace orvix::test
{
namespace
{
TypeRecord s_GlobalManager = ORVIX_UNREGISTERED_TYPE_RECORD;
std::vector<std::string> g_ManagedCalls;

// Static calls reach a runtime that records them: scene events with their
// handle and mode arguments, other calls by class and method.
std::unique_ptr<FakeManagedCalls> g_Runtime;

FakeManagedCalls::Answer RecordCall(const FakeManagedInvocation& invocation)
{
    std::string text = invocation.method;
    if (text.rfind("Internal_", 0) == 0)
    {
        text += "(";
        for (size_t i = 0; i < invocation.arguments.size() && invocation.arguments[i] != nullptr; ++i)
            text += (i > 0 ? "," : "") + std::to_string(invocation.Int(i));
        text += ")";
    }
    else
    {
        text = invocation.className + "." + text;
    }
    g_ManagedCalls.push_back(text);
    return {};
}

void RecordLevelWasLoaded(Object* receiver, int32_t, MessageData& data)
{
    const GameObject* gameObject = static_cast<Component*>(receiver)->GetGameObjectPtr();
    g_ManagedCalls.push_back("OnLevelWasLoaded " + std::string(gameObject->GetName()) + " " +
                             std::to_string(data.data));
}

void RegisterSceneWorldClasses()
{
    RegisterNonObjectTypes();
    RegisterComponentClass();
    RegisterGameObjectClass();
    RegisterTransformClass();
    RegisterGameManagerClasses();
    RegisterOcclusionCullingSettingsClass();
    RegisterRenderSettingsClass();
    RegisterLightmapSettingsClass();
    RegisterNavMeshSettingsClass();
    RegisterFixtureClass(s_GlobalManager, GlobalGameManager::GetClassType(), &ProduceObjectOfClass<FixtureGlobalManager>,
                         "FixtureGlobalManager", 9805, static_cast<int32_t>(sizeof(FixtureGlobalManager)));
    if (SceneTest::s_RegisterMore != nullptr)
        SceneTest::s_RegisterMore();
}
} // namespace

void (*SceneTest::s_RegisterMore)() = nullptr;

const TypeRecord* LevelManagerType(int32_t slot)
{
    const TypeRecord* const types[] = {OcclusionCullingSettings::GetClassType(), RenderSettings::GetClassType(),
                                       LightmapSettings::GetClassType(), NavMeshSettings::GetClassType()};
    return types[slot];
}

const TypeRecord* GlobalManagerType()
{
    return &s_GlobalManager;
}

void SceneTest::SetUp()
{
    DestroySceneManager();
    SetUpFixtureWorld(&RegisterSceneWorldClasses);
    GetTypeRegistry()->CallInitializeCallbacks();
    MessageHandlerRegistry& handlers = GetMessageHandlerRegistry();
    handlers.Initialize(Object::GetClassType());
    handlers.RegisterHandler(Transform::GetClassType(), kOnLevelWasLoadedMessage, &RecordLevelWasLoaded,
                             kOnLevelWasLoadedMessage.parameterType);
    handlers.ResolveHandlers();
    RegisterAwakeQueueComponentType(Component::GetClassType());
    RegisterAwakeQueueBucket(GameManager::GetClassType(), kAwakeBucketGameManager);
    RegisterAwakeQueueBucket(GameObject::GetClassType(), kAwakeBucketGameObject);
    RegisterAwakeQueueBucket(Transform::GetClassType(), kAwakeBucketTransform);
    FillManagerContextTypes();
    CreatePersistentStore();
    CreateSceneManager();
    g_ManagedCalls.clear();
    g_Runtime = std::make_unique<FakeManagedCalls>();
    g_Runtime->onInvoke = &RecordCall;
}

void SceneTest::TearDown()
{
    g_Runtime.reset();
    for (int32_t i = 0; i < kManagerContextCount; ++i)
        SetGameManagerByIndex(i, nullptr);
    DestroySceneManager();
    TearDownFixtureSceneWorld();
    DestroyPersistentStore();
    // Later suites of the binary start with the registry the process has.
    CreateSceneManager();
}

GameObject& SceneTest::NewRoot(const char* name)
{
    auto& gameObject = *static_cast<GameObject*>(
        ProduceObject(GameObject::GetClassType(), GameObject::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    auto& transform = *static_cast<Transform*>(
        ProduceObject(Transform::GetClassType(), Transform::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    gameObject.SetName(name);
    gameObject.AppendComponent(transform);
    transform.AwakeAfterLoad(0);
    gameObject.Activate();
    return gameObject;
}

GameObject& SceneTest::NewChild(GameObject& father, const char* name)
{
    GameObject& child = NewRoot(name);
    child.QueryComponent<Transform>()->SetParent(father.QueryComponent<Transform>(), kSetParentKeepLocal);
    return child;
}

std::vector<std::string> SceneTest::RootNames(const SceneRecord& scene)
{
    dynamic_array<Transform*> roots(kMemTempAlloc);
    scene.GetRoots(roots);
    std::vector<std::string> names;
    for (Transform* root : roots)
        names.push_back(root->GetGameObjectPtr() != nullptr ? root->GetGameObjectPtr()->GetName() : "?");
    return names;
}

std::string SceneTest::Write(const std::string& name, const FixtureFile& file)
{
    const std::string path = folder.PathOf(name);
    EXPECT_TRUE(WriteFixtureToDisk(path, WriteSerializedFixture(file)));
    return path;
}

std::vector<std::string>& SceneTest::ManagedCalls()
{
    return g_ManagedCalls;
}

std::string SceneTest::Loaded(const SceneRecord* scene, int mode)
{
    return "Internal_SceneLoaded(" + std::to_string(scene->GetHandle()) + "," + std::to_string(mode) + ")";
}

std::string SceneTest::Unloaded(const SceneRecord* scene)
{
    return "Internal_SceneUnloaded(" + std::to_string(scene->GetHandle()) + ")";
}

std::string SceneTest::ActiveChanged(const SceneRecord* previous, const SceneRecord* next)
{
    return "Internal_ActiveSceneChanged(" + std::to_string(previous != nullptr ? previous->GetHandle() : 0) + "," +
           std::to_string(next->GetHandle()) + ")";
}
} // namespace orvix::test
