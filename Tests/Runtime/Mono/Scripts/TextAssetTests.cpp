#include "Runtime/Mono/Scripts/TextAsset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
class ScriptAssetTest : public ObjectWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterTextAssetClass();
        RegisterMonoScriptClass();
    }
};

template<class T> std::vector<uint8_t> Write(T& object)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    MemoryCacheWriter store(bytes);
    BinaryWriteTransfer writer(0);
    writer.GetCachedWriter().InitWrite(store);
    object.VirtualTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

template<class T> bool Read(T& object, const std::vector<uint8_t>& values)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    for (uint8_t value : values)
        bytes.push_back(value);
    MemoryCacheReader cache(bytes);
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
    object.VirtualTransfer(transfer);
    transfer.GetCachedReader().End();
    return !transfer.GetCachedReader().IsOutOfBounds();
}

EngineString Text(const std::string& text)
{
    return EngineString(text.data(), text.size(), kMemString);
}

TEST_F(ScriptAssetTest, TextContentIsWrittenAsLengthBytesAndPadding)
{
    const struct
    {
        std::string content;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
        {std::string("ab\0de", 5), {0, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 0, 'd', 'e', 0, 0, 0}},
        {"abcd", {0, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 'd'}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.content.size());
        TextAsset asset(kMemBaseObject, kObjectCreateNormal);
        asset.SetScript(Text(c.content));
        const std::vector<uint8_t> written = Write(asset);
        EXPECT_EQ(written, c.bytes);
        TextAsset read(kMemBaseObject, kObjectCreateNormal);
        ASSERT_TRUE(Read(read, written));
        EXPECT_EQ(std::string(read.GetScript().c_str(), read.GetScript().size()), c.content);
    }
}

TEST_F(ScriptAssetTest, ABadStoredLengthIsRefusedBeforeSizing)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"negative", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'x'}},
        {"beyond the data", {0, 0, 0, 0, 9, 0, 0, 0, 'a'}},
        {"huge", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextAsset asset(kMemBaseObject, kObjectCreateNormal);
        LogMessageRecorder recorder;
        EXPECT_FALSE(Read(asset, c.bytes));
        EXPECT_TRUE(asset.GetScript().empty());
        EXPECT_GE(recorder.CountContaining("is corrupted!"), 1);
    }
}

TEST_F(ScriptAssetTest, TheTypeTreeMarksTheContentAsBytes)
{
    TextAsset asset(kMemBaseObject, kObjectCreateNormal);
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, 0, &asset, static_cast<int32_t>(sizeof asset));
    builder.BeginField("Base", "TextAsset", &asset, 0);
    asset.VirtualTransfer(builder);
    builder.EndField();
    const TypeTreeIterator script = tree.Root().FindChildByPath("m_Script");
    ASSERT_FALSE(script.IsNull());
    EXPECT_STREQ(script.Type(), "string");
    EXPECT_EQ(script.GetNode().m_MetaFlag & 0x4000001u, 0x4000001u);
    EXPECT_STREQ(script.FindChildByPath("Array").FindChildByPath("data").Type(), "char");
}

TEST_F(ScriptAssetTest, TheClassesAreRegisteredWithTheirIDs)
{
    const TypeRecord* text = FindTypeByPersistentTypeID(49);
    const TypeRecord* script = FindTypeByPersistentTypeID(115);
    ASSERT_EQ(text, TextAsset::GetClassType());
    ASSERT_EQ(script, MonoScript::GetClassType());
    EXPECT_EQ(text->base, NamedObject::GetClassType());
    EXPECT_EQ(script->base, text);
    EXPECT_STREQ(script->module, "Core");
}

TEST_F(ScriptAssetTest, AScriptWithEmptyNamesIsNameOrderHashThreeLengthsAndOneByte)
{
    MonoScript script(kMemBaseObject, kObjectCreateNormal);
    script.SetScript(Text("never stored"));
    std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 0};
    expected.insert(expected.end(), 16, 0);
    expected.insert(expected.end(), 12, 0);
    expected.push_back(0);
    EXPECT_EQ(Write(script), expected);
}

TEST_F(ScriptAssetTest, AScriptRoundTripsItsNamesAndOrder)
{
    MonoScript script(kMemBaseObject, kObjectCreateNormal);
    script.SetName("Mover");
    script.Init(EngineString(kMemString), Text("Outer/Inner"), Text("N"), Text("Game.dll"), true);
    script.SetExecutionOrder(-3);
    MonoScript read(kMemBaseObject, kObjectCreateNormal);
    ASSERT_TRUE(Read(read, Write(script)));
    EXPECT_STREQ(read.GetName(), "Mover");
    EXPECT_STREQ(read.GetScriptClassName().c_str(), "Outer/Inner");
    EXPECT_STREQ(read.GetNameSpace().c_str(), "N");
    EXPECT_STREQ(read.GetAssemblyName().c_str(), "Game.dll");
    EXPECT_STREQ(read.GetScriptFullClassName().c_str(), "N.Outer/Inner");
    EXPECT_EQ(read.GetExecutionOrder(), -3);
    EXPECT_TRUE(read.IsEditorScript());
    EXPECT_TRUE(read.GetScript().empty());
}

TEST_F(ScriptAssetTest, ABadStoredNameLengthInAScriptLeavesTheFieldsEmpty)
{
    MonoScript script(kMemBaseObject, kObjectCreateNormal);
    std::vector<uint8_t> bytes = {0, 0, 0, 0, 7, 0, 0, 0};
    bytes.insert(bytes.end(), 16, 0);
    const uint8_t negative[] = {0xFF, 0xFF, 0xFF, 0xFF};
    bytes.insert(bytes.end(), negative, negative + 4);
    LogMessageRecorder recorder;
    EXPECT_FALSE(Read(script, bytes));
    EXPECT_TRUE(script.GetScriptClassName().empty());
    EXPECT_TRUE(script.GetNameSpace().empty());
    EXPECT_TRUE(script.GetAssemblyName().empty());
    EXPECT_GE(recorder.CountContaining("is corrupted!"), 1);
}

TEST_F(ScriptAssetTest, TheTypeTreeOfAScriptHasVersionFourAndNoText)
{
    MonoScript script(kMemBaseObject, kObjectCreateNormal);
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, 0, &script, static_cast<int32_t>(sizeof script));
    builder.BeginField("Base", "MonoScript", &script, 0);
    script.VirtualTransfer(builder);
    builder.EndField();
    EXPECT_EQ(tree.Root().GetNode().m_Version, 4);
    EXPECT_TRUE(tree.Root().FindChildByPath("m_Script").IsNull());
    const struct
    {
        const char* name;
        const char* type;
        uint32_t flags;
    } fields[] = {
        {"m_Name", "string", 1},          {"m_ExecutionOrder", "int", 0x10},  {"m_PropertiesHash", "Hash128", 0x10},
        {"m_ClassName", "string", 0x10},  {"m_Namespace", "string", 0x10},    {"m_AssemblyName", "string", 0x10},
        {"m_IsEditorScript", "bool", 1},
    };
    for (const auto& field : fields)
    {
        SCOPED_TRACE(field.name);
        const TypeTreeIterator node = tree.Root().FindChildByPath(field.name);
        ASSERT_FALSE(node.IsNull());
        EXPECT_STREQ(node.Type(), field.type);
        EXPECT_EQ(node.GetNode().m_MetaFlag & field.flags, field.flags);
    }
}

// Older scripts named their assembly by a kind; the safe reader converts it.
struct OldScriptLayout
{
    EngineString name{kMemString};
    EngineString className{kMemString};
    EngineString nameSpace{kMemString};
    EngineString identifier{kMemString};
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name", kHideInEditorMask);
        transfer.Transfer(className, "m_ClassName");
        transfer.Transfer(nameSpace, "m_Namespace");
        transfer.Transfer(identifier, "m_AssemblyIdentifier");
    }
};

TEST_F(ScriptAssetTest, OldAssemblyIdentifiersBecomeFileNames)
{
    const struct
    {
        const char* identifier;
        const char* assembly;
        const char* nameSpace;
    } cases[] = {
        {"Orvix Engine Special", "OrvixEngine.dll", "OrvixEngine"},
        {"Orvix Editor Special", "OrvixEditor.dll", "OrvixEditor"},
        {"Scripts", "Assembly - Scripts.dll", "Game"},
        {"", "Assembly - .dll", "Game"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.identifier);
        OldScriptLayout stored;
        stored.name = Text("Old");
        stored.className = Text("Mover");
        stored.nameSpace = Text("Game");
        stored.identifier = Text(c.identifier);
        TypeTree tree;
        TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
        builder.BeginField("Base", "MonoScript", nullptr, 0);
        builder.SetVersion(1);
        stored.Transfer(builder);
        builder.EndField();
        dynamic_array<uint8_t> bytes(kMemTest);
        MemoryCacheWriter writerCache(bytes);
        BinaryWriteTransfer writer(0);
        writer.GetCachedWriter().InitWrite(writerCache);
        stored.Transfer(writer);
        writer.GetCachedWriter().CompleteWriting();

        MonoScript script(kMemBaseObject, kObjectCreateNormal);
        MemoryCacheReader cache(bytes);
        SafeReadTransfer transfer;
        transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(cache, 0, bytes.size());
        transfer.BeginField("Base", "MonoScript", nullptr, true);
        script.VirtualTransfer(transfer);
        transfer.EndField();
        EXPECT_STREQ(script.GetScriptClassName().c_str(), "Mover");
        EXPECT_STREQ(script.GetAssemblyName().c_str(), c.assembly);
        EXPECT_STREQ(script.GetNameSpace().c_str(), c.nameSpace);
    }
}

TEST_F(ScriptAssetTest, TheScriptListStaysAscendingWithoutDuplicates)
{
    ScriptInstanceIDList list(kMemTest);
    MonoScript* a = static_cast<MonoScript*>(
        ProduceObject(MonoScript::GetClassType(), MonoScript::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    MonoScript* b = static_cast<MonoScript*>(
        ProduceObject(MonoScript::GetClassType(), MonoScript::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    ASSERT_NE(a->GetInstanceID(), b->GetInstanceID());
    AddScriptToList(list, b);
    AddScriptToList(list, a);
    AddScriptToList(list, b);
    AddScriptToList(list, nullptr);
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_LT(list[i - 1].GetInstanceID(), list[i].GetInstanceID());
}
TEST_F(ScriptAssetTest, FindingByNameSplitsAtTheLastPointOnly)
{
    auto make = [](const char* nameSpace, const char* className) {
        MonoScript* script = static_cast<MonoScript*>(ProduceObject(
            MonoScript::GetClassType(), MonoScript::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
        script->Init(EngineString(kMemString), Text(className), Text(nameSpace), Text("Game.dll"), false);
        return script;
    };
    MonoScript* dotted = make("", "A.B");
    MonoScript* other = make("X", "B");
    MonoScript* exact = make("A", "B");
    ScriptInstanceIDList list(kMemTest);
    for (MonoScript* script : {dotted, other, exact})
        AddScriptToList(list, script);
    EXPECT_EQ(FindMonoScriptByName(list, "A.B"), exact);
    // Without a point the first script of that class name in list order wins.
    EXPECT_EQ(FindMonoScriptByName(list, "B"), other->GetInstanceID() < exact->GetInstanceID() ? other : exact);
    EXPECT_EQ(FindMonoScriptByName(list, "C.B"), nullptr);
    EXPECT_EQ(FindMonoScriptByName(list, "Missing"), nullptr);
    EXPECT_STREQ(dotted->GetScriptFullClassName().c_str(), "A.B");
}
} // namespace
} // namespace orvix::test
