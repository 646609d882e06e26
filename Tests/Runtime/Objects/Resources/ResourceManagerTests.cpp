#include "Runtime/Objects/Resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/UnusedAssets/NotScannedForUnloadAttribute.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/PPtrStreamCalls.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Tests/Runtime/Objects/Resources/ResourceManagerTestWorld.h"

namespace orvix::test
{
namespace
{
using Entry = std::pair<std::string, int32_t>;
using Dependent = std::pair<int32_t, std::vector<int32_t>>;

void Fill(ResourceManager& target, const StoredTables& tables)
{
    for (const Entry& entry : tables.container)
        target.AddEntry(EngineString(entry.first.c_str(), entry.first.size()), entry.second);
    for (const Dependent& entry : tables.dependents)
        target.AddDependencies(entry.first, entry.second.data(), entry.second.size());
    target.SortDependentAssets();
}

TEST_F(ResourceManagerTest, TypeRecordAndManagerSlot)
{
    const TypeRecord* type = ResourceManager::GetClassType();
    EXPECT_STREQ(type->className, "ResourceManager");
    EXPECT_STREQ(type->module, "Core");
    EXPECT_EQ(type->persistentTypeID, 147);
    EXPECT_EQ(type->base, GlobalGameManager::GetClassType());
    ASSERT_EQ(type->attributeCount, 1u);
    EXPECT_EQ(type->attributes[0].identity, &NotScannedForUnloadAttribute::kIdentity);
    EXPECT_TRUE(IsNotScannedForUnload(type->typeIndex));
    EXPECT_TRUE(manager->IsExemptFromUnload());
    EXPECT_TRUE(manager->NeedsRebuild());
    EXPECT_EQ(GetResourceManager(), manager);
    SetGameManagerByIndex(kResourceManager, nullptr);
    EXPECT_EQ(GetResourceManager(), nullptr);
}

TEST_F(ResourceManagerTest, StreamLayoutIsTheStoredForm)
{
    // Keys in key order, each padded; references as (instance ID, 0) outside files.
    const StoredTables tables = {{{"b", 7}, {"abcde", 5}}, {{9, {3, 4}}}};
    Fill(*manager, tables);
    StoredTables ordered = tables;
    std::swap(ordered.container[0], ordered.container[1]);
    EXPECT_EQ(Write(*manager), WriteStoredTables(ordered));
}

TEST_F(ResourceManagerTest, TreeNamesTheStoredFields)
{
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
    builder.BeginField("Base", "ResourceManager", nullptr, 0);
    manager->VirtualTransfer(builder);
    builder.EndField();

    std::vector<std::string> nodes;
    std::vector<uint32_t> flags;
    for (TypeTreeIterator it = tree.Root(); !it.IsNull();)
    {
        nodes.push_back(std::string(it.Name()) + ":" + it.Type());
        flags.push_back(it.GetNode().m_MetaFlag);
        if (!it.FirstChild().IsNull())
            it = it.FirstChild();
        else
        {
            while (!it.IsNull() && it.NextSibling().IsNull())
                it = it.Parent();
            if (!it.IsNull())
                it = it.NextSibling();
        }
    }
    const std::vector<std::string> expected = {"Base:ResourceManager",
                                               "m_Container:map",
                                               "Array:Array",
                                               "size:int",
                                               "data:pair",
                                               "first:string",
                                               "Array:Array",
                                               "size:int",
                                               "data:char",
                                               "second:PPtr<Object>",
                                               "m_FileID:int",
                                               "m_PathID:SInt64",
                                               "m_DependentAssets:vector",
                                               "Array:Array",
                                               "size:int",
                                               "data:ResourceManager_Dependency",
                                               "m_Object:PPtr<Object>",
                                               "m_FileID:int",
                                               "m_PathID:SInt64",
                                               "m_Dependencies:vector",
                                               "Array:Array",
                                               "size:int",
                                               "data:PPtr<Object>",
                                               "m_FileID:int",
                                               "m_PathID:SInt64"};
    ASSERT_EQ(nodes, expected);
    EXPECT_EQ(flags[10] & 0x800001u, 0x800001u);
    EXPECT_EQ(flags[11] & 0x800001u, 0x800001u);
    // Alignment sits on the array inside each container.
    EXPECT_EQ(flags[2] & kAlignBytesFlag, 0u) << "the map is not aligned after it";
    EXPECT_NE(flags[6] & kAlignBytesFlag, 0u) << "a key is";
    EXPECT_NE(flags[13] & kAlignBytesFlag, 0u) << "the dependent assets are";
    EXPECT_NE(flags[20] & kAlignBytesFlag, 0u) << "and so is each dependency list";
}

TEST_F(ResourceManagerTest, RoundTripsThroughBothReaders)
{
    // Equal keys keep their order, a NUL inside a key survives, and the
    // dependent assets end sorted whatever order they were stored in.
    const StoredTables stored = {
        {{"ui/button", 30}, {"textures/wood", 10}, {"textures/wood", 11}, {std::string("a\0b", 3), 12}, {"", 13}},
        {{40, {1, 2}}, {-5, {}}, {20, {40, 20}}}};
    const std::vector<Entry> entries = {
        {"", 13}, {std::string("a\0b", 3), 12}, {"textures/wood", 10}, {"textures/wood", 11}, {"ui/button", 30}};
    const std::vector<Dependent> dependents = {{-5, {}}, {20, {40, 20}}, {40, {1, 2}}};
    for (Reader reader : kReaders)
    {
        ResourceManager* target = Produce();
        target->AddEntry("stale", 99);
        ASSERT_TRUE(Read(*target, reader, WriteStoredTables(stored)));
        EXPECT_EQ(Entries(*target), entries) << reader;
        EXPECT_EQ(Dependents(*target), dependents) << reader;

        ResourceManager* copy = Produce();
        ASSERT_TRUE(Read(*copy, reader, Write(*target)));
        EXPECT_EQ(Entries(*copy), entries) << reader;
        EXPECT_EQ(Dependents(*copy), dependents) << reader;
    }
}

// A stored layout of another shape: the fields in the other order, an
// unknown field between them; found by name, the extra skipped.
void BuildReorderedTree(TypeTree& tree)
{
    TypeTreeBuildTransfer b(tree, 0, nullptr, 0);
    auto reference = [&](const char* name) {
        b.BeginField(name, "PPtr<Object>", nullptr, 0);
        b.BeginField("m_FileID", "int", nullptr, kPPtrFieldMetaFlags);
        b.SetByteSize(4);
        b.EndField();
        b.BeginField("m_PathID", "SInt64", nullptr, kPPtrFieldMetaFlags);
        b.SetByteSize(8);
        b.EndField();
        b.EndField();
    };
    b.BeginField("Base", "ResourceManager", nullptr, 0);
    b.BeginField("m_DependentAssets", "vector", nullptr, 0);
    b.BeginArray("Array", "Array", nullptr, 0);
    b.BeginField("data", "ResourceManager_Dependency", nullptr, 0);
    reference("m_Object");
    b.BeginField("m_Dependencies", "vector", nullptr, 0);
    b.BeginArray("Array", "Array", nullptr, 0);
    reference("data");
    b.EndArray();
    b.Align();
    b.EndField();
    b.EndField();
    b.EndArray();
    b.Align();
    b.EndField();
    b.BeginField("m_Unknown", "int", nullptr, 0);
    b.SetByteSize(4);
    b.EndField();
    b.BeginField("m_Container", "map", nullptr, 0);
    b.BeginArray("Array", "Array", nullptr, 0);
    b.BeginField("data", "pair", nullptr, 0);
    b.TransferString(nullptr, "first", 0);
    reference("second");
    b.EndField();
    b.EndArray();
    b.EndField();
    b.EndField();
}

TEST_F(ResourceManagerTest, ConvertingReaderTakesAnotherLayout)
{
    StoredBytes bytes;
    bytes.Int32(2).Reference(8).Int32(1).Reference(3).Reference(2).Int32(0);
    bytes.Int32(77);
    bytes.Int32(1).Text("prefabs/hero").Reference(8);
    TypeTree tree;
    BuildReorderedTree(tree);
    ASSERT_TRUE(Read(*manager, kConvertingReader, bytes.Bytes(), 0, &tree));
    EXPECT_EQ(Entries(*manager), (std::vector<Entry>{{"prefabs/hero", 8}}));
    EXPECT_EQ(Dependents(*manager), (std::vector<Dependent>{{2, {}}, {8, {3}}}));
}

int32_t FileToInstanceID(int32_t fileID, int64_t pathID, TransferVisitor&)
{
    return fileID * 1000 + static_cast<int32_t>(pathID);
}
void InstanceIDToFile(int32_t id, TransferVisitor&, int32_t& fileID, int64_t& pathID)
{
    fileID = id / 1000;
    pathID = id % 1000;
}

TEST_F(ResourceManagerTest, ReferencesGoThroughTheStoreOnlyInFiles)
{
    const PPtrStreamCalls calls = {&InstanceIDToFile, &FileToInstanceID};
    const PPtrStreamCalls* previous = SetPPtrStreamCalls(&calls);
    StoredBytes fileForm;
    fileForm.Int32(1).Text("a").Int32(2).Int64(5).Int32(0);
    for (Reader reader : kReaders)
    {
        ResourceManager* target = Produce();
        ASSERT_TRUE(Read(*target, reader, fileForm.Bytes(), kReadWriteFromSerializedFile));
        EXPECT_EQ(Entries(*target), (std::vector<Entry>{{"a", 2005}})) << reader;
        EXPECT_EQ(Write(*target, kReadWriteFromSerializedFile), fileForm.Bytes());
        // Outside a file the path identifier is ignored.
        ASSERT_TRUE(Read(*target, reader, fileForm.Bytes()));
        EXPECT_EQ(Entries(*target), (std::vector<Entry>{{"a", 2}})) << reader;
    }
    SetPPtrStreamCalls(previous);
}

TEST_F(ResourceManagerTest, PathLookupLowerCasesLettersOnly)
{
    Fill(*manager, {{{"textures/wood", 1},
                     {"textures/wood", 2},
                     {"sprites/hero", 3},
                     {"Upper/Case", 4},
                     {"ui/", 5},
                     {std::string("nul\0key", 7), 6},
                     {std::string("nul\0kez", 7), 8},
                     {"\xc3\x84pfel", 7}},
                    {}});
    const struct
    {
        std::string path;
        std::vector<Entry> found;
    } cases[] = {
        {"Textures/Wood", {{"textures/wood", 1}, {"textures/wood", 2}}},
        {"TEXTURES/WOOD", {{"textures/wood", 1}, {"textures/wood", 2}}},
        {"textures/wood.png", {}},
        {"textures/wood/", {}},
        {"textures\\wood", {}},
        {"textures", {}},
        {"Upper/Case", {}},
        {"UI/", {{"ui/", 5}}},
        {std::string("NUL\0KEY", 7), {{std::string("nul\0key", 7), 6}}},
        {std::string("NUL\0KEZ", 7), {{std::string("nul\0kez", 7), 8}}},
        {std::string("nul", 3), {}},
        {"\xc3\x84pfel", {{"\xc3\x84pfel", 7}}},
        {"", {}},
        {std::string(300, 'A'), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Entries(manager->GetPathRange(EngineString(c.path.c_str(), c.path.size()))), c.found) << c.path;
}

TEST_F(ResourceManagerTest, LookupsFollowEveryChangeOfTheContainer)
{
    manager->AddEntry("old", 1);
    ASSERT_EQ(Entries(manager->GetPathRange("old")).size(), 1u);
    manager->AddEntry("new", 2);
    manager->AddEntry("old", 3);
    EXPECT_EQ(Entries(manager->GetPathRange("old")), (std::vector<Entry>{{"old", 1}, {"old", 3}}));
    EXPECT_EQ(Entries(manager->GetPathRange("new")), (std::vector<Entry>{{"new", 2}}));
    for (Reader reader : kReaders)
    {
        ASSERT_TRUE(Read(*manager, reader, WriteStoredTables({{{"fresh", 4}}, {}})));
        EXPECT_TRUE(Entries(manager->GetPathRange("old")).empty()) << reader;
        EXPECT_EQ(Entries(manager->GetPathRange("fresh")), (std::vector<Entry>{{"fresh", 4}})) << reader;
        ASSERT_TRUE(Read(*manager, reader, WriteStoredTables({{{"old", 5}}, {}})));
    }
    // Many keys: the index grows past its first size and still finds each.
    for (int i = 0; i < 5000; ++i)
        manager->AddEntry(EngineString(std::to_string(i).c_str()), 100 + i);
    for (int i = 0; i < 5000; i += 7)
        EXPECT_EQ(Entries(manager->GetPathRange(EngineString(std::to_string(i).c_str()))),
                  (std::vector<Entry>{{std::to_string(i), 100 + i}}));
}

TEST_F(ResourceManagerTest, LongPathsAreLookedUpWhole)
{
    const std::string key(100000, 'k');
    manager->AddEntry(EngineString(key.c_str(), key.size()), 9);
    const std::string request(100000, 'K');
    EXPECT_EQ(Entries(manager->GetPathRange(EngineString(request.c_str(), request.size()))).size(), 1u);
}

class ResourceDependencyTest : public ResourceManagerTest
{
protected:
    void SetUp() override
    {
        ResourceManagerTest::SetUp();
        UseAccessDouble();
    }
    void Record(InstanceID id, const TypeRecord* type) { Access().recorded[id] = type; }
};

TEST_F(ResourceDependencyTest, ScriptsLoadInTheFirstWalk)
{
    // 1 -> 2 (asset) -> 3 (script), 1 -> 4 (script), 2 -> 5 (asset).
    Fill(*manager, {{}, {{1, {2, 4}}, {2, {3, 5}}}});
    Record(2, TestAsset::GetClassType());
    Record(3, StandInScript::GetClassType());
    Record(4, StandInScript::GetClassType());
    Record(5, TestAsset::GetClassType());
    manager->PreloadDependencies(1);
    EXPECT_EQ(Access().loads, (std::vector<InstanceID>{3, 4, 2, 5}));
}

TEST_F(ResourceDependencyTest, LiveObjectsAreNotLoadedAgain)
{
    Fill(*manager, {{}, {{1, {2, 3}}}});
    Record(2, StandInScript::GetClassType());
    Record(3, TestAsset::GetClassType());
    Access().live[2] = manager;
    manager->PreloadDependencies(1);
    EXPECT_EQ(Access().loads, (std::vector<InstanceID>{3}));
}

TEST_F(ResourceDependencyTest, CycleIsWalkedOncePerWalk)
{
    // 1 -> 2 -> 3 -> 1, and 3 -> 2 again.
    Fill(*manager, {{}, {{1, {2}}, {2, {3}}, {3, {1, 2}}}});
    for (InstanceID id : {1, 2, 3})
        Record(id, StandInScript::GetClassType());
    // Nothing loads: every step asks only for the class; count the visits
    // by the type queries of the first walk through a counting double.
    static int queries;
    queries = 0;
    const ResourceObjectAccess counting = {[](InstanceID) -> Object* { return nullptr; },
                                           [](InstanceID) -> const TypeRecord* {
                                               ++queries;
                                               return nullptr;
                                           },
                                           [](InstanceID) -> Object* { return nullptr; }};
    SetResourceObjectAccess(&counting);
    manager->PreloadDependencies(1);
    // Each list of the three entries is gone through once: 1 + 1 + 2 steps.
    EXPECT_EQ(queries, 4);
}

TEST_F(ResourceDependencyTest, CollectIsPreOrderWithoutDuplicates)
{
    Fill(*manager, {{}, {{1, {2, 3}}, {2, {4, 1}}, {3, {4, 5}}, {5, {5}}}});
    const struct
    {
        InstanceID start;
        std::vector<InstanceID> before;
        std::vector<InstanceID> out;
    } cases[] = {
        {1, {}, {1, 2, 4, 3, 5}}, {3, {}, {3, 4, 5}}, {9, {}, {9}}, {1, {4, 7}, {4, 7, 1, 2, 3, 5}}, {1, {1}, {1}},
    };
    for (const auto& c : cases)
    {
        dynamic_array<InstanceID> out(kMemTempAlloc);
        for (InstanceID id : c.before)
            out.push_back(id);
        manager->CollectDependencies(c.start, out);
        EXPECT_EQ(std::vector<InstanceID>(out.begin(), out.end()), c.out) << c.start;
    }
}

TEST_F(ResourceDependencyTest, DuplicateObjectEntriesFindTheFirst)
{
    for (Reader reader : kReaders)
    {
        ResourceManager* target = Produce();
        ASSERT_TRUE(Read(*target, reader, WriteStoredTables({{}, {{7, {1}}, {3, {}}, {7, {1}}, {7, {1}}}})));
        const ResourceManager_Dependency* found = target->FindDependencies(7);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found, &target->GetDependentAssets()[1]);
        dynamic_array<InstanceID> out(kMemTempAlloc);
        target->CollectDependencies(7, out);
        EXPECT_EQ(std::vector<InstanceID>(out.begin(), out.end()), (std::vector<InstanceID>{7, 1}));
    }
}

TEST_F(ResourceDependencyTest, LongChainEndsWithoutDeepRecursion)
{
    constexpr int32_t kLength = 200000;
    for (int32_t id = 1; id < kLength; ++id)
    {
        const InstanceID next = id + 1;
        manager->AddDependencies(id, &next, 1);
    }
    manager->SortDependentAssets();
    dynamic_array<InstanceID> out(kMemTempAlloc);
    manager->CollectDependencies(1, out);
    EXPECT_EQ(out.size(), static_cast<size_t>(kLength));
    manager->PreloadDependencies(1);
    EXPECT_EQ(Access().loads.size(), static_cast<size_t>(kLength - 1));
}

TEST_F(ResourceManagerTest, HugeCountsReadNothingPastTheData)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"container count", StoredBytes().Int32(0x7FFFFFFF).Int32(0).Bytes()},
        {"negative container count", StoredBytes().Int32(-1).Int32(0).Bytes()},
        {"key length", StoredBytes().Int32(1).Int32(0x40000000).Reference(1).Int32(0).Bytes()},
        {"dependent count", StoredBytes().Int32(0).Int32(0x10000000).Reference(1).Int32(0).Bytes()},
        {"dependency count", StoredBytes().Int32(0).Int32(1).Reference(1).Int32(0x7FFFFFF0).Reference(2).Bytes()},
        {"truncated key", StoredBytes().Int32(1).Int32(8).Int32(0).Bytes()},
        {"empty", {}},
    };
    for (const auto& c : cases)
    {
        for (Reader reader : kReaders)
        {
            ResourceManager* target = Produce();
            Read(*target, reader, c.bytes);
            // Whatever was refused, the tables are whole and within the data.
            EXPECT_LE(target->GetContainer().size(), 1u) << c.name << reader;
            for (const ResourceManager_Dependency& entry : target->GetDependentAssets())
                EXPECT_LE(entry.m_Dependencies.size(), 1u) << c.name << reader;
            target->PreloadDependencies(1);
        }
    }
}

// The persistent store has a class of the same name as the remapper
// interface, and its out-of-line constructor and destructor win at link
// time wherever the interface's inline ones are called rather than inlined.
// The one counting remapper is built once and never destroyed, and the test
// runs only where the interface's constructor is inlined.
class CountingRemapper : public ReferenceRemapper
{
public:
    static CountingRemapper& Fresh()
    {
        alignas(CountingRemapper) static unsigned char storage[sizeof(CountingRemapper)];
        static CountingRemapper* instance = ::new (storage) CountingRemapper;
        instance->seen.clear();
        return *instance;
    }
    int32_t Remap(int32_t id, TransferMetaFlags) override
    {
        seen.push_back(id);
        return id + 100;
    }
    std::vector<int32_t> seen;
};

TEST_F(ResourceManagerTest, RemapVisitsContainerThenDependents)
{
    Fill(*manager, {{{"b", 2}, {"a", 1}}, {{5, {6, 7}}, {3, {4}}}});
    for (bool writeBack : {false, true})
    {
        CountingRemapper& remapper = CountingRemapper::Fresh();
        PPtrRemapTransfer transfer(0, writeBack);
        transfer.SetRemapper(&remapper);
        manager->VirtualTransfer(transfer);
        if (!writeBack)
        {
            EXPECT_EQ(remapper.seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
            EXPECT_EQ(Entries(*manager), (std::vector<Entry>{{"a", 1}, {"b", 2}}));
        }
        else
        {
            EXPECT_EQ(Entries(*manager), (std::vector<Entry>{{"a", 101}, {"b", 102}}));
            EXPECT_EQ(Dependents(*manager), (std::vector<Dependent>{{103, {104}}, {105, {106, 107}}}));
        }
    }
}

TEST_F(ResourceManagerTest, ClearDependentAssetsKeepsTheContainer)
{
    Fill(*manager, {{{"a", 1}}, {{5, {6}}}});
    manager->ClearDependentAssets();
    EXPECT_TRUE(manager->GetDependentAssets().empty());
    EXPECT_EQ(manager->FindDependencies(5), nullptr);
    EXPECT_EQ(Entries(*manager).size(), 1u);
}
} // namespace
} // namespace orvix::test
