#pragma once
// The object world the bundle fuzzers load into: the core classes, the
// bundle class, the asset and script classes their seeds' bundles hold, the
// persistent store and the bundle manager, made once per process.
#include <cstdint>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

namespace bundle_fuzz
{
inline TypeRecord s_FuzzAsset = ORVIX_UNREGISTERED_TYPE_RECORD;
inline TypeRecord s_FuzzScript = ORVIX_UNREGISTERED_TYPE_RECORD;

class FuzzAsset : public NamedObject
{
public:
    FuzzAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    const TypeRecord* GetType() const override { return &s_FuzzAsset; }
};

class FuzzScript : public NamedObject
{
public:
    FuzzScript(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    const TypeRecord* GetType() const override { return &s_FuzzScript; }
};

inline void Register(TypeRecord& record, const char* name, int32_t classID, ObjectFactory factory)
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = NamedObject::GetClassType();
    descriptor.init.factory = factory;
    descriptor.init.className = name;
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = classID;
    descriptor.init.size = 64;
    descriptor.type = &record;
    RegisterType(descriptor);
}

inline void SetUpBundleWorld()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (GetCommonStringIndex() == nullptr)
        CreateCommonStringIndex();
    if (!FileSystemExists())
        CreateFileSystem();
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
    TypeRegistry::CreateGlobal();
    ObjectRegistry::Create();
    RegisterNonObjectTypes();
    RegisterEditorExtensionClass();
    RegisterNamedObjectClass();
    RegisterAssetBundleClass();
    Register(s_FuzzAsset, "TestAsset", 9003, &ProduceObjectOfClass<FuzzAsset>);
    Register(s_FuzzScript, "MonoScript", 115, &ProduceObjectOfClass<FuzzScript>);
    GetTypeRegistry()->InitializeAllTypes();
    CreatePersistentStore();
    CreateAssetBundleManager();
}
} // namespace bundle_fuzz
