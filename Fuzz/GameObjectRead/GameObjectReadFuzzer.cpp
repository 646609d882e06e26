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
#include <utility>
#include <vector>

#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/RectTransform.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"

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

// Every object of an input took its ID from the counter that started over at
// 0, so the live ones are found by ID, without a walk over the registry's
// slots. Deepest Transforms first, then everything else; each is looked up
// again before it goes, as destroying one may take others with it.
void DestroyEverything()
{
    const int64_t last = GetInstanceIDCounter();
    std::vector<std::pair<int32_t, InstanceID>> transforms;
    for (int64_t id = -2; id >= last; id -= 2)
    {
        Object* object = FindInObjectRegistry(static_cast<InstanceID>(id));
        if (object != nullptr && object->IsDerivedFrom(Transform::GetClassType()))
            transforms.emplace_back(static_cast<Transform*>(object)->GetDepth(), static_cast<InstanceID>(id));
    }
    std::stable_sort(transforms.begin(), transforms.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& entry : transforms)
        if (Object* object = FindInObjectRegistry(entry.second))
            DestroySingleObject(object);
    for (int64_t id = -2; id >= last; id -= 2)
        if (Object* object = FindInObjectRegistry(static_cast<InstanceID>(id)))
            DestroySingleObject(object);
    // Anything not made from the counter would outlive the input.
    if (GetObjectRegistry()->GetCount() != 0)
        std::abort();
}

void ReadObject(Object& object, const char* className, dynamic_array<uint8_t>& bytes, bool safe, uint32_t flags)
{
    if (!safe)
    {
        stored_read::ReadBinary(object, bytes, flags, kMemDefault);
        return;
    }
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, flags, &object, 0);
    builder.BeginField("Base", className, &object, 0);
    object.VirtualTransfer(builder);
    builder.EndField();
    stored_read::ReadSafe(object, tree, className, bytes, flags);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (StartObjectModel(), true);
    (void)started;
    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;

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
