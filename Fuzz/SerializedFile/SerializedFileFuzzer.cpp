// Opens the input as a serialized file through a memory cache and reads every
// object it lists into an object with a name, an int, a float and a reference.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/SerializedFile/SerializedObjectFile.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_FuzzAsset = ORVIX_UNREGISTERED_TYPE_RECORD;

class FuzzAsset : public NamedObject
{
public:
    FuzzAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    const TypeRecord* GetType() const override { return &s_FuzzAsset; }

    template<class Visitor> void TransferFields(Visitor& transfer)
    {
        NamedObject::VirtualTransfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Ref, "m_Ref");
    }
    void VirtualTransfer(BinaryReadTransfer& transfer) override { TransferFields(transfer); }
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override { TransferFields(transfer); }
    void VirtualTransfer(SafeReadTransfer& transfer) override { TransferFields(transfer); }

    int32_t m_Value = 0;
    float m_Scale = 0;
    PPtr<Object> m_Ref;
};

bool Initialize()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (GetCommonStringIndex() == nullptr)
        CreateCommonStringIndex();
    TypeRegistry::CreateGlobal();
    ObjectRegistry::Create();
    RegisterEditorExtensionClass();
    RegisterNamedObjectClass();
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = NamedObject::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<FuzzAsset>;
    descriptor.init.className = "FuzzAsset";
    descriptor.init.persistentTypeID = 9700;
    descriptor.init.size = static_cast<int32_t>(sizeof(FuzzAsset));
    descriptor.type = &s_FuzzAsset;
    RegisterType(descriptor);
    GetTypeRegistry()->InitializeAllTypes();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = Initialize();
    (void)initialized;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!bytes.resize_uninitialized(size))
        return 0;
    if (size != 0)
        std::memcpy(bytes.data(), data, size);
    SerializedObjectFile* file = NewSerializedObjectFile();
    auto* cache = new (kMemSerialization, 16, __FILE__, __LINE__) MemoryCacheReader(bytes);
    if (file->InitializeReadWithCache(cache, 0, 0, -1) == kSerializedFileOpened)
    {
        for (size_t i = 0; i < file->GetObjects().size(); ++i)
        {
            Object* object =
                ProduceObject(Object::GetClassType(), &s_FuzzAsset, 0, kMemBaseObject, kObjectCreateDeferRegistration);
            const TypeTree* stored = nullptr;
            bool converted = false;
            file->ReadObject(file->GetObjects()[i].localIdentifier, 1, false, &stored, &converted, *object);
            DestroySingleObjectWithoutStore(object);
        }
    }
    ReleaseSerializedObjectFile(file);
    return 0;
}
