// First byte: object count (low 4 bits, plus one) ; the next byte's bits pick
// RectTransform (1) or Transform (0) for each object. Then, per object, a
// two-byte length and that many bytes of its stored data. A stored reference
// with path ID k names object k - 1. Every object is read from file data,
// checked, awakened as loaded objects are, read back and destroyed.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/RectTransform.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/PPtrStreamCalls.h"

namespace
{
std::vector<Transform*>* g_Objects = nullptr;

void ToFile(int32_t id, TransferVisitor&, int32_t& fileID, int64_t& pathID)
{
    fileID = 0;
    pathID = 0;
    for (size_t i = 0; i < g_Objects->size(); ++i)
    {
        if ((*g_Objects)[i]->GetInstanceID() == id)
            pathID = static_cast<int64_t>(i) + 1;
    }
}

int32_t FromFile(int32_t fileID, int64_t pathID, TransferVisitor&)
{
    if (fileID != 0 || pathID < 1 || pathID > static_cast<int64_t>(g_Objects->size()))
        return 0;
    return (*g_Objects)[static_cast<size_t>(pathID - 1)]->GetInstanceID();
}

const PPtrStreamCalls kCalls = {&ToFile, &FromFile};

bool StartObjectModel()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    TypeRegistry::CreateGlobal();
    ObjectRegistry::Create();
    RegisterNonObjectTypes();
    RegisterEditorExtensionClass();
    RegisterNamedObjectClass();
    RegisterComponentClass();
    RegisterGameObjectClass();
    RegisterTransformClass();
    RegisterRectTransformClass();
    GetTypeRegistry()->InitializeAllTypes();
    GetTypeRegistry()->CallInitializeCallbacks();
    GetMessageHandlerRegistry().Initialize(Object::GetClassType());
    GetMessageHandlerRegistry().ResolveHandlers();
    SetPPtrStreamCalls(&kCalls);
    return true;
}

void ReadObject(Transform& t, const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!bytes.resize_uninitialized(size))
        return;
    if (size != 0)
        std::memcpy(bytes.data(), data, size);
    MemoryCacheReader cache(bytes);
    BinaryReadTransfer reader(kReadWriteFromSerializedFile);
    reader.GetCachedReader().InitRead(cache, 0, bytes.size());
    t.VirtualTransfer(reader);
    reader.GetCachedReader().End();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartObjectModel();
    (void)started;
    if (size < 2)
        return 0;
    const size_t count = (data[0] & 0x0F) + 1u;
    const uint8_t kinds = data[1];
    size_t at = 2;
    std::vector<Transform*> objects;
    g_Objects = &objects;
    for (size_t i = 0; i < count; ++i)
    {
        const TypeRecord* type =
            (kinds >> (i % 8) & 1u) != 0 ? RectTransform::GetClassType() : Transform::GetClassType();
        objects.push_back(static_cast<Transform*>(ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal)));
    }
    for (Transform* t : objects)
    {
        size_t length = 0;
        if (at + 2 <= size)
        {
            length = static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8;
            at += 2;
        }
        if (length > size - at)
            length = size - at;
        ReadObject(*t, data + at, length);
        at += length;
    }
    for (Transform* t : objects)
        t->CheckConsistency();
    for (Transform* t : objects)
        t->AwakeAfterLoad(3);
    for (Transform* t : objects)
    {
        // Awakened trees are sound: the storage holds every Transform.
        if (t->GetHierarchy() == nullptr || t->GetHierarchy()->transforms[t->GetNodeIndex()] != t)
            __builtin_trap();
        t->GetLocalToWorldMatrix();
        if (t->GetType()->IsDerivedFrom(RectTransform::GetClassType()))
            static_cast<RectTransform*>(t)->GetRect();
    }
    for (Transform* t : objects)
        DestroySingleObject(t);
    g_Objects = nullptr;
    return 0;
}
