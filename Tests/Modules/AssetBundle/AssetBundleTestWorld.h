#pragma once
// A fresh object world for the bundle object and asset request tests: the
// core classes, the script component, AssetBundle and two asset classes,
// a persistent store over serialized files written into a folder of the
// test's own, and a stand-in for the scripting runtime's class queries
// (every engine class has a managed class; scripts get theirs per object).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/Objects/NamedObject.h"
#include "Tests/Support/SerializedFileWriter/SerializedFileWriter.h"
#include "Tests/Support/TemporaryFolder.h"

struct ScriptingClass;

namespace orvix::test
{
inline constexpr int32_t kBundleTestTextureClassID = 9811;
inline constexpr int32_t kBundleTestMeshClassID = 9812;

// An asset with one stored int.
class BundleTestAsset : public NamedObject
{
public:
    BundleTestAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;
    int32_t m_Value = 0;
};

class BundleTestTexture : public BundleTestAsset
{
public:
    BundleTestTexture(MemoryLabel label, ObjectCreationMode mode) : BundleTestAsset(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

class BundleTestMesh : public BundleTestAsset
{
public:
    BundleTestMesh(MemoryLabel label, ObjectCreationMode mode) : BundleTestAsset(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

// A managed class of the stand-in runtime: a name and a base.
struct FakeManagedClass
{
    const char* name;
    const FakeManagedClass* base;
};

// The managed System.Type object handed to the loading queries.
struct FakeManagedType
{
    ScriptingWrapper header;
    const FakeManagedClass* klass;
};

extern const FakeManagedClass kManagedObjectClass;
extern const FakeManagedClass kManagedTextureClass;
extern const FakeManagedClass kManagedMeshClass;
extern const FakeManagedClass kManagedScriptBaseClass;
extern const FakeManagedClass kManagedScriptA;
extern const FakeManagedClass kManagedScriptB;

ScriptingClass* AsScriptingClass(const FakeManagedClass& klass);
// A type object for the class (one per class, kept for the process).
ManagedObjectRef ManagedTypeOf(const FakeManagedClass& klass);

// One object of a written serialized file.
struct StoredTestObject
{
    int64_t local;
    int32_t classID; // kBundleTestTextureClassID, kBundleTestMeshClassID, 114 or 142
    int32_t value = 0;
};

class AssetBundleWorldTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the objects (script components and bundles empty) as a file
    // without type trees; the path is the store's name of the file.
    std::string WriteObjects(const std::string& name, const std::vector<StoredTestObject>& objects);
    InstanceID IDOf(const std::string& path, int64_t local);
    // A bundle made at run time, registered in the object map.
    AssetBundle* NewBundle();
public:
    // Adds an entry to the container (no rebuild).
    static void AddEntry(AssetBundle& bundle, const char* key, InstanceID asset, int32_t preloadIndex = 0,
                         int32_t preloadSize = 0);
    static void SetPreloadTable(AssetBundle& bundle, const std::vector<InstanceID>& ids);
    // The managed class that a loaded script component reports.
    static void SetScriptClass(InstanceID component, const FakeManagedClass* klass);

protected:
    TemporaryFolder folder;
};

// The entries' keys in order.
std::vector<std::string> KeysOf(AssetBundleEntryRange range);
std::vector<InstanceID> ToVector(const dynamic_array<InstanceID>& ids);
} // namespace orvix::test
