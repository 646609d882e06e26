// Unloading an asset that a serialized file holds, as a script asks for it:
// the file is written by the project's writer and read through the
// persistent store, and touching the asset again reads it back.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/ObjectApi/ScriptObjectLifetime.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Runtime/Serialization/PersistentStore/PersistentStoreTestWorld.h"
#include "Tests/Support/LogRecordCapture.h"

namespace orvix::test
{
namespace
{
constexpr int32_t kTextureClassID = 28;

TypeRecord s_FileTexture = ORVIX_UNREGISTERED_TYPE_RECORD;

// A texture as the store sees one: an asset named "Texture2D" with the
// fixture asset's stored fields.
class FileTexture : public FixtureAsset
{
public:
    FileTexture(MemoryLabel label, ObjectCreationMode mode) : FixtureAsset(label, mode) {}
    const TypeRecord* GetType() const override { return &s_FileTexture; }
    static const TypeRecord* GetClassType() { return &s_FileTexture; }
};

void RegisterFileTexture()
{
    RegisterFixtureClass(s_FileTexture, FixtureAsset::GetClassType(), &ProduceObjectOfClass<FileTexture>, "Texture2D",
                         kTextureClassID, sizeof(FileTexture));
}

class FileAssetUnloadTest : public PersistentStoreTest
{
protected:
    void SetUp() override
    {
        SetUpFixtureWorld(&RegisterFileTexture);
        CreatePersistentStore();
        store = GetPersistentStore();
    }

    std::string WriteTextures()
    {
        FixtureFile file = AssetFile({}, {});
        FixtureTypeEntry texture;
        texture.classID = kTextureClassID;
        file.types = {texture};
        for (int64_t local : {1, 2})
        {
            FixtureObjectEntry object;
            object.localIdentifier = local;
            object.data = AssetData(false, local == 1 ? "grass" : "stone", int32_t(10 * local), 0.5f, 0, 0);
            file.objects.push_back(object);
        }
        return Write("textures.assets", file);
    }
};

TEST_F(FileAssetUnloadTest, AFileTextureUnloadsAndComesBackFromItsFileWhenTouched)
{
    const EngineString path = Text(WriteTextures());
    const InstanceID grassID = store->GetInstanceIDOfPathID(path, 1);
    const InstanceID stoneID = store->GetInstanceIDOfPathID(path, 2);
    auto* grass = static_cast<FileTexture*>(InstanceIDToObject(grassID, false));
    auto* stone = static_cast<FileTexture*>(InstanceIDToObject(stoneID, false));
    ASSERT_NE(grass, nullptr);
    ASSERT_NE(stone, nullptr);
    ASSERT_EQ(grass->GetType(), FileTexture::GetClassType());
    ASSERT_TRUE(grass->IsPersistent());
    // A change in memory that the file does not hold goes with the unload.
    grass->m_Value = 99;

    LogRecordCapture log;
    UnloadAssetFromScript(grass);
    EXPECT_TRUE(log.Records().empty());
    EXPECT_EQ(FindInObjectRegistry(grassID), nullptr);
    EXPECT_EQ(FindInObjectRegistry(stoneID), stone) << "only the asset asked for goes";

    auto* again = static_cast<FileTexture*>(InstanceIDToObject(grassID, false));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInstanceID(), grassID);
    EXPECT_STREQ(again->GetName(), "grass");
    EXPECT_EQ(again->m_Value, 10);
    EXPECT_TRUE(again->IsPersistent());
    EXPECT_EQ(InstanceIDToObject(grassID, false), again) << "read once, then found in memory";
    EXPECT_EQ(store->GetInstanceIDOfPathID(path, 1), grassID);
}
} // namespace
} // namespace orvix::test
