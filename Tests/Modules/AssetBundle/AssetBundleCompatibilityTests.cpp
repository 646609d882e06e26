#include "Modules/AssetBundle/AssetBundleCompatibility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypes.h"
#include "Tests/Modules/AssetBundle/AssetBundleTestWorld.h"

namespace orvix::test
{
namespace
{
constexpr const char kRuntimeText[] =
    "The AssetBundle 'bundle.ab' could not be loaded because it is not compatible with this newer version of the "
    "Orvix runtime. Rebuild the AssetBundle to fix this error.";
constexpr const char kScriptsText[] =
    "The AssetBundle 'bundle.ab' could not be loaded because it references scripts that are not compatible with the "
    "currently loaded ones. Rebuild the AssetBundle to fix this error.";
constexpr const char kClassesText[] =
    "The AssetBundle 'bundle.ab' could not be loaded because it contains run-time classes of incompatible version. "
    "Rebuild the AssetBundle to fix this error.";

Hash128 HashOf(uint64_t low, uint64_t high)
{
    Hash128 hash;
    hash.u64[0] = low;
    hash.u64[1] = high;
    return hash;
}

void SetWords(uint32_t (&words)[4], const Hash128& hash)
{
    for (int i = 0; i < 4; ++i)
        words[i] = hash.GetWord32(i);
}

struct StoredType
{
    int32_t classID;
    Hash128 typeHash;
    Hash128 scriptID;
};
} // namespace

class AssetBundleCompatibilityTest : public AssetBundleWorldTest
{
protected:
    void SetUp() override
    {
        AssetBundleWorldTest::SetUp();
        settings.SetExpectedClassHash(kBundleTestTextureClassID, HashOf(1, 2));
        settings.SetExpectedClassHash(kBundleTestMeshClassID, HashOf(3, 4));
        settings.SetExpectedScriptHash(HashOf(50, 51), HashOf(5, 6));
        SetBuildSettingsInstance(&settings);
    }
    void TearDown() override
    {
        SetBuildSettingsInstance(nullptr);
        AssetBundleWorldTest::TearDown();
    }

    // Writes and opens a file whose type table holds the types.
    EngineString OpenFile(const std::string& name, const std::vector<StoredType>& types, bool typeTrees)
    {
        FixtureFile file;
        file.version = 17;
        file.typeTreesEnabled = typeTrees;
        file.engineVersion = GetPlayerEngineVersionString();
        for (const StoredType& stored : types)
        {
            FixtureTypeEntry type;
            type.classID = stored.classID;
            SetWords(type.typeHash, stored.typeHash);
            SetWords(type.scriptID, stored.scriptID);
            file.types.push_back(type);
        }
        const std::string path = folder.PathOf(name);
        EXPECT_TRUE(WriteFixtureToDisk(path, WriteSerializedFixture(file)));
        EngineString stored(path.c_str());
        PersistentStore* store = GetPersistentStore();
        store->Lock();
        EXPECT_NE(store->GetFileSlot(store->PathToFileIndex(stored, true))->file, nullptr) << name;
        store->Unlock();
        return stored;
    }

    BuildSettings settings;
};

TEST_F(AssetBundleCompatibilityTest, RuntimeMarkerZeroFailsWithItsText)
{
    AssetBundle* bundle = NewBundle();
    EngineString message("left over");
    EXPECT_TRUE(bundle->CheckRuntimeCompatibility("bundle.ab", message));
    EXPECT_TRUE(message.empty()) << "the output is cleared";
    bundle->m_RuntimeCompatibility = 0;
    EXPECT_FALSE(bundle->CheckRuntimeCompatibility("bundle.ab", message));
    EXPECT_STREQ(message.c_str(), kRuntimeText);
    bundle->m_RuntimeCompatibility = 0x80000000u;
    EXPECT_TRUE(bundle->CheckRuntimeCompatibility("bundle.ab", message));
}

TEST_F(AssetBundleCompatibilityTest, ClassAndScriptHashesOfFilesWithoutTypeTrees)
{
    const Hash128 scriptA = HashOf(50, 51);
    const Hash128 unknownScript = HashOf(60, 61);
    struct Case
    {
        const char* label;
        std::vector<StoredType> types;
        bool typeTrees;
        const char* message; // null: compatible
    } cases[] = {
        {"all match", {{kBundleTestTextureClassID, HashOf(1, 2), {}}, {114, HashOf(5, 6), scriptA}}, false, nullptr},
        {"type trees pass whatever the hashes", {{kBundleTestTextureClassID, HashOf(9, 9), {}}}, true, nullptr},
        {"class low half differs", {{kBundleTestTextureClassID, HashOf(1, 9), {}}}, false, kClassesText},
        {"class high half differs", {{kBundleTestMeshClassID, HashOf(9, 4), {}}}, false, kClassesText},
        {"class not listed", {{142, HashOf(1, 2), {}}}, false, kClassesText},
        {"script hash differs", {{114, HashOf(5, 7), scriptA}}, false, kScriptsText},
        {"script not listed", {{114, HashOf(5, 6), unknownScript}}, false, kScriptsText},
        {"first mismatch decides",
         {{114, HashOf(0, 0), scriptA}, {kBundleTestMeshClassID, HashOf(0, 0), {}}},
         false,
         kScriptsText},
        {"empty type table", {}, false, nullptr},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const EngineString path = OpenFile("file" + std::to_string(index++), c.types, c.typeTrees);
        EngineString message;
        EXPECT_EQ(CheckSerializedFileCompatibility(path, "bundle.ab", message), c.message == nullptr) << c.label;
        EXPECT_STREQ(message.c_str(), c.message != nullptr ? c.message : "") << c.label;
    }
}

TEST_F(AssetBundleCompatibilityTest, WithoutBuildSettingsNothingMatches)
{
    const EngineString path = OpenFile("file", {{kBundleTestTextureClassID, HashOf(1, 2), {}}}, false);
    SetBuildSettingsInstance(nullptr);
    EngineString message;
    EXPECT_FALSE(CheckSerializedFileCompatibility(path, "bundle.ab", message));
    EXPECT_STREQ(message.c_str(), kClassesText);
}
} // namespace orvix::test
