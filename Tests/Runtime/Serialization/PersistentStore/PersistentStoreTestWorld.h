#pragma once
// A fresh object world with a persistent store, and serialized files of the
// fixture assets written into a folder of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Tests/Runtime/Serialization/SerializedFile/SerializedFileTestHelpers.h"
#include "Tests/Support/TemporaryFolder.h"

namespace orvix::test
{
struct StoredAsset
{
    int64_t local;
    int32_t classID;
    int32_t value;
    int32_t refFileID;
    int64_t refPathID;
};

class PersistentStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpFixtureWorld();
        CreatePersistentStore();
        store = GetPersistentStore();
    }
    void TearDown() override
    {
        ClearAwakeQueueBuckets();
        TearDownFixtureWorld();
        DestroyPersistentStore();
    }

    // Trees off: every object takes the plain read.
    static FixtureFile AssetFile(const std::vector<StoredAsset>& assets, const std::vector<std::string>& externals)
    {
        FixtureFile file;
        file.version = 17;
        file.typeTreesEnabled = false;
        file.engineVersion = GetPlayerEngineVersionString();
        FixtureTypeEntry asset;
        asset.classID = kFixtureAssetClassID;
        FixtureTypeEntry wide;
        wide.classID = kFixtureWideAssetClassID;
        file.types = {asset, wide};
        for (const StoredAsset& stored : assets)
        {
            FixtureObjectEntry object;
            object.localIdentifier = stored.local;
            object.typeKey = stored.classID == kFixtureWideAssetClassID ? 1 : 0;
            object.data = AssetData(false, "asset", stored.value, 1.0f, stored.refFileID, stored.refPathID);
            if (stored.classID == kFixtureWideAssetClassID)
                object.data.insert(object.data.end(), {7, 0, 0, 0});
            file.objects.push_back(object);
        }
        for (const std::string& path : externals)
        {
            FixtureExternal external;
            external.path = path;
            file.externals.push_back(external);
        }
        return file;
    }
    std::string Write(const std::string& name, const FixtureFile& file)
    {
        const std::string path = folder.PathOf(name);
        EXPECT_TRUE(WriteFixtureToDisk(path, WriteSerializedFixture(file)));
        return path;
    }
    static EngineString Text(const std::string& text) { return EngineString(text.c_str()); }

    TemporaryFolder folder;
    PersistentStore* store = nullptr;
};
} // namespace orvix::test
