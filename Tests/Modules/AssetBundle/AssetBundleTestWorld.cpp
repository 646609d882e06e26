#include "Tests/Modules/AssetBundle/AssetBundleTestWorld.h"

#include <memory>

#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypes.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace orvix::test
{
const FakeManagedClass kManagedObjectClass = {"Object", nullptr};
const FakeManagedClass kManagedTextureClass = {"Texture", &kManagedObjectClass};
const FakeManagedClass kManagedMeshClass = {"Mesh", &kManagedObjectClass};
const FakeManagedClass kManagedScriptBaseClass = {"MonoBehaviour", &kManagedObjectClass};
const FakeManagedClass kManagedScriptA = {"ScriptA", &kManagedScriptBaseClass};
const FakeManagedClass kManagedScriptB = {"ScriptB", &kManagedScriptBaseClass};

namespace
{
TypeRecord s_TextureType = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_MeshType = ORVIX_UNREGISTERED_TYPE_RECORD;

struct FakeWrapper
{
    ScriptingWrapper header;
    const FakeManagedClass* klass;
};

std::map<const Object*, std::unique_ptr<FakeWrapper>>& Wrappers()
{
    static std::map<const Object*, std::unique_ptr<FakeWrapper>> wrappers;
    return wrappers;
}

std::map<InstanceID, const FakeManagedClass*>& ScriptClasses()
{
    static std::map<InstanceID, const FakeManagedClass*> classes;
    return classes;
}

const FakeManagedClass* ClassOfEngineType(const TypeRecord* type)
{
    if (type->IsDerivedFrom(&s_TextureType))
        return &kManagedTextureClass;
    if (type->IsDerivedFrom(&s_MeshType))
        return &kManagedMeshClass;
    if (type->IsDerivedFrom(MonoBehaviour::GetClassType()))
        return &kManagedScriptBaseClass;
    return &kManagedObjectClass;
}

ScriptingClass* ClassOfObject(ManagedObjectRef object)
{
    return AsScriptingClass(*reinterpret_cast<FakeWrapper*>(object)->klass);
}

ScriptingClass* ClassFromType(ManagedObjectRef typeObject)
{
    return AsScriptingClass(*reinterpret_cast<FakeManagedType*>(typeObject)->klass);
}

ScriptingClass* ClassOfType(const TypeRecord* type)
{
    return AsScriptingClass(*ClassOfEngineType(type));
}

bool IsSubclass(ScriptingClass* klass, ScriptingClass* base)
{
    for (auto* c = reinterpret_cast<const FakeManagedClass*>(klass); c != nullptr; c = c->base)
    {
        if (c == reinterpret_cast<const FakeManagedClass*>(base))
            return true;
    }
    return false;
}

const ManagedClassQueryCalls kClassQueries = {&ClassOfObject, &ClassFromType, &ClassOfType, &IsSubclass};

ScriptingWrapper* CreateWrapper(void* nativeObject)
{
    auto* object = static_cast<Object*>(nativeObject);
    std::unique_ptr<FakeWrapper>& wrapper = Wrappers()[object];
    if (wrapper == nullptr)
    {
        wrapper = std::make_unique<FakeWrapper>();
        wrapper->header.cachedNativePointer = object;
        const FakeManagedClass* klass = ClassOfEngineType(object->GetType());
        const auto script = ScriptClasses().find(object->GetInstanceID());
        if (script != ScriptClasses().end())
            klass = script->second;
        wrapper->klass = klass;
    }
    return &wrapper->header;
}

void RegisterAssetClass(TypeRecord& record, const char* name, int32_t classID, ObjectFactory factory, int32_t size)
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = NamedObject::GetClassType();
    descriptor.init.factory = factory;
    descriptor.init.className = name;
    descriptor.init.persistentTypeID = classID;
    descriptor.init.size = size;
    descriptor.type = &record;
    RegisterType(descriptor);
}

// The stored bytes of a fresh object of the class.
std::vector<uint8_t> DataOf(int32_t classID, int32_t value)
{
    const TypeRecord* type = FindTypeByPersistentTypeID(classID);
    Object* object = type->factory(kMemBaseObject, kObjectCreateNormal);
    if (classID == kBundleTestTextureClassID || classID == kBundleTestMeshClassID)
        static_cast<BundleTestAsset*>(object)->m_Value = value;
    std::vector<uint8_t> data = WriteObjectData(*object);
    DeleteObjectUnregistered(object);
    return data;
}
} // namespace

ScriptingClass* AsScriptingClass(const FakeManagedClass& klass)
{
    return reinterpret_cast<ScriptingClass*>(const_cast<FakeManagedClass*>(&klass));
}

ManagedObjectRef ManagedTypeOf(const FakeManagedClass& klass)
{
    static std::map<const FakeManagedClass*, std::unique_ptr<FakeManagedType>> types;
    std::unique_ptr<FakeManagedType>& type = types[&klass];
    if (type == nullptr)
    {
        type = std::make_unique<FakeManagedType>();
        type->klass = &klass;
    }
    return &type->header;
}

void BundleTestAsset::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
}
void BundleTestAsset::VirtualTransfer(BinaryReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
}
void BundleTestAsset::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
}
void BundleTestAsset::VirtualTransfer(SafeReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
}

const TypeRecord* BundleTestTexture::GetClassType()
{
    return &s_TextureType;
}
const TypeRecord* BundleTestTexture::GetType() const
{
    return &s_TextureType;
}
const TypeRecord* BundleTestMesh::GetClassType()
{
    return &s_MeshType;
}
const TypeRecord* BundleTestMesh::GetType() const
{
    return &s_MeshType;
}

void AssetBundleWorldTest::SetUp()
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
    RegisterEditorExtensionClass();
    RegisterNamedObjectClass();
    RegisterComponentClass();
    RegisterBehaviourClass();
    RegisterMonoBehaviourClass();
    RegisterAssetBundleClass();
    RegisterAssetClass(s_TextureType, "BundleTestTexture", kBundleTestTextureClassID,
                       &ProduceObjectOfClass<BundleTestTexture>, static_cast<int32_t>(sizeof(BundleTestTexture)));
    RegisterAssetClass(s_MeshType, "BundleTestMesh", kBundleTestMeshClassID, &ProduceObjectOfClass<BundleTestMesh>,
                       static_cast<int32_t>(sizeof(BundleTestMesh)));
    GetTypeRegistry()->InitializeAllTypes();
    CreatePersistentStore();
    SetManagedClassQueryCalls(&kClassQueries);
    SetManagedWrapperCreator(&CreateWrapper);
}

void AssetBundleWorldTest::TearDown()
{
    ClearAwakeQueueBuckets();
    dynamic_array<Object*> left(kMemTempAlloc);
    FindObjectsOfType(Object::GetClassType(), left, false);
    for (Object* object : left)
        DestroySingleObjectWithoutStore(object);
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
    DestroyPersistentStore();
    SetManagedClassQueryCalls(nullptr);
    SetManagedWrapperCreator(nullptr);
    Wrappers().clear();
    ScriptClasses().clear();
}

std::string AssetBundleWorldTest::WriteObjects(const std::string& name, const std::vector<StoredTestObject>& objects)
{
    FixtureFile file;
    file.version = 17;
    file.typeTreesEnabled = false;
    file.engineVersion = GetPlayerEngineVersionString();
    std::vector<int32_t> classes;
    for (const StoredTestObject& stored : objects)
    {
        int32_t typeIndex = -1;
        for (size_t i = 0; i < classes.size(); ++i)
        {
            if (classes[i] == stored.classID)
                typeIndex = static_cast<int32_t>(i);
        }
        if (typeIndex < 0)
        {
            typeIndex = static_cast<int32_t>(classes.size());
            classes.push_back(stored.classID);
            FixtureTypeEntry type;
            type.classID = stored.classID;
            file.types.push_back(type);
        }
        FixtureObjectEntry object;
        object.localIdentifier = stored.local;
        object.typeKey = typeIndex;
        object.data = DataOf(stored.classID, stored.value);
        file.objects.push_back(object);
    }
    const std::string path = folder.PathOf(name);
    EXPECT_TRUE(WriteFixtureToDisk(path, WriteSerializedFixture(file)));
    return path;
}

InstanceID AssetBundleWorldTest::IDOf(const std::string& path, int64_t local)
{
    return GetPersistentStore()->GetInstanceIDOfPathID(EngineString(path.c_str()), local);
}

AssetBundle* AssetBundleWorldTest::NewBundle()
{
    Object* object =
        ProduceObject(AssetBundle::GetClassType(), AssetBundle::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    return static_cast<AssetBundle*>(object);
}

void AssetBundleWorldTest::AddEntry(AssetBundle& bundle, const char* key, InstanceID asset, int32_t preloadIndex,
                                    int32_t preloadSize)
{
    AssetInfo info;
    info.preloadIndex = preloadIndex;
    info.preloadSize = preloadSize;
    info.asset.SetInstanceID(asset);
    bundle.m_Container.Insert(EngineString(key), info);
}

void AssetBundleWorldTest::SetPreloadTable(AssetBundle& bundle, const std::vector<InstanceID>& ids)
{
    bundle.m_PreloadTable.clear();
    for (InstanceID id : ids)
        bundle.m_PreloadTable.push_back(PPtr<Object>(id));
}

void AssetBundleWorldTest::SetScriptClass(InstanceID component, const FakeManagedClass* klass)
{
    ScriptClasses()[component] = klass;
}

std::vector<std::string> KeysOf(AssetBundleEntryRange range)
{
    std::vector<std::string> keys;
    for (const AssetBundleEntry& entry : range)
        keys.emplace_back(entry.first.c_str(), entry.first.size());
    return keys;
}

std::vector<InstanceID> ToVector(const dynamic_array<InstanceID>& ids)
{
    return std::vector<InstanceID>(ids.begin(), ids.end());
}
} // namespace orvix::test
