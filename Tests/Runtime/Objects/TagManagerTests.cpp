#include "Runtime/Objects/TagManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/StoredForms.h"

namespace orvix::test
{
namespace
{
using Bytes = std::vector<uint8_t>;

// A captured message ends with its stack trace after a newline.
std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// A stored form of the manager written by the test itself: the user tags,
// an optional layer list and the sorting layers, in the manager's order.
struct StoredTagSettings
{
    std::vector<std::string> tags;
    bool withLayers = true;
    std::vector<std::string> layers;
    std::vector<std::pair<std::string, uint32_t>> sortingLayers;

    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.SetVersion(2);
        dynamic_array<EngineString> tagList(kMemTempAlloc);
        for (const std::string& tag : tags)
            tagList.push_back(EngineString(tag.c_str()));
        transfer.Transfer(tagList, "tags");
        if (withLayers)
        {
            dynamic_array<EngineString> layerList(kMemTempAlloc);
            for (const std::string& layer : layers)
                layerList.push_back(EngineString(layer.c_str()));
            transfer.Transfer(layerList, "layers");
        }
        dynamic_array<SortingLayerEntry> sorting(kMemTempAlloc);
        for (const auto& entry : sortingLayers)
            sorting.push_back(SortingLayerEntry(entry.first.c_str(), entry.second));
        transfer.Transfer(sorting, "m_SortingLayers");
    }
};

// Version 1 kept the layers as 32 named string fields.
struct StoredVersionOneSettings
{
    std::vector<std::pair<int32_t, std::string>> layers;

    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.SetVersion(1);
        dynamic_array<EngineString> tagList(kMemTempAlloc);
        transfer.Transfer(tagList, "tags");
        for (const auto& layer : layers)
        {
            char field[32];
            std::snprintf(field, sizeof field, layer.first < 8 ? "Builtin Layer %d" : "User Layer %d", layer.first);
            EngineString name(layer.second.c_str());
            transfer.Transfer(name, field);
        }
    }
};

template<class Source> void BuildTree(Source& source, TypeTree& tree)
{
    BuildStoredTree(source, "TagManager", tree);
}

class TagManagerTest : public ObjectWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterGameManagerClasses();
        RegisterTagManagerClass();
    }
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        FillManagerContextTypes();
        manager = Produce();
        ASSERT_NE(manager, nullptr);
        SetGameManagerByIndex(kTagManager, manager);
    }
    void TearDown() override
    {
        ObjectWorldTest::TearDown();
        SetGameManagerByIndex(kTagManager, nullptr);
    }
    TagManager* Produce()
    {
        return static_cast<TagManager*>(ProduceObject(TagManager::GetClassType(), TagManager::GetClassType(), 0,
                                                      kMemBaseObject, kObjectCreateNormal));
    }

    // Both readers: the stream reader and the safe reader over the tree of
    // the same stored form.
    enum Reader
    {
        kStreamReader,
        kSafeReader
    };
    static constexpr Reader kReaders[] = {kStreamReader, kSafeReader};

    bool ReadInto(TagManager& target, Reader reader, const Bytes& stored, const TypeTree* tree)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        for (uint8_t b : stored)
            bytes.push_back(b);
        MemoryCacheReader cache(bytes);
        if (reader == kStreamReader)
        {
            BinaryReadTransfer transfer(0, kMemBaseObject);
            transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
            target.VirtualTransfer(transfer);
            const bool corrupt = transfer.GetCachedReader().IsOutOfBounds();
            transfer.GetCachedReader().End();
            return !corrupt;
        }
        SafeReadTransfer transfer;
        transfer.Init(tree->Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(cache, 0, bytes.size());
        transfer.BeginField("Base", "TagManager", nullptr, true);
        target.VirtualTransfer(transfer);
        transfer.EndField();
        return !transfer.GetCachedReader().IsOutOfBounds();
    }

    template<class Source> void ReadStored(TagManager& target, Reader reader, Source& source)
    {
        TypeTree tree;
        BuildTree(source, tree);
        ASSERT_TRUE(ReadInto(target, reader, WriteStoredForm(source), &tree));
    }

    static StoredTagSettings WithDefaultLayers()
    {
        StoredTagSettings settings;
        const char* builtin[8] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
        for (int i = 0; i < 32; ++i)
            settings.layers.push_back(i < 8 ? builtin[i] : "");
        settings.sortingLayers = {{"Default", 0}};
        return settings;
    }

    TagManager* manager = nullptr;
};

TEST_F(TagManagerTest, FreshManagerHasTheBuiltinTables)
{
    const struct
    {
        const char* name;
        int32_t tag;
    } tags[] = {{"Untagged", 0}, {"Respawn", 1},  {"Finish", 2},         {"EditorOnly", 3},
                {"MainCamera", 5}, {"Player", 6}, {"GameController", 7}, {"Nobody", -1}};
    for (const auto& t : tags)
    {
        EXPECT_EQ(manager->StringToTag(EngineString(t.name)), t.tag) << t.name;
        if (t.tag >= 0)
        {
            EXPECT_STREQ(manager->TagToString(t.tag).c_str(), t.name);
        }
    }
    EXPECT_TRUE(manager->TagToString(4).empty());
    EXPECT_TRUE(manager->TagToString(20000).empty());

    const char* layers[8] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_STREQ(manager->LayerToName(i).c_str(), layers[i]) << i;
    EXPECT_EQ(manager->NameToLayer(EngineString("Water")), 4);
    EXPECT_EQ(manager->NameToLayer(EngineString("Lava")), -1);
    for (int32_t i = 8; i < 32; ++i)
        EXPECT_TRUE(manager->LayerToName(i).empty());

    ASSERT_EQ(manager->GetSortingLayerCount(), 1);
    EXPECT_STREQ(manager->GetSortingLayerName(0).c_str(), "Default");
    EXPECT_EQ(manager->GetSortingLayerUniqueID(0), 0u);
    EXPECT_EQ(manager->GetSortingLayerValueFromName(EngineString("Default")), 0);
    EXPECT_TRUE(manager->IsExemptFromUnload());
}

TEST_F(TagManagerTest, LayerIndexOutsideTheTableLogsAndGivesEmptyName)
{
    for (int32_t index : {32, -1, 1000})
    {
        EngineMessageCapture capture;
        EXPECT_TRUE(manager->LayerToName(index).empty()) << index;
        ASSERT_EQ(capture.Messages().size(), 1u) << index;
        EXPECT_EQ(FirstLine(capture.Messages()[0].text), "Layer index out of bounds");
        EXPECT_EQ(capture.Messages()[0].mode, kLogModeError);
        EXPECT_EQ(capture.Messages()[0].instanceID, 0);
    }
}

TEST_F(TagManagerTest, StoredUserTagsGetIDsFromTwentyThousandInOrder)
{
    for (Reader reader : kReaders)
    {
        SCOPED_TRACE(reader);
        TagManager* target = Produce();
        StoredTagSettings settings = WithDefaultLayers();
        settings.tags = {"Enemy", "Pickup"};
        ReadStored(*target, reader, settings);
        EXPECT_EQ(target->StringToTag(EngineString("Enemy")), 20000);
        EXPECT_EQ(target->StringToTag(EngineString("Pickup")), 20001);
        EXPECT_STREQ(target->TagToString(20001).c_str(), "Pickup");
        DestroySingleObject(target);
    }
}

TEST_F(TagManagerTest, WritingAfterReadingGivesTheSameBytes)
{
    StoredTagSettings settings = WithDefaultLayers();
    settings.tags = {"Enemy", "Pickup", ""};
    settings.layers[8] = "Terrain";
    settings.layers[31] = "Last";
    settings.sortingLayers = {{"Back", 7}, {"Default", 0}, {"Front", 9}};
    const Bytes stored = WriteStoredForm(settings);
    for (Reader reader : kReaders)
    {
        SCOPED_TRACE(reader);
        TagManager* target = Produce();
        TypeTree tree;
        BuildTree(settings, tree);
        ASSERT_TRUE(ReadInto(*target, reader, stored, &tree));
        EXPECT_EQ(WriteStoredForm(*target), stored);
        DestroySingleObject(target);
    }
}

TEST_F(TagManagerTest, SerializedFileWritesLeaveOutEmptyUserTags)
{
    StoredTagSettings settings = WithDefaultLayers();
    settings.tags = {"Enemy", "", "Pickup"};
    ReadStored(*manager, kStreamReader, settings);
    StoredTagSettings expected = WithDefaultLayers();
    expected.tags = {"Enemy", "Pickup"};
    EXPECT_EQ(WriteStoredForm(*manager, kReadWriteFromSerializedFile), WriteStoredForm(expected));
    EXPECT_EQ(WriteStoredForm(*manager, 0), WriteStoredForm(settings));
}

TEST_F(TagManagerTest, TheTypeTreeNamesTheThreeFields)
{
    TypeTree tree;
    BuildTree(*manager, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode().m_Version, 2);
    const char* names[] = {"tags", "layers", "m_SortingLayers"};
    TypeTreeIterator child = root.FirstChild();
    for (const char* name : names)
    {
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(child.Name(), name);
        EXPECT_STREQ(child.Type(), "vector");
        child = child.NextSibling();
    }
    EXPECT_TRUE(child.IsNull());
    const TypeTreeIterator entry = root.FindChildByPath("m_SortingLayers.Array.data");
    ASSERT_FALSE(entry.IsNull());
    EXPECT_STREQ(entry.Type(), "SortingLayerEntry");
    EXPECT_FALSE(entry.FindChildByPath("uniqueID").IsNull());
}

TEST_F(TagManagerTest, StoredBuiltinTagNameKeepsItsIDAndIsReported)
{
    StoredTagSettings settings = WithDefaultLayers();
    settings.tags = {"Enemy", "Player"};
    EngineMessageCapture capture;
    ReadStored(*manager, kStreamReader, settings);
    EXPECT_EQ(manager->StringToTag(EngineString("Player")), 6);
    EXPECT_STREQ(manager->TagToString(20001).c_str(), "Player");
    EXPECT_EQ(capture.CountStartingWith("Default GameObject Tag: Player already registered"), 1);
    for (const CapturedMessage& message : capture.Messages())
    {
        if (FirstLine(message.text) == "Default GameObject Tag: Player already registered")
        {
            EXPECT_EQ(message.mode, kLogModeLog);
            EXPECT_EQ(message.instanceID, manager->GetInstanceID());
        }
    }
}

TEST_F(TagManagerTest, NamesWithPercentSignsAppearVerbatim)
{
    EngineMessageCapture capture;
    manager->RegisterDefaultTag(20000, EngineString("%s%n"));
    manager->RegisterDefaultTag(20001, EngineString("%s%n"));
    manager->RegisterDefaultTag(20001, EngineString("other"));
    manager->RegisterDefaultLayer(9, EngineString("%d%%"));
    manager->RegisterDefaultLayer(10, EngineString("%d%%"));
    manager->RegisterDefaultLayer(9, EngineString("again"));
    std::vector<std::string> texts;
    for (const CapturedMessage& message : capture.Messages())
        texts.push_back(FirstLine(message.text));
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Default GameObject Tag: %s%n already registered",
                         "Default GameObject Tag for name: other already registered",
                         "Default GameObject BitMask: %d%% already registered",
                         "Default GameObject BitMask for name: again already registered",
                     }));
    EXPECT_EQ(manager->StringToTag(EngineString("%s%n")), 20000);
    EXPECT_EQ(manager->NameToLayer(EngineString("%d%%")), 9);
    // A repeated name still names an unnamed layer.
    EXPECT_STREQ(manager->LayerToName(10).c_str(), "%d%%");
    EXPECT_STREQ(manager->LayerToName(9).c_str(), "%d%%");
}

TEST_F(TagManagerTest, StoredLayersNameOnlyUserLayers)
{
    for (Reader reader : kReaders)
    {
        SCOPED_TRACE(reader);
        TagManager* target = Produce();
        StoredTagSettings settings = WithDefaultLayers();
        settings.layers[4] = "Lava";
        settings.layers[3] = "Three";
        settings.layers[8] = "Ground";
        ReadStored(*target, reader, settings);
        EXPECT_STREQ(target->LayerToName(4).c_str(), "Water");
        EXPECT_TRUE(target->LayerToName(3).empty());
        EXPECT_EQ(target->NameToLayer(EngineString("Lava")), -1);
        EXPECT_STREQ(target->LayerToName(8).c_str(), "Ground");
        EXPECT_EQ(target->NameToLayer(EngineString("Ground")), 8);
        DestroySingleObject(target);
    }
}

TEST_F(TagManagerTest, ShortStoredLayerListKeepsTheRestOfTheDefaults)
{
    StoredTagSettings settings = WithDefaultLayers();
    settings.layers.resize(10);
    settings.layers[9] = "Nine";
    ReadStored(*manager, kStreamReader, settings);
    EXPECT_STREQ(manager->LayerToName(9).c_str(), "Nine");
    EXPECT_STREQ(manager->LayerToName(4).c_str(), "Water");
    EXPECT_TRUE(manager->LayerToName(20).empty());
}

TEST_F(TagManagerTest, VersionOneLayerFieldsAreRead)
{
    StoredVersionOneSettings settings;
    settings.layers = {{0, "Renamed"}, {4, "Lava"}, {8, "Ground"}, {31, "Sky"}};
    ReadStored(*manager, kSafeReader, settings);
    EXPECT_STREQ(manager->LayerToName(0).c_str(), "Default");
    EXPECT_STREQ(manager->LayerToName(4).c_str(), "Water");
    EXPECT_STREQ(manager->LayerToName(8).c_str(), "Ground");
    EXPECT_STREQ(manager->LayerToName(31).c_str(), "Sky");
    EXPECT_EQ(manager->NameToLayer(EngineString("Sky")), 31);
    EXPECT_TRUE(manager->LayerToName(9).empty());
}

TEST_F(TagManagerTest, SafeReadOfDataWithoutLayersKeepsDefaults)
{
    StoredTagSettings settings;
    settings.withLayers = false;
    settings.tags = {"Enemy"};
    settings.sortingLayers = {{"Default", 0}, {"Top", 3}};
    ReadStored(*manager, kSafeReader, settings);
    EXPECT_STREQ(manager->LayerToName(4).c_str(), "Water");
    EXPECT_EQ(manager->StringToTag(EngineString("Enemy")), 20000);
    EXPECT_EQ(manager->GetSortingLayerCount(), 2);
}

TEST_F(TagManagerTest, SortingLayerValuesCountFromDefault)
{
    StoredTagSettings settings = WithDefaultLayers();
    settings.sortingLayers = {{"A", 11}, {"Default", 0}, {"B", 12}};
    ReadStored(*manager, kStreamReader, settings);
    ASSERT_EQ(manager->GetSortingLayerCount(), 3);
    EXPECT_EQ(manager->GetDefaultSortingLayerIndex(), 1);
    const struct
    {
        const char* name;
        uint32_t id;
        int32_t value;
    } layers[] = {{"A", 11, -1}, {"Default", 0, 0}, {"B", 12, 1}};
    for (const auto& l : layers)
    {
        EXPECT_EQ(manager->GetSortingLayerValueFromUniqueID(l.id), l.value) << l.name;
        EXPECT_EQ(manager->GetSortingLayerValueFromName(EngineString(l.name)), l.value) << l.name;
        EXPECT_EQ(manager->GetSortingLayerUniqueIDFromValue(l.value), l.id) << l.name;
        EXPECT_EQ(manager->GetSortingLayerUniqueIDFromName(EngineString(l.name)), l.id) << l.name;
        EXPECT_STREQ(manager->GetSortingLayerNameFromValue(l.value).c_str(), l.name);
        EXPECT_STREQ(manager->GetSortingLayerNameFromUniqueID(l.id).c_str(), l.name);
        EXPECT_TRUE(manager->IsSortingLayerUniqueIDValid(l.id));
    }
    EXPECT_EQ(manager->GetSortingLayerUniqueIDFromValue(2), 0u);
    EXPECT_EQ(manager->GetSortingLayerUniqueIDFromValue(-2), 0u);
    EXPECT_EQ(manager->GetSortingLayerIndexFromValue(1), 2);
    EXPECT_EQ(manager->GetSortingLayerIndexFromValue(2), 0);
    EXPECT_EQ(manager->GetSortingLayerIndexFromValue(-2), 0);
    EXPECT_EQ(manager->GetSortingLayerValueFromUniqueID(99), 0);
    EXPECT_EQ(manager->GetSortingLayerValueFromName(EngineString("Nope")), 0);
    EXPECT_EQ(manager->GetSortingLayerValueFromName(EngineString("")), 0);
    EXPECT_EQ(manager->GetSortingLayerUniqueIDFromName(EngineString("")), 0u);
    EXPECT_FALSE(manager->IsSortingLayerUniqueIDValid(99));
    // The free queries answer through the loaded manager.
    EXPECT_EQ(GetSortingLayerCount(), 3);
    EXPECT_EQ(GetSortingLayerUniqueIDFromValue(1), 12u);
    EXPECT_EQ(GetSortingLayerIndexFromValue(-1), 0);
    EXPECT_EQ(GetSortingLayerValueFromName(EngineString("B")), 1);
}

TEST_F(TagManagerTest, SortingLayersWithoutDefaultGetItInFront)
{
    StoredTagSettings settings = WithDefaultLayers();
    settings.sortingLayers = {{"Back", 5}, {"Front", 6}};
    ReadStored(*manager, kStreamReader, settings);
    ASSERT_EQ(manager->GetSortingLayerCount(), 3);
    EXPECT_STREQ(manager->GetSortingLayerName(0).c_str(), "Default");
    EXPECT_EQ(manager->GetSortingLayerUniqueID(0), 0u);
    EXPECT_EQ(manager->GetSortingLayerValueFromUniqueID(5), 1);
    EXPECT_EQ(manager->GetSortingLayerValueFromUniqueID(6), 2);
}

TEST_F(TagManagerTest, UniqueIDZeroIsAlwaysNamedDefault)
{
    StoredTagSettings settings = WithDefaultLayers();
    settings.sortingLayers = {{"Base", 0}, {"Top", 4}};
    ReadStored(*manager, kStreamReader, settings);
    EXPECT_STREQ(manager->GetSortingLayerNameFromUniqueID(0).c_str(), "Default");
    EXPECT_STREQ(manager->GetSortingLayerName(0).c_str(), "Base");
    EXPECT_STREQ(manager->GetSortingLayerNameFromUniqueID(77).c_str(), "<unknown layer>");
    for (int32_t index : {-1, 2, 1000})
        EXPECT_STREQ(manager->GetSortingLayerName(index).c_str(), "<unknown layer>") << index;
    EXPECT_STREQ(manager->GetSortingLayerNameFromValue(5).c_str(), "<unknown layer>");
}

TEST_F(TagManagerTest, QueriesWithoutManagerAnswerAsForAnEmptyList)
{
    SetGameManagerByIndex(kTagManager, nullptr);
    EXPECT_EQ(GetSortingLayerCount(), 0);
    EXPECT_STREQ(GetSortingLayerName(0).c_str(), "<unknown layer>");
    EXPECT_STREQ(GetSortingLayerNameFromUniqueID(0).c_str(), "Default");
    EXPECT_EQ(GetSortingLayerUniqueIDFromValue(0), 0u);
    SetGameManagerByIndex(kTagManager, manager);
}

// A count or length that is negative or larger than the bytes left is refused
// before anything is sized for it; the built-in tables stay.
TEST_F(TagManagerTest, CorruptCountsLeaveTheDefaults)
{
    StoredTagSettings settings = WithDefaultLayers();
    settings.tags = {"Enemy"};
    settings.layers[8] = "Ground";
    const Bytes good = WriteStoredForm(settings);
    const auto patched = [&](size_t offset, uint32_t value) {
        Bytes bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    const size_t layersCountOffset = 4 + 4 + 8; // tag count, tag length, "Enemy" padded
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"negative tag count", patched(0, 0xFFFFFFFFu)},
        {"huge tag count", patched(0, 0x7FFFFFFFu)},
        {"negative tag length", patched(4, 0x80000000u)},
        {"tag length beyond the data", patched(4, 100000u)},
        {"huge layer count", patched(layersCountOffset, 0x10000000u)},
        {"truncated", Bytes(good.begin(), good.begin() + 30)},
        {"empty", Bytes()},
    };
    TypeTree tree;
    BuildTree(settings, tree);
    for (const auto& c : cases)
    {
        for (Reader reader : kReaders)
        {
            SCOPED_TRACE(std::string(c.name) + (reader == kStreamReader ? " stream" : " safe"));
            TagManager* target = Produce();
            EngineMessageCapture capture;
            EXPECT_FALSE(ReadInto(*target, reader, c.bytes, &tree));
            EXPECT_GE(capture.CountStartingWith("The file '"), 1);
            EXPECT_EQ(target->StringToTag(EngineString("Enemy")), -1);
            EXPECT_TRUE(target->LayerToName(8).empty());
            EXPECT_STREQ(target->LayerToName(4).c_str(), "Water");
            EXPECT_EQ(target->GetSortingLayerCount(), 1);
            DestroySingleObject(target);
        }
    }
}

TEST_F(TagManagerTest, ResetRestoresTheBuiltinTables)
{
    manager->RegisterDefaultTag(20000, EngineString("Enemy"));
    manager->RegisterDefaultLayer(9, EngineString("Nine"));
    manager->Reset();
    EXPECT_EQ(manager->StringToTag(EngineString("Enemy")), -1);
    EXPECT_TRUE(manager->LayerToName(9).empty());
    EXPECT_EQ(manager->NameToLayer(EngineString("UI")), 5);
}

TEST_F(TagManagerTest, ItIsTheTagManagerOfItsSlot)
{
    EXPECT_EQ(GetTagManager(), manager);
    const TypeRecord* type = FindTypeByPersistentTypeID(78);
    ASSERT_EQ(type, TagManager::GetClassType());
    EXPECT_EQ(type->base, GlobalGameManager::GetClassType());
    EXPECT_STREQ(manager->GetName(), "TagManager");
    EXPECT_EQ(GetManagerContext().managerTypes[kTagManager], type);
}
} // namespace
} // namespace orvix::test
