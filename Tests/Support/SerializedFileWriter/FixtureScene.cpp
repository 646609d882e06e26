#include "Tests/Support/SerializedFileWriter/FixtureScene.h"

#include <algorithm>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypes.h"

#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/PPtrStreamCalls.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TransferVisitor.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Tests/Support/SerializedFileWriter/FixtureAsset.h"

namespace
{
TypeRecord s_FixtureLink = ORVIX_UNREGISTERED_TYPE_RECORD;

// While the scene is written, instance IDs are local identifiers of the
// scene file, except this one, which names the external object.
constexpr int32_t kExternalMarkerID = 1000001;

void SceneIDToFile(int32_t id, TransferVisitor&, int32_t& fileID, int64_t& pathID)
{
    fileID = id == kExternalMarkerID ? 1 : 0;
    pathID = id == kExternalMarkerID ? kSceneExternalLocal : id;
}

int32_t SceneFileToID(int32_t, int64_t pathID, TransferVisitor&)
{
    return static_cast<int32_t>(pathID);
}

const PPtrStreamCalls kSceneWriteCalls = {&SceneIDToFile, &SceneFileToID};

void RegisterSceneClasses()
{
    RegisterNonObjectTypes();
    RegisterComponentClass();
    RegisterGameObjectClass();
    RegisterTransformClass();
    RegisterFixtureClass(s_FixtureLink, Component::GetClassType(), &ProduceObjectOfClass<FixtureLink>, "FixtureLink",
                         kFixtureLinkClassID, static_cast<int32_t>(sizeof(FixtureLink)));
}

template<class T> T* MakeSource(int64_t local)
{
    return static_cast<T*>(ProduceObject(T::GetClassType(), T::GetClassType(), static_cast<InstanceID>(local),
                                         kMemBaseObject, kObjectCreateDeferRegistration));
}

FixtureObjectEntry EntryOf(Object& object, int32_t typeIndex)
{
    FixtureObjectEntry entry;
    entry.localIdentifier = object.GetInstanceID();
    entry.typeKey = typeIndex;
    entry.data = WriteObjectData(object, kReadWriteFromSerializedFile);
    return entry;
}
} // namespace

const TypeRecord* FixtureLink::GetType() const
{
    return &s_FixtureLink;
}
const TypeRecord* FixtureLink::GetClassType()
{
    return &s_FixtureLink;
}

void FixtureLink::AwakeAfterLoad(int32_t mode)
{
    Component::AwakeAfterLoad(mode);
    ++awakeCount;
    GameObject* gameObject = GetGameObjectPtr();
    gameObjectRegisteredAtAwake =
        gameObject != nullptr && FindInObjectRegistry(gameObject->GetInstanceID()) == gameObject;
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    transformBuiltAtAwake = transform != nullptr && transform->GetHierarchy() != nullptr;
    FixtureAwakeLog().push_back(FixtureAwake{GetInstanceID(), mode});
}

template<class Visitor> void FixtureLink::TransferFields(Visitor& transfer)
{
    transfer.Transfer(m_Target, "m_Target");
    transfer.Transfer(m_External, "m_External");
}

void FixtureLink::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    TransferFields(transfer);
}
void FixtureLink::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    TransferFields(transfer);
}
void FixtureLink::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    TransferFields(transfer);
}
void FixtureLink::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    TransferFields(transfer);
}
void FixtureLink::VirtualTransfer(SafeReadTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    TransferFields(transfer);
}

const std::vector<FixtureSceneNode>& FixtureSceneNodes()
{
    static const std::vector<FixtureSceneNode> nodes = {
        {"Root", kSceneRootObject, kSceneRootTransform, 0, Vector3f(1, 2, 3), Vector3f(2, 2, 2)},
        {"ChildA", kSceneChildAObject, kSceneChildATransform, kSceneRootTransform, Vector3f(10, 0, 0),
         Vector3f(1, 1, 1)},
        {"ChildB", kSceneChildBObject, kSceneChildBTransform, kSceneRootTransform, Vector3f(0, 5, 0),
         Vector3f(1, 1, 1)},
    };
    return nodes;
}

void SetUpFixtureSceneWorld()
{
    SetUpFixtureWorld(&RegisterSceneClasses);
    GetTypeRegistry()->CallInitializeCallbacks();
    GetMessageHandlerRegistry().Initialize(Object::GetClassType());
    GetMessageHandlerRegistry().ResolveHandlers();
    RegisterAwakeQueueComponentType(Component::GetClassType());
    RegisterAwakeQueueBucket(GameObject::GetClassType(), kAwakeBucketGameObject);
    RegisterAwakeQueueBucket(Transform::GetClassType(), kAwakeBucketTransform);
}

void TearDownFixtureSceneWorld()
{
    // The full destruction lets Transforms take their hierarchies down.
    dynamic_array<Object*> left(kMemTempAlloc);
    FindObjectsOfType(Object::GetClassType(), left, false);
    for (Object* object : left)
        DestroySingleObject(object);
    GetTypeRegistry()->CallCleanupCallbacks();
    GetMessageHandlerRegistry().Clear();
    ClearAwakeQueueBuckets();
    TearDownFixtureWorld();
}

FixtureFile MakeFixtureSceneFile(const std::string& externalPath)
{
    FixtureFile file;
    file.version = 17;
    file.typeTreesEnabled = false;
    file.engineVersion = GetPlayerEngineVersionString();
    for (int32_t classID : {1, 4, kFixtureLinkClassID})
    {
        FixtureTypeEntry type;
        type.classID = classID;
        file.types.push_back(type);
    }
    FixtureExternal external;
    external.path = externalPath;
    file.externals.push_back(external);

    std::vector<Object*> sources;
    std::vector<Transform*> transforms;
    for (const FixtureSceneNode& node : FixtureSceneNodes())
    {
        GameObject* gameObject = MakeSource<GameObject>(node.gameObject);
        Transform* transform = MakeSource<Transform>(node.transform);
        gameObject->SetName(node.name);
        gameObject->AppendComponentPair(*transform);
        transform->SetSerializedLocalValues(node.position, Quaternionf(0, 0, 0, 1), node.scale);
        for (Transform* father : transforms)
        {
            if (father->GetInstanceID() == node.father)
            {
                transform->SetParentInternal(father);
                father->GetChildrenInternal().push_back(transform);
            }
        }
        sources.push_back(gameObject);
        sources.push_back(transform);
        transforms.push_back(transform);
    }
    FixtureLink* link = MakeSource<FixtureLink>(kSceneRootLink);
    static_cast<GameObject*>(sources[0])->AppendComponentPair(*link);
    link->m_Target.SetInstanceID(static_cast<InstanceID>(kSceneChildBTransform));
    link->m_External.SetInstanceID(kExternalMarkerID);
    sources.push_back(link);

    const PPtrStreamCalls* previous = SetPPtrStreamCalls(&kSceneWriteCalls);
    for (Object* source : sources)
    {
        const int32_t typeIndex = source->IsDerivedFrom(GameObject::GetClassType())  ? 0
                                  : source->IsDerivedFrom(Transform::GetClassType()) ? 1
                                                                                     : 2;
        file.objects.push_back(EntryOf(*source, typeIndex));
    }
    SetPPtrStreamCalls(previous);
    // Objects in the table are sorted by local identifier, as files keep them.
    std::sort(file.objects.begin(), file.objects.end(), [](const FixtureObjectEntry& a, const FixtureObjectEntry& b) {
        return a.localIdentifier < b.localIdentifier;
    });
    for (Transform* transform : transforms)
    {
        transform->GetChildrenInternal().clear();
        transform->SetParentInternal(nullptr);
    }
    for (Object* source : sources)
        DeleteObjectUnregistered(source);
    return file;
}

FixtureFile MakeFixtureLevelFile(const FixtureLevel& level)
{
    FixtureFile file;
    file.version = 17;
    file.typeTreesEnabled = false;
    file.engineVersion = GetPlayerEngineVersionString();
    std::vector<const TypeRecord*> types = {GameObject::GetClassType(), Transform::GetClassType()};
    types.insert(types.end(), level.managers.begin(), level.managers.end());
    for (const TypeRecord* type : types)
    {
        FixtureTypeEntry entry;
        entry.classID = type->persistentTypeID;
        file.types.push_back(entry);
    }

    int64_t nextLocal = 1;
    std::vector<std::pair<Object*, int32_t>> sources;
    std::vector<Transform*> transforms;
    auto makeNode = [&](const std::string& name, Transform* father) {
        GameObject* gameObject = MakeSource<GameObject>(nextLocal++);
        Transform* transform = MakeSource<Transform>(nextLocal++);
        gameObject->SetName(name.c_str());
        // Stored active, as scenes are; set while the object has no components.
        gameObject->SetActive(true);
        gameObject->AppendComponentPair(*transform);
        if (father != nullptr)
        {
            transform->SetParentInternal(father);
            father->GetChildrenInternal().push_back(transform);
        }
        sources.emplace_back(gameObject, 0);
        sources.emplace_back(transform, 1);
        transforms.push_back(transform);
        return transform;
    };
    for (const FixtureLevelRoot& root : level.roots)
    {
        Transform* rootTransform = makeNode(root.name, nullptr);
        for (int32_t i = 0; i < root.childCount; ++i)
            makeNode(root.name + "/" + std::to_string(i), rootTransform);
    }
    for (size_t i = 0; i < level.managers.size(); ++i)
    {
        const TypeRecord* type = level.managers[i];
        Object* manager = ProduceObject(type, type, static_cast<InstanceID>(nextLocal++), kMemBaseObject,
                                        kObjectCreateDeferRegistration);
        if (level.prepareManager)
            level.prepareManager(*manager, i);
        sources.emplace_back(manager, static_cast<int32_t>(2 + i));
    }
    GameObject* firstRoot = sources.empty() ? nullptr : static_cast<GameObject*>(sources[0].first);
    for (const FixtureLevelExtra& extra : level.extras)
    {
        if (extra.object == nullptr)
            continue;
        if (firstRoot != nullptr && extra.object->IsDerivedFrom(Component::GetClassType()))
            firstRoot->AppendComponentPair(*static_cast<Component*>(extra.object));
        sources.emplace_back(extra.object, static_cast<int32_t>(file.types.size()));
        file.types.push_back(extra.type);
    }
    file.scriptTypes = level.scriptTypes;

    const PPtrStreamCalls* previous = SetPPtrStreamCalls(&kSceneWriteCalls);
    for (const auto& source : sources)
        file.objects.push_back(EntryOf(*source.first, source.second));
    SetPPtrStreamCalls(previous);
    for (Transform* transform : transforms)
    {
        transform->GetChildrenInternal().clear();
        transform->SetParentInternal(nullptr);
    }
    for (const auto& source : sources)
        DeleteObjectUnregistered(source.first);
    return file;
}
