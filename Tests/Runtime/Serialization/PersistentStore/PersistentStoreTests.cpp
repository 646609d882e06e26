#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_Asset = ORVIX_UNREGISTERED_TYPE_RECORD;

class StoredAsset : public NamedObject
{
public:
    StoredAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    const TypeRecord* GetType() const override { return &s_Asset; }
    void AwakeAfterLoad(int32_t mode) override { awoken = mode; }
    int32_t awoken = -1;
};

// A file held in memory: local ID -> (class ID, name).
class MemoryFile : public SerializedObjectSource
{
public:
    std::map<int64_t, std::pair<int32_t, std::string>> objects;
    int reads = 0;
    bool GetObjectClassID(int64_t localID, int32_t& classID) const override
    {
        auto it = objects.find(localID);
        if (it == objects.end())
            return false;
        classID = it->second.first;
        return true;
    }
    bool ReadObject(int64_t localID, Object& object) override
    {
        ++reads;
        object.SetName(objects.at(localID).second.c_str());
        return true;
    }
};

class PersistentStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterEditorExtensionClass();
        RegisterNamedObjectClass();
        TypeRegistrationDescriptor descriptor = {};
        descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
        descriptor.init.base = NamedObject::GetClassType();
        descriptor.init.factory = &ProduceObjectOfClass<StoredAsset>;
        descriptor.init.className = "StoredAsset";
        descriptor.init.persistentTypeID = 9700;
        descriptor.type = &s_Asset;
        RegisterType(descriptor);
        GetTypeRegistry()->InitializeAllTypes();
        CreatePersistentStore();
        file.objects = {{1, {9700, "first"}}, {2, {9700, "second"}}, {3, {424242, "unowned"}}, {4, {130, "abstract"}}};
        fileIndex = GetPersistentStore()->RegisterFile("sharedassets0.assets", &file);
        GetPersistentStore()->SetActiveFile(fileIndex);
    }
    void TearDown() override
    {
        dynamic_array<Object*> left(kMemTempAlloc);
        FindObjectsOfType(Object::GetClassType(), left, false);
        for (Object* object : left)
            DestroySingleObject(object);
        DestroyPersistentStore();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
    }
    InstanceID IDOf(int64_t local)
    {
        return GetPersistentStore()->GetInstanceIDForFileAndLocalID("sharedassets0.assets", local);
    }
    MemoryFile file;
    int32_t fileIndex = 0;
};

TEST_F(PersistentStoreTest, PositiveIDsAreStableAndLoadOnFirstDereference)
{
    const InstanceID first = IDOf(1);
    EXPECT_GT(first, 0);
    EXPECT_EQ(IDOf(1), first);
    EXPECT_NE(IDOf(2), first);
    PPtr<StoredAsset> reference(first);
    StoredAsset* loaded = reference;
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "first");
    EXPECT_TRUE(loaded->IsPersistent());
    EXPECT_EQ(loaded->awoken, 0);
    EXPECT_EQ(static_cast<StoredAsset*>(reference), loaded);
    EXPECT_EQ(file.reads, 1) << "the second dereference hits the map";
}

TEST_F(PersistentStoreTest, ObjectsThatCannotBeMadeGiveNull)
{
    const struct
    {
        const char* name;
        int64_t local;
        bool available;
    } cases[] = {{"class ID nobody owns", 3, true}, {"abstract class", 4, false}, {"not in the file", 99, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const InstanceID id = IDOf(c.local);
        EXPECT_EQ(IsObjectAvailable(id), c.available);
        EXPECT_EQ(InstanceIDToObject(id, false), nullptr);
    }
    EXPECT_STREQ(FindTypeByPersistentTypeID(424242) == nullptr ? GetOrCreateTypeForPersistentTypeID(424242)->className
                                                               : "",
                 "[UNREGISTERED]");
}

TEST_F(PersistentStoreTest, TheLoadingThreadProducesAndTheMainThreadTakesOver)
{
    const InstanceID id = IDOf(2);
    Object* produced = nullptr;
    std::thread loader([&] { produced = InstanceIDToObject(id, true); });
    loader.join();
    ASSERT_NE(produced, nullptr);
    EXPECT_EQ(FindInObjectRegistry(id), nullptr) << "not yet integrated";
    EXPECT_EQ(InstanceIDToObjectThreadSafe(id, true), produced);
    EXPECT_EQ(GetPersistentStore()->FindPendingObject(id), produced);
    Object* integrated = InstanceIDToObject(id, false);
    EXPECT_EQ(integrated, produced);
    EXPECT_EQ(FindInObjectRegistry(id), produced);
    EXPECT_EQ(static_cast<StoredAsset*>(produced)->awoken, 0);
    EXPECT_EQ(file.reads, 1);
}

TEST_F(PersistentStoreTest, DestroyingAPersistentObjectForgetsItsFileEntry)
{
    const InstanceID id = IDOf(1);
    Object* loaded = InstanceIDToObject(id, false);
    ASSERT_NE(loaded, nullptr);
    DestroySingleObject(loaded);
    EXPECT_EQ(GetPersistentStore()->GetDestroyedObjectCount(fileIndex), 1);
    FileIDAndPathID pair;
    InstanceIDToFileIDAndPathID(id, pair);
    EXPECT_EQ(pair.pathID, 0) << "the mapping is gone both ways";
    EXPECT_FALSE(IsObjectAvailable(id));
}

TEST_F(PersistentStoreTest, FilePairsConvertRelativeToTheActiveFile)
{
    MemoryFile other;
    other.objects = {{7, {9700, "elsewhere"}}};
    const int32_t otherIndex = GetPersistentStore()->RegisterFile("sharedassets1.assets", &other);
    const InstanceID local = IDOf(2);
    const InstanceID external = GetPersistentStore()->GetInstanceIDForFileAndLocalID("sharedassets1.assets", 7);
    FileIDAndPathID pair;
    InstanceIDToFileIDAndPathID(local, pair);
    EXPECT_EQ(pair.fileID, 0);
    EXPECT_EQ(pair.pathID, 2);
    InstanceIDToFileIDAndPathID(external, pair);
    EXPECT_EQ(pair.fileID, 1);
    EXPECT_EQ(pair.pathID, 7);
    InstanceID back = 0;
    FileIDAndPathIDToInstanceID(pair, back);
    EXPECT_EQ(back, external);
    FileIDAndPathIDToInstanceID({5, 7}, back);
    EXPECT_EQ(back, 0) << "a file index the active file does not list";
    FileIDAndPathIDToInstanceID({0, 0}, back);
    EXPECT_EQ(back, 0);
    InstanceIDToFileIDAndPathID(-12, pair);
    EXPECT_EQ(pair.fileID, 0);
    EXPECT_EQ(pair.pathID, 0);
    (void)otherIndex;
}
} // namespace
