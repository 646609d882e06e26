#include "Tests/Modules/AssetBundle/AssetBundleLoadTestWorld.h"

#include <cstring>

#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Files/Archive/ArchiveRedirectFileSystemBackend.h"
#include "Runtime/Files/Archive/ArchiveWriter.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypes.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestBuilder.h"
#include "Tests/Support/SerializedFileWriter/SerializedFileWriter.h"

namespace orvix::test
{
namespace
{
TypeRecord s_TestScript = ORVIX_UNREGISTERED_TYPE_RECORD;

void PutInt32(std::vector<uint8_t>& out, int32_t value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

void PutInt64(std::vector<uint8_t>& out, int64_t value)
{
    uint8_t bytes[8];
    std::memcpy(bytes, &value, 8);
    out.insert(out.end(), bytes, bytes + 8);
}

void Align4(std::vector<uint8_t>& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

void PutString(std::vector<uint8_t>& out, const std::string& text)
{
    PutInt32(out, static_cast<int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    Align4(out);
}

// A reference to an object of the same file.
void PutLocalReference(std::vector<uint8_t>& out, int64_t localID)
{
    PutInt32(out, 0);
    PutInt64(out, localID);
}

void PutAssetInfo(std::vector<uint8_t>& out, int32_t index, int32_t size, int64_t localID)
{
    PutInt32(out, index);
    PutInt32(out, size);
    PutLocalReference(out, localID);
}

// The bundle object's stream, field by field in its stored order.
std::vector<uint8_t> BundleObjectData(const TestBundleContents& contents)
{
    std::vector<uint8_t> out;
    PutString(out, contents.bundleName);
    PutInt32(out, static_cast<int32_t>(contents.preloadTable.size()));
    for (int64_t local : contents.preloadTable)
        PutLocalReference(out, local);
    PutInt32(out, static_cast<int32_t>(contents.entries.size()));
    for (const TestBundleEntry& entry : contents.entries)
    {
        PutString(out, entry.key);
        PutAssetInfo(out, entry.preloadIndex, entry.preloadSize, entry.assetLocalID);
    }
    PutAssetInfo(out, 0, 0, 0);
    PutInt32(out, static_cast<int32_t>(contents.runtimeCompatibility));
    PutString(out, contents.bundleName);
    PutInt32(out, static_cast<int32_t>(contents.dependencies.size()));
    for (const std::string& dependency : contents.dependencies)
        PutString(out, dependency);
    out.push_back(contents.streamedScenes ? 1 : 0);
    Align4(out);
    PutInt32(out, contents.explicitLayout ? 1 : 0);
    PutInt32(out, 3);
    PutInt32(out, static_cast<int32_t>(contents.sceneHashes.size()));
    for (const auto& hash : contents.sceneHashes)
    {
        PutString(out, hash.first);
        PutString(out, hash.second);
    }
    return out;
}

std::vector<uint8_t> NamedObjectData(const std::string& name)
{
    std::vector<uint8_t> out;
    PutString(out, name);
    return out;
}

// The current layout of a class, from a live object of it.
TypeTree* TreeOfClass(const TypeRecord* type)
{
    Object* object = ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal);
    TypeTree* tree = BuildObjectTypeTree(*object);
    DestroySingleObject(object);
    return tree;
}

// The component's stored m_Script names the script the type entry names, as
// in every real file: (file 0, local identifier) after its m_GameObject
// reference (12 bytes) and m_Enabled (aligned to 16).
void StoreScriptReference(std::vector<uint8_t>& data, int64_t localIdentifier)
{
    constexpr size_t kScriptReferenceOffset = 16;
    if (data.size() < kScriptReferenceOffset + 12)
        return;
    const int32_t fileID = 0;
    std::memcpy(data.data() + kScriptReferenceOffset, &fileID, sizeof(fileID));
    std::memcpy(data.data() + kScriptReferenceOffset + 4, &localIdentifier, sizeof(localIdentifier));
}

// A script asset of the engine's class and its component, stored by their
// own transfers; the component's type entry names the script.
void AddScriptObjects(FixtureFile& file, const std::vector<TestBundleScript>& scripts, std::vector<TypeTree*>& trees)
{
    if (scripts.empty())
        return;
    trees.push_back(TreeOfClass(MonoScript::GetClassType()));
    trees.push_back(TreeOfClass(MonoBehaviour::GetClassType()));
    FixtureTypeEntry scriptType;
    scriptType.classID = 115;
    scriptType.tree = trees[trees.size() - 2];
    const int32_t scriptTypeIndex = static_cast<int32_t>(file.types.size());
    file.types.push_back(scriptType);
    for (const TestBundleScript& script : scripts)
    {
        auto* asset = static_cast<MonoScript*>(ProduceObject(MonoScript::GetClassType(), MonoScript::GetClassType(),
                                                             0, kMemBaseObject, kObjectCreateNormal));
        asset->Init(EngineString(kMemString), EngineString(script.className.c_str()),
                    EngineString(script.nameSpace.c_str()), EngineString("Game.dll"), false);
        FixtureObjectEntry stored;
        stored.localIdentifier = script.scriptLocalID;
        stored.typeKey = scriptTypeIndex;
        stored.data = WriteObjectData(*asset);
        DestroySingleObject(asset);
        file.objects.push_back(stored);

        FixtureScriptType reference;
        reference.localIdentifier = script.referencedLocalID != 0 ? script.referencedLocalID : script.scriptLocalID;
        FixtureTypeEntry componentType;
        componentType.classID = 114;
        componentType.scriptTypeIndex = static_cast<int16_t>(file.scriptTypes.size());
        componentType.tree = trees.back();
        file.scriptTypes.push_back(reference);
        Object* component = ProduceObject(MonoBehaviour::GetClassType(), MonoBehaviour::GetClassType(), 0,
                                          kMemBaseObject, kObjectCreateNormal);
        FixtureObjectEntry storedComponent;
        storedComponent.localIdentifier = script.componentLocalID;
        storedComponent.typeKey = static_cast<int32_t>(file.types.size());
        storedComponent.data = WriteObjectData(*component);
        StoreScriptReference(storedComponent.data, reference.localIdentifier);
        DestroySingleObject(component);
        file.types.push_back(componentType);
        file.objects.push_back(storedComponent);
    }
}
} // namespace

const TypeRecord* TestScript::GetType() const
{
    return &s_TestScript;
}
const TypeRecord* TestScript::GetClassType()
{
    return &s_TestScript;
}

std::vector<uint8_t> WriteTestBundleSerializedFile(const TestBundleContents& contents,
                                                   const std::vector<TestBundleScript>& scripts)
{
    TypeTree* bundleTree = TreeOfClass(AssetBundle::GetClassType());
    TypeTree* assetTree = TreeOfClass(TestAsset::GetClassType());
    // Without the stand-in the world has the engine's script class.
    TypeTree* scriptTree = scripts.empty() ? TreeOfClass(TestScript::GetClassType()) : nullptr;

    FixtureFile file;
    file.version = 17;
    file.typeTreesEnabled = true;
    file.engineVersion = GetPlayerEngineVersionString();
    FixtureTypeEntry bundleType;
    bundleType.classID = kAssetBundleClassID;
    bundleType.tree = bundleTree;
    FixtureTypeEntry assetType;
    assetType.classID = kTestAssetClassID;
    assetType.tree = assetTree;
    FixtureTypeEntry scriptType;
    scriptType.classID = kTestScriptClassID;
    scriptType.tree = scriptTree;
    file.types = {bundleType, assetType, scriptType};
    std::vector<TypeTree*> scriptTrees;

    if (contents.bundleLocalID != 0)
    {
        FixtureObjectEntry bundle;
        bundle.localIdentifier = contents.bundleLocalID;
        bundle.typeKey = 0;
        bundle.data = BundleObjectData(contents);
        file.objects.push_back(bundle);
    }
    for (const TestBundleAsset& asset : contents.assets)
    {
        FixtureObjectEntry object;
        object.localIdentifier = asset.localID;
        object.typeKey = asset.classID == kTestScriptClassID ? 2 : 1;
        object.data = NamedObjectData(asset.name);
        file.objects.push_back(object);
    }
    AddScriptObjects(file, scripts, scriptTrees);
    std::vector<uint8_t> bytes = WriteSerializedFixture(file);
    DeleteFixtureTypeTree(bundleTree);
    DeleteFixtureTypeTree(assetTree);
    if (scriptTree != nullptr)
        DeleteFixtureTypeTree(scriptTree);
    for (TypeTree* tree : scriptTrees)
        DeleteFixtureTypeTree(tree);
    return bytes;
}

bool WriteTestBundleArchive(const std::string& path, const TestBundleArchive& archive, uint32_t* crc)
{
    std::vector<uint8_t> serialized;
    if (archive.corruptFile.empty())
        serialized = WriteTestBundleSerializedFile(archive.contents, archive.scripts);
    else
        serialized.assign(archive.corruptFile.begin(), archive.corruptFile.end());
    const std::string resource = "resource bytes of the bundle";
    const uint32_t flags = archive.serializedFlag ? uint32_t(kArchiveNodeSerializedFile) : 0u;
    if (archive.streamedBlock)
    {
        // The archive writer makes no streamed blocks of a compressed kind:
        // the raw layout builder does.
        ArchiveTestBuilder builder;
        std::vector<uint8_t> data = serialized;
        data.insert(data.end(), resource.begin(), resource.end());
        builder.AddBlock(data, kCompressionLZ4, true);
        builder.AddNode(archive.fileName, 0, static_cast<int64_t>(serialized.size()), flags);
        builder.AddNode(archive.fileName + ".resS", static_cast<int64_t>(serialized.size()),
                        static_cast<int64_t>(resource.size()), 0);
        const std::vector<uint8_t> bytes = builder.Build();
        return WriteFixtureToDisk(path, bytes);
    }

    ArchiveWriter writer;
    if (!writer.Open(EngineString(path.c_str()), true))
        return false;
    if (!writer.BeginBlock(archive.compression, 5, 4096))
        return false;
    if (!writer.AppendNodeWithData(EngineString(archive.fileName.c_str()), flags, serialized.data(), serialized.size()))
        return false;
    if (archive.withResourceNode)
    {
        const std::string resourceName = archive.fileName + ".resS";
        if (!writer.AppendNodeWithData(EngineString(resourceName.c_str()), 0, resource.data(), resource.size()))
            return false;
    }
    return writer.Finalize(crc);
}

void BundleLoadTestWorld::SetUp()
{
    if (GetCommonStringIndex() == nullptr)
        CreateCommonStringIndex();
    if (!FileSystemExists())
        CreateFileSystem();
    ObjectWorldTest::SetUp();
    CreatePersistentStore();
    DestroyAssetBundleManager();
    CreateAssetBundleManager();
}

void BundleLoadTestWorld::TearDown()
{
    DestroyAssetBundleManager();
    ObjectWorldTest::TearDown();
    DestroyPersistentStore();
    DestroyArchiveRedirectFileSystem();
}

void BundleLoadTestWorld::RegisterMoreClasses()
{
    RegisterAssetBundleClass();
    RegisterTestClass(s_TestScript, "MonoScript", kTestScriptClassID, NamedObject::GetClassType(),
                      &ProduceObjectOfClass<TestScript>);
}

AssetBundle* BundleLoadTestWorld::NewBundle(const char* bundleName)
{
    auto* bundle = static_cast<AssetBundle*>(ProduceObject(AssetBundle::GetClassType(), AssetBundle::GetClassType(), 0,
                                                           kMemBaseObject, kObjectCreateNormal));
    bundle->m_AssetBundleName.SetText(bundleName);
    return bundle;
}

std::string BundleLoadTestWorld::WriteBundle(const std::string& name, const TestBundleArchive& archive, uint32_t* crc)
{
    const std::string path = folder.PathOf(name);
    EXPECT_TRUE(WriteTestBundleArchive(path, archive, crc));
    return path;
}
} // namespace orvix::test
