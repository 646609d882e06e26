// GUI style fields of script objects, single and in collections, over the
// real runtime, the GUI module started as the player starts it, and the
// scripts of Tests/Runtime/Mono/Managed/SerializationScripts.
#include <algorithm>
#include <cstring>

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Runtime/Core/IMGUIModuleInterface.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Mono/Serialization/TransferRegistries.h"
#include "Tests/Runtime/Mono/Serialization/Process/SerializationProcessWorld.h"
#include "Tests/Runtime/Mono/Serialization/Process/StoredBytesBuilder.h"

namespace
{
using orvix::test::SerializationProcessTest;
using Bytes = std::vector<uint8_t>;

struct Stream : orvix::test::StoredBytesBuilder<Stream>
{
    // A style in the stored order, references as (instance ID, 0).
    Stream& Style(const GUIStyle& s)
    {
        Int(static_cast<int32_t>(s.m_Name.size()));
        Raw(s.m_Name.c_str(), s.m_Name.size()).Align();
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
        {
            const GUIStyleState& state = s.State(i);
            Int(state.m_Background.instanceID).Long(0);
            Float(state.m_TextColor.r).Float(state.m_TextColor.g).Float(state.m_TextColor.b).Float(state.m_TextColor.a);
        }
        for (const RectOffset* o : {&s.m_Border, &s.m_Margin, &s.m_Padding, &s.m_Overflow})
            Int(o->m_Left).Int(o->m_Right).Int(o->m_Top).Int(o->m_Bottom);
        Int(s.m_Font.instanceID).Long(0);
        Int(s.m_FontSize).Int(s.m_FontStyle).Int(s.m_Alignment);
        Byte(s.m_WordWrap).Byte(s.m_RichText).Align();
        Int(s.m_TextClipping).Int(s.m_ImagePosition);
        Float(s.m_ContentOffset.x).Float(s.m_ContentOffset.y).Float(s.m_FixedWidth).Float(s.m_FixedHeight);
        return Byte(s.m_StretchWidth).Byte(s.m_StretchHeight).Align();
    }
};

GUIStyle* Native(ManagedObjectRef wrapper)
{
    return static_cast<GUIStyle*>(GetNativeObjectPointer(wrapper));
}

std::vector<ManagedObjectRef> Elements(ScriptingArray* array)
{
    std::vector<ManagedObjectRef> elements;
    for (int32_t i = 0; array != nullptr && i < GetManagedArrayLength(array); ++i)
    {
        ManagedObjectRef element;
        std::memcpy(&element, ManagedArrayElementAddress(array, i, sizeof(void*)), sizeof element);
        elements.push_back(element);
    }
    return elements;
}

GUIStyle SampleStyle()
{
    GUIStyle style;
    style.m_Name = "button";
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        style.State(i).m_Background.instanceID = 10 + i;
        style.State(i).m_TextColor = {0.5f, 0.25f, float(i), 1.0f};
    }
    style.m_Margin = RectOffset{1, 2, 3, 4};
    style.m_Overflow = RectOffset{-1, -2, -3, -4};
    style.m_Font.instanceID = 77;
    style.m_FontSize = 11;
    style.m_FontStyle = 2;
    style.m_Alignment = 4;
    style.m_WordWrap = true;
    style.m_RichText = false;
    style.m_TextClipping = 1;
    style.m_ImagePosition = 3;
    style.m_ContentOffset = {2.5f, -1.5f};
    style.m_FixedWidth = 64.0f;
    style.m_FixedHeight = 16.0f;
    style.m_StretchWidth = false;
    style.m_StretchHeight = true;
    return style;
}

// A stored style of few fields: everything else is absent.
struct StoredStyle
{
    EngineString name{kMemString};
    int32_t fontSize = 0;
    bool wordWrap = false;
    static const char* GetTypeString() { return "GUIStyle"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(wordWrap, "m_WordWrap");
        transfer.Align();
    }
};

class GUIStyleProcessTest : public SerializationProcessTest
{
protected:
    void SetUp() override { StartWorld(nullptr); }
    // The module as the player's start-up runs it, once the runtime runs and
    // before the assemblies load and the registries are built; then, when
    // given, another interface in its slot.
    void StartWorld(IMGUIModuleInterface* replacement)
    {
        ObjectWorldTest::SetUp();
        ASSERT_TRUE(orvix::test::StartedSerializationRuntime().started)
            << orvix::test::StartedSerializationRuntime().log;
        RegisterIMGUIModuleBindings();
        InitializeIMGUIModule();
        if (replacement != nullptr)
            SetIMGUIInterface(replacement);
        m_Manager = orvix::test::LoadSerializationManager();
        ASSERT_NE(m_Manager->GetLoadedImage(MonoManager::kFirstGameAssembly), nullptr);
    }
    void TearDown() override
    {
        SerializationProcessTest::TearDown();
        ShutdownIMGUIModule();
    }

    static MonoClass* StyleClass() { return FindClassInLoadedImages("OrvixEngine", "GUIStyle"); }
    static ManagedObjectRef NewStyle(MonoClass* klass = StyleClass()) { return NewManagedObjectWithConstructor(klass); }

    static Bytes StyleFieldsStream(const Stream& style, const Stream& styles, const Stream& list)
    {
        return Stream().Int(1).Raw(style).Raw(styles).Raw(list).Int(9).bytes;
    }

    template<class Value> static void StoredField(TypeTree& tree, Bytes& stored, const char* name, Value& value)
    {
        {
            TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
            builder.BeginField("Base", "MonoBehaviour", nullptr, 0);
            int32_t head = 0;
            builder.Transfer(head, "head");
            if (name != nullptr)
                builder.Transfer(value, name);
            builder.Transfer(head, "tail");
            builder.EndField();
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter memory(bytes);
        BinaryWriteTransfer writer(0);
        writer.GetCachedWriter().InitWrite(memory);
        int32_t head = 5;
        int32_t tail = 6;
        writer.Transfer(head, "head");
        if (name != nullptr)
            writer.Transfer(value, name);
        writer.Transfer(tail, "tail");
        writer.GetCachedWriter().CompleteWriting();
        stored.assign(bytes.begin(), bytes.end());
    }

    static void SafeRead(ManagedObjectRef object, const TypeTree& tree, const Bytes& stored)
    {
        orvix::test::SafeReadManagedFields(object, tree, stored);
    }
};

TEST_F(GUIStyleProcessTest, TheStyleEntryIsLastInEveryRegistryAndHoldsReferences)
{
    ASSERT_NE(StyleClass(), nullptr);
    for (int32_t kind : {1, 2, 3, 5, 6, 7})
    {
        SCOPED_TRACE(kind);
        const TransferFunctionRegistry* registry = GetTransferRegistry(kind);
        ASSERT_NE(registry, nullptr);
        ASSERT_EQ(registry->entries.size(), static_cast<size_t>(kManagedValueRowCount) + 1);
        const TransferFunctionEntry& style = registry->entries[kManagedValueRowCount];
        EXPECT_EQ(style.managedClass, StyleClass());
        EXPECT_EQ(style.hasReferences, 1);
        EXPECT_NE(style.transferSingle, nullptr);
        EXPECT_NE(style.transferArray, nullptr);
    }
    TypeTree tree;
    BuildTree(tree, ScriptClass("StyleFields"));
    struct Case
    {
        const char* path;
        const char* type;
    } cases[] = {{"style", "GUIStyle"},
                 {"style.m_Name", "string"},
                 {"style.m_OnFocused", "GUIStyleState"},
                 {"style.m_OnFocused.m_Background", "PPtr<Texture2D>"},
                 {"style.m_OnFocused.m_Background.m_PathID", "SInt64"},
                 {"style.m_Overflow.m_Bottom", "int"},
                 {"style.m_Font", "PPtr<Font>"},
                 {"style.m_ContentOffset.y", "float"},
                 {"style.m_StretchHeight", "bool"},
                 {"styles.Array.data", "GUIStyle"},
                 {"styleList.Array.data.m_Hover.m_TextColor.a", "float"}};
    for (const Case& c : cases)
    {
        const TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.Type(), c.type) << c.path;
    }
    // The stored order: font size and style before the alignment.
    const TypeTreeIterator font = tree.Root().FindChildByPath("style.m_Font");
    EXPECT_STREQ(font.NextSibling().Name(), "m_FontSize");
    EXPECT_STREQ(font.NextSibling().NextSibling().Name(), "m_FontStyle");
    EXPECT_STREQ(font.NextSibling().NextSibling().NextSibling().Name(), "m_Alignment");
}

TEST_F(GUIStyleProcessTest, WritingGivesTheStoredOrderANullFieldTheDefaultStyleAndStaysNull)
{
    struct Case
    {
        const char* what;
        bool set;
    } cases[] = {{"null field", false}, {"set field", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ManagedObjectRef script = NewScript("StyleFields");
        Set<int32_t>(script, "head", 1);
        Set<int32_t>(script, "tail", 9);
        const GUIStyle expected = c.set ? SampleStyle() : GUIStyle();
        if (c.set)
        {
            ManagedObjectRef style = NewStyle();
            *Native(style) = expected;
            SetReference(script, "style", style);
        }
        EXPECT_EQ(Write(script), StyleFieldsStream(Stream().Style(expected), Stream().Int(0), Stream().Int(0)));
        if (!c.set)
        {
            EXPECT_EQ(Get<void*>(script, "style"), nullptr);
        }
    }
    // The default style's own bytes: an empty name needs no padding, each
    // state is (0, 0) and colour (0, 0, 0, 1).
    const Bytes defaults = Stream().Style(GUIStyle()).bytes;
    EXPECT_EQ(defaults.size(), 348u);
    float alpha;
    std::memcpy(&alpha, defaults.data() + 4 + 12 + 12, 4);
    EXPECT_EQ(alpha, 1.0f);
}

TEST_F(GUIStyleProcessTest, BinaryReadFillsNewWrappersThatWriteTheSameBytes)
{
    const GUIStyle sample = SampleStyle();
    const Bytes stored = StyleFieldsStream(Stream().Style(sample), Stream().Int(2).Style(GUIStyle()).Style(sample).Align(),
                                           Stream().Int(1).Style(sample).Align());
    ManagedObjectRef script = NewScript("StyleFields");
    ASSERT_TRUE(Read(script, stored));
    const GUIStyle* read = Native(Get<ManagedObjectRef>(script, "style"));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->m_Name.c_str(), "button");
    EXPECT_EQ(read->m_OnFocused.m_Background.instanceID, 17);
    EXPECT_EQ(read->m_Font.instanceID, 77);
    EXPECT_EQ(read->m_Alignment, 4);
    EXPECT_EQ(read->m_FontSize, 11);
    EXPECT_EQ(read->m_FixedHeight, 16.0f);
    EXPECT_TRUE(read->m_StretchHeight);
    const std::vector<ManagedObjectRef> styles = Elements(Get<ScriptingArray*>(script, "styles"));
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_TRUE(Native(styles[0])->m_RichText);
    EXPECT_STREQ(Native(styles[1])->m_Name.c_str(), "button");
    EXPECT_NE(Get<void*>(script, "styleList"), nullptr);
    EXPECT_EQ(Write(script), stored);
}

TEST_F(GUIStyleProcessTest, TheOtherByteOrderReadsTheSameStyle)
{
    const GUIStyle sample = SampleStyle();
    Stream swapped;
    swapped.swap = true;
    swapped.Int(1).Style(sample).Int(1).Style(sample).Int(0).Int(9);
    ManagedObjectRef script = NewScript("StyleFields");
    ASSERT_TRUE(Read<SwappedBinaryReadTransfer>(script, swapped.bytes));
    ASSERT_NE(Native(Get<ManagedObjectRef>(script, "style")), nullptr);
    EXPECT_EQ(Stream().Style(*Native(Get<ManagedObjectRef>(script, "style"))).bytes, Stream().Style(sample).bytes);
    const std::vector<ManagedObjectRef> styles = Elements(Get<ScriptingArray*>(script, "styles"));
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(Stream().Style(*Native(styles[0])).bytes, Stream().Style(sample).bytes);
    EXPECT_EQ(Get<int32_t>(script, "tail"), 9);
}

TEST_F(GUIStyleProcessTest, WithTheStoredFileFlagReferencesAreWrittenAsTheirStoredPairs)
{
    ManagedObjectRef script = NewScript("StyleFields");
    ManagedObjectRef style = NewStyle();
    *Native(style) = SampleStyle();
    SetReference(script, "style", style);
    for (uint32_t flags : {0u, static_cast<uint32_t>(kReadWriteFromSerializedFile)})
    {
        SCOPED_TRACE(flags);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter memory(bytes);
        BinaryWriteTransfer writer(flags);
        writer.GetCachedWriter().InitWrite(memory);
        TransferManagedFields(writer, script, GetManagedObjectMonoClass(script), nullptr);
        writer.GetCachedWriter().CompleteWriting();
        int32_t fileID = 10;
        int64_t pathID = 0;
        if (flags != 0)
            InstanceIDToStoredPPtr(10, writer, fileID, pathID);
        // head, the name "button" padded to 8, then the first state's pair.
        int32_t storedFile;
        int64_t storedPath;
        std::memcpy(&storedFile, bytes.data() + 4 + 4 + 8, 4);
        std::memcpy(&storedPath, bytes.data() + 4 + 4 + 8 + 4, 8);
        EXPECT_EQ(storedFile, fileID);
        EXPECT_EQ(storedPath, pathID);
    }
}

TEST_F(GUIStyleProcessTest, SafeReadKeepsTheDefaultsOfAbsentFields)
{
    StoredStyle stored;
    stored.name = "label";
    stored.fontSize = 14;
    stored.wordWrap = true;
    TypeTree tree;
    Bytes bytes;
    StoredField(tree, bytes, "style", stored);
    ManagedObjectRef script = NewScript("StyleFields");
    SafeRead(script, tree, bytes);
    const GUIStyle* read = Native(Get<ManagedObjectRef>(script, "style"));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->m_Name.c_str(), "label");
    EXPECT_EQ(read->m_FontSize, 14);
    EXPECT_TRUE(read->m_WordWrap);
    // No "m_RichText" and no "m_StretchWidth" in the stored data.
    EXPECT_TRUE(read->m_RichText);
    EXPECT_TRUE(read->m_StretchWidth);
    EXPECT_FALSE(read->m_StretchHeight);
    EXPECT_EQ(read->m_Normal.m_TextColor.a, 1.0f);
    EXPECT_EQ(Get<int32_t>(script, "tail"), 6);
}

TEST_F(GUIStyleProcessTest, RemapWithWriteBackChangesOnlyTheNineReferences)
{
    struct AddHundred : ReferenceRemapper
    {
        std::vector<int32_t> seen;
        int32_t Remap(int32_t instanceID, TransferMetaFlags) override
        {
            seen.push_back(instanceID);
            return instanceID + 100;
        }
    };
    for (bool writeBack : {true, false})
    {
        SCOPED_TRACE(writeBack);
        ManagedObjectRef script = NewScript("StyleFields");
        ManagedObjectRef style = NewStyle();
        *Native(style) = SampleStyle();
        SetReference(script, "style", style);
        AddHundred remapper;
        PPtrRemapTransfer remap(0, writeBack);
        remap.SetRemapper(&remapper);
        TransferManagedFields(remap, script, GetManagedObjectMonoClass(script), nullptr);
        EXPECT_EQ(remapper.seen, (std::vector<int32_t>{10, 11, 12, 13, 14, 15, 16, 17, 77}));
        GUIStyle expected = SampleStyle();
        if (writeBack)
        {
            for (int i = 0; i < GUIStyle::kStateCount; ++i)
                expected.State(i).m_Background.instanceID += 100;
            expected.m_Font.instanceID += 100;
        }
        EXPECT_EQ(Get<ManagedObjectRef>(script, "style"), style);
        EXPECT_EQ(Stream().Style(*Native(style)).bytes, Stream().Style(expected).bytes);
    }
}

TEST_F(GUIStyleProcessTest, RefusedCountsLeaveTheManagedSideUntouched)
{
    struct Case
    {
        const char* what;
        Stream style;
        Stream styles;
    };
    const Stream good = Stream().Style(GUIStyle());
    Case cases[] = {
        {"negative name length", Stream().Int(-1).Raw(good.bytes.data() + 4, good.bytes.size() - 4), Stream().Int(0)},
        {"name length past the end", Stream().Int(0x7fffffff), Stream()},
        {"negative element count", good, Stream().Int(-2)},
        {"element count past the end", good, Stream().Int(1000)},
        {"huge element count", good, Stream().Int(0x7fffffff)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ManagedObjectRef script = NewScript("StyleFields");
        ScriptingArray* styles = NewManagedArray(reinterpret_cast<ScriptingClass*>(StyleClass()), sizeof(void*), 1);
        SetReference(script, "styles", styles);
        orvix::test::LogRecordCapture log;
        Read(script, Stream().Int(1).Raw(c.style).Raw(c.styles).Int(0).Int(9).bytes);
        if (std::string(c.what).find("name") != std::string::npos)
        {
            EXPECT_EQ(Get<void*>(script, "style"), nullptr);
        }
        EXPECT_EQ(Get<ScriptingArray*>(script, "styles"), styles);
        EXPECT_EQ(Elements(styles)[0], nullptr);
        EXPECT_FALSE(log.Records().empty());
    }
}

// The module's interface reporting a style class of the test scripts, whose
// after-read method counts its calls.
class RecordingInterface : public IMGUIModuleInterface
{
public:
    void ClearDeveloperConsole() override {}
    void SetDeveloperConsoleVisible(bool) override {}
    bool IsDeveloperConsoleVisible() override { return false; }
    MonoClass* GetGUIStyleClass() override { return FindClassInLoadedImages("Serial", "RecordingStyle"); }
};

class GUIStyleAfterReadProcessTest : public GUIStyleProcessTest
{
protected:
    void SetUp() override { StartWorld(&m_Interface); }
    void TearDown() override
    {
        SerializationProcessTest::TearDown();
        SetIMGUIInterface(nullptr);
        ShutdownIMGUIModule();
    }
    static MonoClass* Recording() { return ScriptClass("RecordingStyle"); }

    RecordingInterface m_Interface;
};

TEST_F(GUIStyleAfterReadProcessTest, BinaryReadOfTwoStylesIntoNullMakesTwoWrappersCalledInIndexOrder)
{
    ManagedObjectRef script = NewScript("RecordingStyleFields");
    const Stream style = Stream().Style(GUIStyle());
    ASSERT_TRUE(Read(script, Stream().Int(1).Raw(style).Int(2).Raw(style).Raw(style).Int(9).bytes));
    ManagedObjectRef single = Get<ManagedObjectRef>(script, "style");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(Get<int32_t>(single, "afterDeserializeCalls"), 1);
    const std::vector<ManagedObjectRef> styles = Elements(Get<ScriptingArray*>(script, "styles"));
    ASSERT_EQ(styles.size(), 2u);
    for (ManagedObjectRef element : styles)
    {
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(GetManagedObjectMonoClass(element), Recording());
        EXPECT_EQ(Get<int32_t>(element, "afterDeserializeCalls"), 1);
    }
    EXPECT_LT(Get<int32_t>(single, "callIndex"), Get<int32_t>(styles[0], "callIndex"));
    EXPECT_LT(Get<int32_t>(styles[0], "callIndex"), Get<int32_t>(styles[1], "callIndex"));
}

TEST_F(GUIStyleAfterReadProcessTest, SafeReadWithoutTheFieldNeitherTouchesItNorCallsTheMethod)
{
    ManagedObjectRef script = NewScript("RecordingStyleFields");
    ManagedObjectRef style = NewStyle(Recording());
    Native(style)->m_FontSize = 3;
    SetReference(script, "style", style);
    StoredStyle unused;
    TypeTree tree;
    Bytes bytes;
    StoredField(tree, bytes, nullptr, unused);
    SafeRead(script, tree, bytes);
    EXPECT_EQ(Get<ManagedObjectRef>(script, "style"), style);
    EXPECT_EQ(Native(style)->m_FontSize, 3);
    EXPECT_EQ(Get<int32_t>(style, "afterDeserializeCalls"), 0);
    EXPECT_EQ(Get<void*>(script, "styles"), nullptr);

    // Present, the field is read and the method called once.
    StoredStyle stored;
    stored.fontSize = 8;
    TypeTree withStyle;
    StoredField(withStyle, bytes, "style", stored);
    SafeRead(script, withStyle, bytes);
    EXPECT_EQ(Native(style)->m_FontSize, 8);
    EXPECT_EQ(Get<int32_t>(style, "afterDeserializeCalls"), 1);
}

// Without the module the registries hold no style entry, and a style field
// falls under the rules of classes without one.
class GUIStyleWithoutModuleProcessTest : public SerializationProcessTest
{
};

TEST_F(GUIStyleWithoutModuleProcessTest, AStyleFieldFallsUnderTheNestedClassRule)
{
    ASSERT_EQ(GetIMGUIInterface(), nullptr);
    for (int32_t kind : {1, 2, 3, 5, 6, 7})
        EXPECT_EQ(GetTransferRegistry(kind)->entries.size(), static_cast<size_t>(kManagedValueRowCount)) << kind;
    TypeTree tree;
    BuildTree(tree, ScriptClass("StyleFields"));
    // An engine class that is not serializable: the field is not stored.
    EXPECT_TRUE(tree.Root().FindChildByPath("style").IsNull());
    EXPECT_FALSE(tree.Root().FindChildByPath("tail").IsNull());
}
} // namespace
