// First byte: bit 0 picks the reader (plain stream or reader with
// conversion), bit 1 the object read (a GameObject, or a component), bit 2
// the in-memory form without the reference list. The rest is the stored
// data. References name the objects of a small pool by instance ID (the
// counter starts over for every input: -2 the GameObject read, -4 another
// GameObject, -6 its Transform, -8 a loose component, -10 a loose
// Transform, -12 a loose RectTransform). Whatever the data, the read and
// the repair must neither crash nor read past the data, and the repaired
// GameObject lists exactly one Transform, at the front.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/RectTransform.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
void StartObjectModel()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    // The start-up entries live in a source that a harness may not link in.
    if (GetTypeRegistry() == nullptr)
        TypeRegistry::CreateGlobal();
    if (GetObjectRegistry() == nullptr)
        ObjectRegistry::Create();
    RegisterNonObjectTypes();
    RegisterEditorExtensionClass();
    RegisterNamedObjectClass();
    RegisterComponentClass();
    RegisterGameObjectClass();
    RegisterBehaviourClass();
    RegisterTransformClass();
    RegisterRectTransformClass();
    GetTypeRegistry()->InitializeAllTypes();
    GetTypeRegistry()->CallInitializeCallbacks();
    GetMessageHandlerRegistry().Initialize(Object::GetClassType());
    GetMessageHandlerRegistry().ResolveHandlers();
}

template<class T> T& Produce()
{
    return *static_cast<T*>(
        ProduceObject(T::GetClassType(), T::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
}

// Deepest Transforms first, then everything else.
void DestroyEverything()
{
    dynamic_array<Object*> transforms(kMemTempAlloc);
    FindObjectsOfType(Transform::GetClassType(), transforms, false);
    std::vector<Transform*> sorted;
    for (Object* object : transforms)
        sorted.push_back(static_cast<Transform*>(object));
    std::sort(sorted.begin(), sorted.end(), [](Transform* a, Transform* b) { return a->GetDepth() > b->GetDepth(); });
    for (Transform* transform : sorted)
        DestroySingleObject(transform);
    dynamic_array<Object*> rest(kMemTempAlloc);
    FindObjectsOfType(Object::GetClassType(), rest, false);
    for (Object* object : rest)
        DestroySingleObject(object);
}

void ReadObject(Object& object, const char* className, dynamic_array<uint8_t>& bytes, bool safe, uint32_t flags)
{
    MemoryCacheReader cache(bytes);
    if (!safe)
    {
        BinaryReadTransfer transfer(flags);
        transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
        object.VirtualTransfer(transfer);
        transfer.GetCachedReader().End();
        return;
    }
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, flags, &object, 0);
    builder.BeginField("Base", className, &object, 0);
    object.VirtualTransfer(builder);
    builder.EndField();
    SafeReadTransfer transfer;
    transfer.Init(tree.Root(), 0, bytes.size(), flags, kMemBaseObject).InitRead(cache, 0, bytes.size());
    transfer.BeginField("Base", className, nullptr, true);
    object.VirtualTransfer(transfer);
    transfer.EndField();
    transfer.GetCachedReader().End();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (StartObjectModel(), true);
    (void)started;
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!bytes.resize_uninitialized(size - 1))
        return 0;
    if (size > 1)
        std::memcpy(bytes.data(), data + 1, size - 1);

    SetInstanceIDCounter(0);
    GameObject& host = Produce<GameObject>();
    GameObject& other = Produce<GameObject>();
    other.AppendComponent(Produce<Transform>());
    Component& loose = Produce<Component>();
    Produce<Transform>();
    Produce<RectTransform>();
    host.SetName("host");

    const bool safe = (mode & 1) != 0;
    const uint32_t flags = (mode & 4) != 0 ? static_cast<uint32_t>(kTransferInMemory) : 0u;
    if ((mode & 2) == 0)
    {
        ReadObject(host, "GameObject", bytes, safe, flags);
        host.CheckConsistency();
        const Transform* first = host.GetComponentCount() > 0 ? host.QueryComponent<Transform>() : nullptr;
        if (!host.IsPersistent() && (first == nullptr || host.GetComponentPtrAtIndex(0) != first))
            std::abort();
        host.AwakeAfterLoad(3);
    }
    else
    {
        ReadObject(loose, "Component", bytes, safe, flags);
        loose.CheckConsistency();
        GameObject* owner = loose.GetGameObjectPtr();
        if (owner != nullptr && owner->GetComponentIndex(&loose) < 0)
            std::abort();
    }
    // The repair may have destroyed pool objects; whatever is left goes.
    DestroyEverything();
    return 0;
}
