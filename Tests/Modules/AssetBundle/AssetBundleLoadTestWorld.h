#pragma once
// Bundles for the manager, load and unload tests: an object world with the
// bundle class, a script class and the test asset class, a persistent store,
// a fresh bundle manager, and bundle archives written by the project's own
// archive and serialized-file writers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/Files/Archive/CompressionKind.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"
#include "Tests/Support/TemporaryFolder.h"

namespace orvix::test
{
inline constexpr int32_t kTestScriptClassID = 115;

// Stands in for the script class in the loading order.
class TestScript : public NamedObject
{
public:
    TestScript(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

struct TestBundleAsset
{
    int64_t localID;
    // kTestAssetClassID or kTestScriptClassID.
    int32_t classID;
    std::string name;
};

struct TestBundleEntry
{
    std::string key;
    int64_t assetLocalID;
    int32_t preloadIndex;
    int32_t preloadSize;
};

// What the bundle's first serialized file holds.
struct TestBundleContents
{
    std::string bundleName = "bundle";
    // 0: no AssetBundle object in the file.
    int64_t bundleLocalID = 1;
    uint32_t runtimeCompatibility = 1;
    bool streamedScenes = false;
    bool explicitLayout = false;
    std::vector<std::string> dependencies;
    std::vector<TestBundleEntry> entries;
    // Local identifiers in this file.
    std::vector<int64_t> preloadTable;
    std::vector<TestBundleAsset> assets;
    std::vector<std::pair<std::string, std::string>> sceneHashes;
};

// A script asset of the engine's own script class and the script
// component that names it through the file's script-type table.
struct TestBundleScript
{
    int64_t scriptLocalID;
    std::string nameSpace;
    std::string className;
    int64_t componentLocalID;
    // The component's reference; 0 names scriptLocalID.
    int64_t referencedLocalID = 0;
};

struct TestBundleArchive
{
    // The first node; the mount folder comes from it.
    std::string fileName = "CAB-0a1b";
    bool serializedFlag = true;
    // Bytes that replace the serialized file (a corrupt one).
    std::string corruptFile;
    // Script assets and their components written after the contents' objects
    // (the world must have the engine's script classes registered).
    std::vector<TestBundleScript> scripts;
    // A second plain node after the serialized file.
    bool withResourceNode = true;
    CompressionKind compression = kCompressionLZ4;
    bool streamedBlock = false;
    TestBundleContents contents;
};

// The serialized file's bytes (type trees on, built from live objects).
std::vector<uint8_t> WriteTestBundleSerializedFile(const TestBundleContents& contents,
                                                   const std::vector<TestBundleScript>& scripts = {});
// Writes the archive to path; false when a writer failed. crc (when given)
// receives the CRC-32 of the archive's uncompressed data.
bool WriteTestBundleArchive(const std::string& path, const TestBundleArchive& archive, uint32_t* crc = nullptr);

class BundleLoadTestWorld : public ObjectWorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    void RegisterMoreClasses() override;

    // A bundle made at run time, not from a file.
    AssetBundle* NewBundle(const char* bundleName);
    std::string WriteBundle(const std::string& name, const TestBundleArchive& archive, uint32_t* crc = nullptr);

    TemporaryFolder folder;
};
} // namespace orvix::test
