#include "Runtime/Mono/MonoManager/MonoManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Tests/Runtime/Mono/MonoManager/MonoManagerTestWorld.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace
{
using Bytes = std::vector<uint8_t>;

struct ShiftingRemapper : ReferenceRemapper
{
    int32_t Remap(int32_t id, TransferMetaFlags) override
    {
        seen.push_back(id);
        return id + 100;
    }
    std::vector<InstanceID> seen;
};

class MonoManagerTest : public testing::Test
{
protected:
    MonoManager& MakeManager() { return world.NewManager(); }

    static void Fill(MonoManager& manager, std::initializer_list<const char*> names,
                     std::initializer_list<int32_t> kinds, std::initializer_list<InstanceID> scripts)
    {
        for (const char* name : names)
            manager.m_AssemblyNames.push_back(EngineString(name));
        for (int32_t kind : kinds)
            manager.m_AssemblyTypes.push_back(kind);
        for (InstanceID id : scripts)
            manager.m_Scripts.push_back(MonoScriptReference{id});
    }

    static Bytes Write(MonoManager& manager)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter store(bytes);
        BinaryWriteTransfer writer(0);
        writer.GetCachedWriter().InitWrite(store);
        manager.VirtualTransfer(writer);
        writer.GetCachedWriter().CompleteWriting();
        return Bytes(bytes.begin(), bytes.end());
    }

    // False when the reader went past the data's end.
    static bool Read(MonoManager& manager, const Bytes& stored)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        for (uint8_t b : stored)
            bytes.push_back(b);
        MemoryCacheReader cache(bytes);
        BinaryReadTransfer transfer(0, kMemBaseObject);
        transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
        manager.VirtualTransfer(transfer);
        const bool corrupt = transfer.GetCachedReader().IsOutOfBounds();
        transfer.GetCachedReader().End();
        return !corrupt;
    }

    static void BuildTree(MonoManager& manager, TypeTree& tree)
    {
        TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
        builder.BeginField("Base", "MonoManager", nullptr, 0);
        manager.VirtualTransfer(builder);
        builder.EndField();
    }

    static bool SafeRead(MonoManager& manager, const Bytes& stored, const TypeTree& tree)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        for (uint8_t b : stored)
            bytes.push_back(b);
        MemoryCacheReader cache(bytes);
        SafeReadTransfer transfer;
        transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(cache, 0, bytes.size());
        transfer.BeginField("Base", "MonoManager", nullptr, true);
        manager.VirtualTransfer(transfer);
        transfer.EndField();
        return !transfer.GetCachedReader().IsOutOfBounds();
    }

    static void ExpectSame(const MonoManager& a, const MonoManager& b)
    {
        ASSERT_EQ(a.m_AssemblyNames.size(), b.m_AssemblyNames.size());
        for (size_t i = 0; i < a.m_AssemblyNames.size(); ++i)
            EXPECT_STREQ(a.m_AssemblyNames[i].c_str(), b.m_AssemblyNames[i].c_str()) << i;
        ASSERT_EQ(a.m_AssemblyTypes.size(), b.m_AssemblyTypes.size());
        for (size_t i = 0; i < a.m_AssemblyTypes.size(); ++i)
            EXPECT_EQ(a.m_AssemblyTypes[i], b.m_AssemblyTypes[i]) << i;
        ASSERT_EQ(a.m_Scripts.size(), b.m_Scripts.size());
        for (size_t i = 0; i < a.m_Scripts.size(); ++i)
            EXPECT_EQ(a.m_Scripts[i].id, b.m_Scripts[i].id) << i;
    }

    orvix::test::MonoManagerWorld world;
};

TEST_F(MonoManagerTest, TheClassIsRegisteredAsAGlobalManager)
{
    const TypeRecord* type = MonoManager::GetClassType();
    EXPECT_STREQ(type->className, "MonoManager");
    EXPECT_STREQ(type->module, "Core");
    EXPECT_EQ(type->persistentTypeID, 116);
    EXPECT_TRUE(MakeManager().IsDerivedFrom(GlobalGameManager::GetClassType()));
}

TEST_F(MonoManagerTest, TheStoredFormRoundTripsThroughBothReaders)
{
    MonoManager& source = MakeManager();
    Fill(source, {"OrvixEngine.dll", "", "GameScripts.dll"}, {0, 0, 1}, {12, -4});
    const Bytes stored = Write(source);
    TypeTree tree;
    BuildTree(source, tree);

    MonoManager& streamed = MakeManager();
    ASSERT_TRUE(Read(streamed, stored));
    ExpectSame(source, streamed);
    MonoManager& safe = MakeManager();
    ASSERT_TRUE(SafeRead(safe, stored, tree));
    ExpectSame(source, safe);
}

TEST_F(MonoManagerTest, ANameTakesItsLengthItsBytesAndPaddingToFour)
{
    MonoManager& empty = MakeManager();
    // Three empty counts.
    EXPECT_EQ(Write(empty).size(), 12u);
    MonoManager& named = MakeManager();
    Fill(named, {"A.dll"}, {}, {});
    EXPECT_EQ(Write(named).size(), 12u + 4 + 5 + 3);
    MonoManager& withScript = MakeManager();
    Fill(withScript, {}, {}, {7});
    EXPECT_EQ(Write(withScript).size(), 12u + 4 + 8);
}

TEST_F(MonoManagerTest, TheTypeTreeNamesTheStoredFields)
{
    MonoManager& manager = MakeManager();
    TypeTree tree;
    BuildTree(manager, tree);
    struct Case
    {
        const char* path;
        const char* type;
        int32_t byteSize;
        uint32_t metaFlags;
    };
    const Case cases[] = {
        {"m_Scripts", "set", -1, 0},
        {"m_Scripts.Array.data", "PPtr<MonoScript>", -1, 0},
        {"m_Scripts.Array.data.m_FileID", "int", 4, 0x800001},
        {"m_Scripts.Array.data.m_PathID", "SInt64", 8, 0x800001},
        {"m_AssemblyNames", "vector", -1, 0},
        {"m_AssemblyNames.Array.data", "string", -1, 0},
        {"m_AssemblyNames.Array.data.Array.data", "char", 1, 0},
        {"m_AssemblyTypes", "vector", -1, 0},
        {"m_AssemblyTypes.Array.data", "int", 4, 0},
    };
    for (const Case& c : cases)
    {
        TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.Type(), c.type) << c.path;
        if (c.byteSize > 0)
        {
            EXPECT_EQ(node.GetNode().m_ByteSize, c.byteSize) << c.path;
        }
        if (c.metaFlags != 0)
        {
            EXPECT_EQ(node.GetNode().m_MetaFlag, c.metaFlags) << c.path;
        }
    }
    EXPECT_EQ(tree.Root().GetNode().m_Version, 3);
}

TEST_F(MonoManagerTest, CountsPastTheDataTakeTheCorruptedPath)
{
    MonoManager& source = MakeManager();
    Fill(source, {"OrvixEngine.dll"}, {0}, {});
    Bytes stored = Write(source);
    struct Case
    {
        size_t offset;
        int32_t count;
    };
    // Scripts, names, one name's length, types.
    const Case cases[] = {{0, 1 << 28}, {4, 0x7fffffff}, {8, 1 << 30}, {4 + 4 + 4 + 16, 1 << 29}};
    for (const Case& c : cases)
    {
        Bytes bad = stored;
        std::memcpy(bad.data() + c.offset, &c.count, 4);
        orvix::test::EngineMessageCapture capture;
        MonoManager& target = MakeManager();
        EXPECT_FALSE(Read(target, bad)) << c.offset;
        EXPECT_LE(target.m_AssemblyNames.size(), 1u) << c.offset;
        EXPECT_LE(target.m_AssemblyTypes.size(), 1u) << c.offset;
    }
}

TEST_F(MonoManagerTest, TheRemapTransferVisitsEveryScript)
{
    MonoManager& manager = MakeManager();
    Fill(manager, {}, {}, {5, 6});
    ShiftingRemapper remapper;
    PPtrRemapTransfer remap(0, true);
    remap.SetRemapper(&remapper);
    manager.VirtualTransfer(remap);
    const std::vector<InstanceID>& seen = remapper.seen;
    EXPECT_EQ(seen, (std::vector<InstanceID>{5, 6}));
    EXPECT_EQ(manager.m_Scripts[0].id, 105);
    EXPECT_EQ(manager.m_Scripts[1].id, 106);
}

TEST_F(MonoManagerTest, TheLoadMaskKeepsBitsInThirtyTwoBitWords)
{
    AssemblyLoadMask mask(49);
    EXPECT_FALSE(mask.Any());
    for (int32_t bit : {0, 31, 32, 48})
        mask.Set(bit, true);
    mask.Set(49, true);
    for (int32_t bit = 0; bit < 50; ++bit)
        EXPECT_EQ(mask.Test(bit), bit == 0 || bit == 31 || bit == 32 || bit == 48) << bit;
    mask.Set(31, false);
    EXPECT_FALSE(mask.Test(31));
    EXPECT_TRUE(mask.Any());
}

TEST_F(MonoManagerTest, WithoutTheRuntimeNothingIsFoundOrLoaded)
{
    MonoManager& manager = MakeManager();
    Fill(manager, {"OrvixEngine.dll"}, {0}, {});
    EXPECT_EQ(manager.FindClass(EngineString("Object"), EngineString("OrvixEngine"), EngineString("OrvixEngine.dll")),
              nullptr);
    EXPECT_EQ(manager.FindClass(EngineString("Object"), EngineString("System"), EngineString("mscorlib.dll")),
              nullptr);
    EXPECT_EQ(manager.GetAssemblyIndexFromImage(nullptr), -1);
    EXPECT_FALSE(manager.LoadAssemblies(AssemblyLoadMask(0)));
    MonoManager& unnamed = MakeManager();
    AssemblyLoadMask mask(1);
    mask.Set(0, true);
    EXPECT_FALSE(unnamed.LoadAssemblies(mask));
}
} // namespace
