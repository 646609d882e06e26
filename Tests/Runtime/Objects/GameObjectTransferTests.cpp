#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/PPtrStreamCalls.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Tests/Runtime/Objects/GameObjectTestWorld.h"

namespace orvix::test
{
namespace
{
using Bytes = std::vector<uint8_t>;

// File references of this test: instance IDs to local IDs in file 0.
struct FileTable
{
    std::vector<std::pair<int32_t, int64_t>> entries;
};
FileTable* g_Files = nullptr;

void ToFile(int32_t id, TransferVisitor&, int32_t& fileID, int64_t& pathID)
{
    fileID = 0;
    pathID = 0;
    for (const auto& entry : g_Files->entries)
    {
        if (entry.first == id)
            pathID = entry.second;
    }
}

int32_t FromFile(int32_t fileID, int64_t pathID, TransferVisitor&)
{
    for (const auto& entry : g_Files->entries)
    {
        if (fileID == 0 && entry.second == pathID && pathID != 0)
            return entry.first;
    }
    return 0;
}

const PPtrStreamCalls kFileCalls = {&ToFile, &FromFile};

class GameObjectTransferTest : public GameObjectWorldTest
{
protected:
    void SetUp() override
    {
        GameObjectWorldTest::SetUp();
        g_Files = &m_Files;
        m_PreviousCalls = SetPPtrStreamCalls(&kFileCalls);
    }
    void TearDown() override
    {
        SetPPtrStreamCalls(m_PreviousCalls);
        g_Files = nullptr;
        GameObjectWorldTest::TearDown();
    }

    void MapToFile(const Object& object, int64_t pathID)
    {
        m_Files.entries.emplace_back(object.GetInstanceID(), pathID);
    }

    static Bytes Write(Object& object, uint32_t flags)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        MemoryCacheWriter store(bytes);
        BinaryWriteTransfer writer(flags);
        writer.GetCachedWriter().InitWrite(store);
        object.VirtualTransfer(writer);
        writer.GetCachedWriter().CompleteWriting();
        return Bytes(bytes.begin(), bytes.end());
    }

    // True when the stream ran out or held a refused count.
    static bool Read(Object& object, const Bytes& data, uint32_t flags)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        for (uint8_t b : data)
            bytes.push_back(b);
        MemoryCacheReader cache(bytes);
        BinaryReadTransfer reader(flags);
        reader.GetCachedReader().InitRead(cache, 0, bytes.size());
        object.VirtualTransfer(reader);
        reader.GetCachedReader().End();
        return reader.GetCachedReader().IsOutOfBounds();
    }

    GameObject& Cube()
    {
        GameObject& gameObject = NewGameObject("Cube", true);
        ProbeComponent& probe = Add<ProbeComponent>(gameObject, "probe");
        MapToFile(probe, 7);
        MapToFile(gameObject, 9);
        gameObject.SetLayer(5);
        return gameObject;
    }

    FileTable m_Files;
    const PPtrStreamCalls* m_PreviousCalls = nullptr;
};

const Bytes kCubeBytes = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x04, 0x00,
                          0x00, 0x00, 0x43, 0x75, 0x62, 0x65, 0x00, 0x00, 0x01};

TEST_F(GameObjectTransferTest, GameObjectBytesWithAndWithoutTheComponentList)
{
    GameObject& cube = Cube();
    EXPECT_EQ(Write(cube, kReadWriteFromSerializedFile), kCubeBytes);
    EXPECT_EQ(Write(cube, kReadWriteFromSerializedFile | kTransferInMemory),
              Bytes(kCubeBytes.begin() + 16, kCubeBytes.end()));
}

TEST_F(GameObjectTransferTest, ComponentAndBehaviourBytes)
{
    GameObject& cube = Cube();
    ProbeComponent& probe = *cube.QueryComponent<ProbeComponent>();
    ProbeBehaviour& behaviour = Add<ProbeBehaviour>(cube);
    const Bytes reference = {0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Write(probe, kReadWriteFromSerializedFile), reference);
    EXPECT_TRUE(Write(probe, kTransferInMemory).empty());
    Bytes enabled = reference;
    enabled.insert(enabled.end(), {1, 0, 0, 0});
    EXPECT_EQ(Write(behaviour, kReadWriteFromSerializedFile), enabled);
    EXPECT_EQ(Write(behaviour, kTransferInMemory), (Bytes{1, 0, 0, 0}));
}

TEST_F(GameObjectTransferTest, WriteReadWriteGivesTheSameBytes)
{
    GameObject& cube = Cube();
    cube.SetTag(3);
    Add<MeshFilterProbe>(cube);
    MapToFile(cube.GetComponentAtIndex(1), 11);
    for (uint32_t flags :
         {uint32_t(kReadWriteFromSerializedFile), uint32_t(kReadWriteFromSerializedFile | kTransferInMemory)})
    {
        const Bytes first = Write(cube, flags);
        GameObject& copy = NewGameObject("");
        EXPECT_FALSE(Read(copy, first, flags));
        EXPECT_EQ(Write(copy, flags), first) << flags;
        EXPECT_STREQ(copy.GetName(), "Cube");
        EXPECT_EQ(copy.GetLayer(), 5u);
        EXPECT_EQ(copy.GetTag(), 3);
        EXPECT_TRUE(copy.IsSelfActive());
        if ((flags & kTransferInMemory) == 0)
        {
            ASSERT_EQ(copy.GetComponentCount(), 2);
            EXPECT_EQ(copy.GetComponentPtrAtIndex(0), &cube.GetComponentAtIndex(0));
            EXPECT_EQ(copy.GetComponentTypeIndexAtIndex(1),
                      static_cast<int32_t>(MeshFilterProbe::GetClassType()->typeIndex));
        }
        else
        {
            EXPECT_EQ(copy.GetComponentCount(), 0);
        }
    }
}

TEST_F(GameObjectTransferTest, WrongClassReferencesReadAsNull)
{
    GameObject& cube = Cube();
    GameObject& other = NewGameObject("Other");
    MapToFile(other, 21);
    // A component list naming a GameObject, a component naming a component.
    Bytes list = {1, 0, 0, 0, 0, 0, 0, 0, 21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    GameObject& loaded = NewGameObject("Loaded");
    EXPECT_FALSE(Read(loaded, list, kReadWriteFromSerializedFile));
    ASSERT_EQ(loaded.GetComponentCount(), 1);
    EXPECT_EQ(loaded.GetComponentPtrAtIndex(0), nullptr);
    EXPECT_EQ(loaded.GetComponentTypeIndexAtIndex(0), 0);

    ProbeComponent& component = NewComponent<ProbeComponent>();
    component.SetGameObjectInternal(&cube);
    EXPECT_FALSE(Read(component, {0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}, kReadWriteFromSerializedFile));
    EXPECT_EQ(component.GetGameObjectPtr(), nullptr);
    EXPECT_FALSE(Read(component, {0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}, kReadWriteFromSerializedFile));
    EXPECT_EQ(component.GetGameObjectPtr(), &cube);
    component.SetGameObjectInternal(nullptr);
}

TEST_F(GameObjectTransferTest, BadCountsAndLengthsAreRefusedBeforeAnyResize)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"count beyond the data", {0x10, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}},
        {"huge count", {0xFF, 0xFF, 0xFF, 0x7F}},
        {"negative name length", {0, 0, 0, 0, 5, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"name beyond the data", {0, 0, 0, 0, 5, 0, 0, 0, 0x40, 0, 0, 0, 'a', 'b'}},
        {"truncated", {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        GameObject& loaded = NewGameObject("Kept");
        EXPECT_TRUE(Read(loaded, c.bytes, kReadWriteFromSerializedFile)) << c.what;
        EXPECT_EQ(loaded.GetComponentCount(), 0) << c.what;
        loaded.CheckConsistency();
        EXPECT_EQ(loaded.GetComponentCount(), 1) << "the repair still adds the Transform";
    }
}

TEST_F(GameObjectTransferTest, RemapRewritesReferencesAndKeepsOnlyTheRightClass)
{
    GameObject& cube = Cube();
    ProbeComponent& replacement = NewComponent<ProbeComponent>();
    GameObject& wrong = NewGameObject("Wrong");
    struct Map : ReferenceRemapper
    {
        int32_t from = 0;
        int32_t to = 0;
        std::vector<TransferMetaFlags> flags;
        int32_t Remap(int32_t id, TransferMetaFlags metaFlags) override
        {
            flags.push_back(metaFlags);
            return id == from ? to : id;
        }
    };
    struct Case
    {
        Object* target;
        bool kept;
    };
    for (const Case c : {Case{&replacement, true}, Case{&wrong, false}})
    {
        Map map;
        map.from = cube.GetComponentAtIndex(0).GetInstanceID();
        map.to = c.target->GetInstanceID();
        PPtrRemapTransfer remap(0, true);
        remap.SetRemapper(&map);
        cube.VirtualTransfer(remap);
        ASSERT_EQ(map.flags.size(), 1u);
        EXPECT_EQ(map.flags[0] & 0x41, 0x41);
        EXPECT_EQ(cube.GetComponentPtrAtIndex(0), c.kept ? static_cast<Component*>(&replacement) : nullptr);
    }
    PPtrRemapTransfer inMemory(kTransferInMemory, true);
    Map untouched;
    inMemory.SetRemapper(&untouched);
    cube.VirtualTransfer(inMemory);
    EXPECT_TRUE(untouched.flags.empty());
}

// Each node as "name type size flags", depth first.
void Describe(const TypeTreeIterator& node, int depth, std::vector<std::string>& out)
{
    const TypeTreeNode& n = node.GetNode();
    // The alignment marks and the reference fields' file-load bit are the
    // builder's own; a node carries its own flags and those of its parents.
    const uint32_t flags = n.m_MetaFlag & ~(uint32_t(kAlignBytesFlag) | kAnyChildUsesAlignBytesFlag | 0x800000u);
    out.push_back(std::string(depth, ' ') + node.Name() + " " + node.Type() + " " + std::to_string(n.m_ByteSize) + " " +
                  std::to_string(flags));
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        Describe(child, depth + 1, out);
}

std::vector<std::string> TreeOf(Object& object, const char* className, uint32_t flags)
{
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, flags, &object, 0);
    builder.BeginField("Base", className, &object, 0);
    object.VirtualTransfer(builder);
    builder.EndField();
    std::vector<std::string> out;
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        Describe(child, 0, out);
    return out;
}

TEST_F(GameObjectTransferTest, TypeTreesMatchTheStoredLayout)
{
    GameObject& cube = Cube();
    const std::vector<std::string> gameObject = {
        "m_Component vector -1 65",
        " Array Array -1 65",
        "  size int 4 65",
        "  data ComponentPair 12 65",
        "   component PPtr<Component> 12 65",
        "    m_FileID int 4 65",
        "    m_PathID SInt64 8 65",
        "m_Layer unsigned int 4 0",
        "m_Name string -1 0",
        " Array Array -1 1",
        "  size int 4 1",
        "  data char 1 1",
        "m_Tag UInt16 2 0",
        "m_IsActive bool 1 0",
    };
    EXPECT_EQ(TreeOf(cube, "GameObject", 0), gameObject);
    EXPECT_EQ(TreeOf(cube, "GameObject", kTransferInMemory),
              std::vector<std::string>(gameObject.begin() + 7, gameObject.end()));

    const std::vector<std::string> component = {
        "m_GameObject PPtr<GameObject> 12 65",
        " m_FileID int 4 65",
        " m_PathID SInt64 8 65",
    };
    EXPECT_EQ(TreeOf(cube.GetComponentAtIndex(0), "ProbeComponent", 0), component);
    ProbeBehaviour& behaviour = Add<ProbeBehaviour>(cube);
    std::vector<std::string> withEnabled = component;
    withEnabled.push_back("m_Enabled UInt8 1 257");
    EXPECT_EQ(TreeOf(behaviour, "ProbeBehaviour", 0), withEnabled);
}
// Stored GameObject data of an older version, written by its own transfer.
struct StoredPair
{
    StoredPair() = default;

    int32_t first = 0;
    PPtr<Component> second;
    static const char* GetTypeString() { return "pair"; }
    template<class V> void Transfer(V& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct OldGameObjectLayout
{
    int32_t version = 4;
    dynamic_array<StoredPair> components{kMemTest};
    uint32_t layer = 2;
    EngineString name{"Old"};
    uint16_t tag = 1;
    bool active = false;
    template<class V> void Transfer(V& transfer)
    {
        transfer.Transfer(components, "m_Component", 0x41);
        transfer.Transfer(layer, "m_Layer");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(tag, "m_Tag");
        transfer.Transfer(active, "m_IsActive");
    }
};

class GameObjectSafeReadTest : public GameObjectTransferTest
{
protected:
    void ReadOld(OldGameObjectLayout& stored, GameObject& target)
    {
        TypeTree tree;
        TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
        builder.BeginField("Base", "GameObject", nullptr, 0);
        builder.SetVersion(stored.version);
        stored.Transfer(builder);
        builder.EndField();
        dynamic_array<uint8_t> bytes(kMemTest);
        MemoryCacheWriter writerCache(bytes);
        BinaryWriteTransfer writer(kReadWriteFromSerializedFile);
        writer.GetCachedWriter().InitWrite(writerCache);
        stored.Transfer(writer);
        writer.GetCachedWriter().CompleteWriting();

        MemoryCacheReader cache(bytes);
        SafeReadTransfer transfer;
        transfer.Init(tree.Root(), 0, bytes.size(), kReadWriteFromSerializedFile, kMemBaseObject)
            .InitRead(cache, 0, bytes.size());
        transfer.BeginField("Base", "GameObject", nullptr, true);
        target.VirtualTransfer(transfer);
        transfer.EndField();
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    }
};

TEST_F(GameObjectSafeReadTest, VersionFourPairsKeepTheResolvedComponents)
{
    GameObject& owner = NewGameObject("Owner");
    MeshFilterProbe& filter = Add<MeshFilterProbe>(owner);
    ProbeComponent& probe = Add<ProbeComponent>(owner);
    MapToFile(filter, 31);
    MapToFile(probe, 32);
    MapToFile(owner, 33);
    OldGameObjectLayout stored;
    // The stored class IDs are not used; a missing component is dropped, a
    // GameObject in the list is not a component.
    for (auto [classID, pathID] : {std::pair{33, 31}, std::pair{114, 99}, std::pair{1, 33}, std::pair{0, 32}})
    {
        StoredPair pair;
        pair.first = classID;
        for (const auto& entry : m_Files.entries)
        {
            if (entry.second == pathID)
                pair.second.SetInstanceID(entry.first);
        }
        stored.components.push_back(pair);
    }
    GameObject& loaded = NewGameObject("");
    ReadOld(stored, loaded);
    ASSERT_EQ(loaded.GetComponentCount(), 2);
    EXPECT_EQ(loaded.GetComponentPtrAtIndex(0), &filter);
    EXPECT_EQ(loaded.GetComponentTypeIndexAtIndex(0), static_cast<int32_t>(MeshFilterProbe::GetClassType()->typeIndex));
    EXPECT_EQ(loaded.GetComponentPtrAtIndex(1), &probe);
    EXPECT_STREQ(loaded.GetName(), "Old");
    EXPECT_EQ(loaded.GetLayer(), 2u);
    EXPECT_EQ(loaded.GetTag(), 1);
}

TEST_F(GameObjectSafeReadTest, VersionThreePersistentDataLoadsActive)
{
    struct Case
    {
        int32_t version;
        bool persistent;
        bool active;
    };
    const Case cases[] = {{3, true, true}, {3, false, false}, {4, true, false}, {2, true, true}};
    for (const Case& c : cases)
    {
        OldGameObjectLayout stored;
        stored.version = c.version;
        GameObject& loaded = NewGameObject("");
        loaded.SetIsPersistent(c.persistent);
        ReadOld(stored, loaded);
        loaded.SetIsPersistent(false);
        EXPECT_EQ(loaded.IsSelfActive(), c.active) << c.version << c.persistent;
    }
}

TEST_F(GameObjectTransferTest, LoadedDisabledBehaviourLeavesTheUpdateLists)
{
    GameObject& holder = Cube();
    ProbeBehaviour& behaviour = Add<ProbeBehaviour>(holder);
    ASSERT_TRUE(behaviour.IsRegisteredWithUpdateManager());
    EXPECT_FALSE(Read(behaviour, {0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kReadWriteFromSerializedFile));
    EXPECT_FALSE(behaviour.GetEnabled());
    behaviour.AwakeAfterLoad(0);
    EXPECT_FALSE(behaviour.IsRegisteredWithUpdateManager());
    EXPECT_FALSE(behaviour.updateNode.IsInList());
    EXPECT_EQ(behaviour.unregisterCalls, 1);
}
} // namespace
} // namespace orvix::test
