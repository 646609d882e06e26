// Script assignment and the stored form of script components over the real
// runtime, with script assets made as the player makes them, managed
// serialization installed by its own registration, the persistent store and
// the project's serialized-file writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/Serialization/ManagedValueShapes.h"
#include "Runtime/Mono/Wrappers/ManagedWrappers.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/UnusedAssets/UnusedAssetCollection.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/PersistentStore/LoadProgress.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Tests/Runtime/Mono/MonoBehaviour/Process/ScriptProcessWorld.h"
#include "Tests/Support/SerializedFileWriter/SerializedFileWriter.h"
#include "Tests/Support/StoredForms.h"

namespace orvix::test
{
namespace
{
using Bytes = std::vector<uint8_t>;

constexpr const char* kMissing = "The referenced script on this Behaviour (Game Object '%s') is missing!";

std::string Missing(const char* name)
{
    char text[256];
    std::snprintf(text, sizeof text, kMissing, name);
    return text;
}

struct Stream
{
    Bytes bytes;
    Stream& Byte(uint8_t value) { return Raw(&value, 1); }
    Stream& Int(int32_t value) { return Raw(&value, 4); }
    Stream& Long(int64_t value) { return Raw(&value, 8); }
    Stream& Text(const char* text)
    {
        Int(static_cast<int32_t>(std::strlen(text)));
        Raw(text, std::strlen(text));
        while (bytes.size() % 4 != 0)
            Byte(0);
        return *this;
    }
    Stream& Raw(const void* data, size_t size)
    {
        const auto* start = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), start, start + size);
        return *this;
    }
};

class ScriptAssignmentTest : public ScriptProcessTest
{
protected:
    void RegisterMoreScriptClasses() override
    {
        RegisterGameObjectClass();
        RegisterMonoBehaviourClass();
        RegisterDelayedCallManagerClass();
        RegisterTextAssetClass();
        RegisterMonoScriptClass();
    }
    void SetUp() override
    {
        ScriptProcessTest::SetUp();
        GetMessageHandlerRegistry().Initialize(Object::GetClassType());
        GetTypeRegistry()->CallInitializeCallbacks();
        GetMessageHandlerRegistry().ResolveHandlers();
        SetPlayModeActive(true);
    }
    void TearDown() override
    {
        SetPlayModeActive(true);
        GetTypeRegistry()->CallCleanupCallbacks();
        ScriptProcessTest::TearDown();
    }

    static MonoClass* Class(const char* name) { return ScriptClass("Stored", name); }
    static MonoScript* Script(MonoClass* klass) { return CreateMonoScriptForClass(klass); }

    static MonoBehaviour& NewBehaviour()
    {
        return *static_cast<MonoBehaviour*>(ProduceObject(MonoBehaviour::GetClassType(), MonoBehaviour::GetClassType(),
                                                          0, kMemBaseObject, kObjectCreateNormal));
    }
    static GameObject& NewHolder(const char* name)
    {
        auto* holder = static_cast<GameObject*>(ProduceObject(GameObject::GetClassType(), GameObject::GetClassType(),
                                                              0, kMemBaseObject, kObjectCreateNormal));
        holder->SetName(name);
        return *holder;
    }
    static TextAsset& NewAsset(const char* name)
    {
        auto* asset = static_cast<TextAsset*>(ProduceObject(TextAsset::GetClassType(), TextAsset::GetClassType(), 0,
                                                            kMemBaseObject, kObjectCreateNormal));
        asset->SetName(name);
        return *asset;
    }

    static uint8_t* Field(ManagedObjectRef object, const char* name)
    {
        MonoClassField* field = GetManagedClassField(GetManagedObjectMonoClass(object), name);
        EXPECT_NE(field, nullptr) << name;
        return reinterpret_cast<uint8_t*>(object) + (field != nullptr ? GetManagedFieldOffset(field) : 0);
    }
    static int32_t Count(ManagedObjectRef object)
    {
        int32_t value = 0;
        std::memcpy(&value, Field(object, "count"), 4);
        return value;
    }
    static void SetCount(ManagedObjectRef object, int32_t value) { std::memcpy(Field(object, "count"), &value, 4); }
    static std::string Label(ManagedObjectRef object)
    {
        ManagedStringRef text = nullptr;
        std::memcpy(&text, Field(object, "label"), sizeof text);
        return text != nullptr ? ReadManagedString(text, kMemTempAlloc).c_str() : "(null)";
    }
    static void SetLabel(ManagedObjectRef object, const char* text)
    {
        StoreManagedReference(Field(object, "label"),
                              NewManagedStringInRuntime(text, static_cast<int32_t>(std::strlen(text))));
    }
    static ManagedObjectRef Asset(ManagedObjectRef object)
    {
        ManagedObjectRef value = nullptr;
        std::memcpy(&value, Field(object, "asset"), sizeof value);
        return value;
    }
    static void SetAsset(ManagedObjectRef object, Object* asset)
    {
        StoreManagedReference(Field(object, "asset"), GetOrCreateManagedWrapper(asset));
    }

    // A lone component running the holder script with its fields set.
    MonoBehaviour& FilledHolder(MonoScript& script)
    {
        MonoBehaviour& behaviour = NewBehaviour();
        behaviour.SetScript(script.GetInstanceID(), nullptr);
        EXPECT_NE(behaviour.GetInstance(), nullptr);
        behaviour.SetName("named");
        SetCount(behaviour.GetInstance(), 7);
        SetLabel(behaviour.GetInstance(), "kept");
        return behaviour;
    }

    static Bytes Read(MonoBehaviour& behaviour, const Bytes& stored, uint32_t flags, uint64_t* end = nullptr)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        for (uint8_t value : stored)
            bytes.push_back(value);
        MemoryCacheReader cache(bytes);
        BinaryReadTransfer reader(flags, kMemBaseObject);
        reader.GetCachedReader().InitRead(cache, 0, bytes.size());
        behaviour.VirtualTransfer(reader);
        const uint64_t position = reader.GetCachedReader().End();
        if (end != nullptr)
            *end = position;
        return stored;
    }

    static std::vector<LoggedRecord> Named(LogRecordCapture& log, const std::string& text)
    {
        std::vector<LoggedRecord> found;
        for (const LoggedRecord& record : log.Records())
            if (record.message == text)
                found.push_back(record);
        return found;
    }
};

TEST_F(ScriptAssignmentTest, TheTypeTreeHasTheNativeFieldsThenTheScriptFields)
{
    MonoBehaviour& behaviour = FilledHolder(*Script(Class("Holder")));
    TypeTree* tree = BuildObjectTypeTree(behaviour);
    const TypeTreeIterator root = tree->Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "MonoBehaviour");
    std::vector<std::string> names;
    for (TypeTreeIterator child = root.FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(names, std::vector<std::string>({"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8",
                                               "m_Script:PPtr<MonoScript>", "m_Name:string", "count:int",
                                               "label:string", "asset:PPtr<$TextAsset>"}));

    const TypeTreeIterator script = root.FindChildByPath("m_Script");
    ASSERT_FALSE(script.IsNull());
    EXPECT_EQ(script.GetNode().m_MetaFlag, 0u);
    EXPECT_EQ(script.GetNode().m_ByteSize, 12);
    struct Child
    {
        const char* name;
        const char* type;
        int32_t size;
    };
    TypeTreeIterator child = script.FirstChild();
    for (const Child& expected : {Child{"m_FileID", "int", 4}, Child{"m_PathID", "SInt64", 8}})
    {
        ASSERT_FALSE(child.IsNull()) << expected.name;
        EXPECT_STREQ(child.Name(), expected.name);
        EXPECT_STREQ(child.Type(), expected.type);
        EXPECT_EQ(child.GetNode().m_ByteSize, expected.size);
        EXPECT_EQ(child.GetNode().m_MetaFlag, 0x800001u) << expected.name;
        child = child.NextSibling();
    }

    const TypeTreeIterator name = root.FindChildByPath("m_Name");
    EXPECT_EQ(name.GetNode().m_MetaFlag & 1u, 1u);
    const TypeTreeIterator array = name.FirstChild();
    EXPECT_STREQ(array.Name(), "Array");
    EXPECT_EQ(array.GetNode().m_MetaFlag & 1u, 1u);
    ASSERT_FALSE(name.ArrayElement().IsNull());
    EXPECT_STREQ(name.ArrayElement().Type(), "char");
    DeleteFixtureTypeTree(tree);

    // Without an instance the layout ends with the name.
    MonoBehaviour& empty = NewBehaviour();
    TypeTree* native = BuildObjectTypeTree(empty);
    EXPECT_TRUE(native->Root().FindChildByPath("count").IsNull());
    EXPECT_FALSE(native->Root().FindChildByPath("m_Name").IsNull());
    DeleteFixtureTypeTree(native);
}

// A copy in memory stores the script's instance ID and 0; a new component
// read from those bytes builds its own instance with the stored values.
TEST_F(ScriptAssignmentTest, InMemoryTheReferenceIsTheInstanceIDAndANewComponentBuildsItsInstance)
{
    MonoScript* script = Script(Class("Holder"));
    MonoBehaviour& source = FilledHolder(*script);
    const Bytes stored = WriteStoredForm(source);
    // m_GameObject (12 bytes), m_Enabled padded to 4, then the reference.
    int32_t first = 0;
    int64_t second = -1;
    std::memcpy(&first, stored.data() + 16, 4);
    std::memcpy(&second, stored.data() + 20, 8);
    EXPECT_EQ(first, script->GetInstanceID());
    EXPECT_EQ(second, 0);

    MonoBehaviour& copy = NewBehaviour();
    uint64_t end = 0;
    Read(copy, stored, 0, &end);
    EXPECT_EQ(end, stored.size());
    EXPECT_EQ(copy.GetScriptInstanceID(), script->GetInstanceID());
    EXPECT_STREQ(copy.GetName(), "named");
    ASSERT_NE(copy.GetInstance(), nullptr);
    EXPECT_NE(copy.GetInstance(), source.GetInstance());
    EXPECT_EQ(Count(copy.GetInstance()), 7);
    EXPECT_EQ(Label(copy.GetInstance()), "kept");
    EXPECT_EQ(WriteStoredForm(copy), stored);
}

// The reader with conversion finds every field by name in the stored layout.
TEST_F(ScriptAssignmentTest, TheConvertingReaderTakesTheScriptNameAndFieldsByTheirStoredLayout)
{
    MonoScript* script = Script(Class("Holder"));
    MonoBehaviour& source = FilledHolder(*script);
    TypeTree tree;
    BuildStoredTree(source, "MonoBehaviour", tree);
    const Bytes stored = WriteStoredForm(source);

    MonoBehaviour& copy = NewBehaviour();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (uint8_t value : stored)
        bytes.push_back(value);
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(cache, 0, bytes.size());
    transfer.BeginField("Base", "MonoBehaviour", nullptr, true);
    copy.VirtualTransfer(transfer);
    transfer.EndField();
    transfer.GetCachedReader().End();

    EXPECT_EQ(copy.GetScriptInstanceID(), script->GetInstanceID());
    EXPECT_STREQ(copy.GetName(), "named");
    ASSERT_NE(copy.GetInstance(), nullptr);
    EXPECT_EQ(Count(copy.GetInstance()), 7);
    EXPECT_EQ(Label(copy.GetInstance()), "kept");
}

TEST_F(ScriptAssignmentTest, TheSameScriptAgainRebuildsNothingAndAnotherOneRebuilds)
{
    MonoScript* holder = Script(Class("Holder"));
    MonoBehaviour& behaviour = FilledHolder(*holder);
    ManagedObjectRef instance = behaviour.GetInstance();
    MonoScriptCache* cache = behaviour.GetScriptCache();

    LogRecordCapture log;
    behaviour.SetScript(holder->GetInstanceID(), nullptr);
    EXPECT_EQ(behaviour.GetInstance(), instance);
    EXPECT_EQ(Count(instance), 7);
    EXPECT_TRUE(log.Records().empty()) << "a script with a class is not missing";

    behaviour.SetScript(Script(ScriptClass("", "Unscoped"))->GetInstanceID(), nullptr);
    ASSERT_NE(behaviour.GetInstance(), nullptr);
    EXPECT_NE(behaviour.GetInstance(), instance);
    EXPECT_EQ(GetNativeObjectPointer(instance), nullptr) << "the old instance lets its object go";
    EXPECT_NE(behaviour.GetScriptCache(), cache);
    EXPECT_EQ(behaviour.GetScriptClassName(), EngineString("Unscoped"));
}

TEST_F(ScriptAssignmentTest, AComponentWithoutAClassReportsItsScriptMissingOnlyWhilePlaying)
{
    GameObject& hero = NewHolder("Hero");
    MonoBehaviour& attached = NewBehaviour();
    hero.AppendComponent(attached);
    MonoBehaviour& lone = NewBehaviour();
    MonoBehaviour& running = NewBehaviour();
    running.SetScriptFromClass(Class("Holder"), nullptr);

    struct Case
    {
        MonoBehaviour* behaviour;
        bool playing;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{&attached, true, {Missing("Hero")}}, Case{&lone, true, {Missing("<null>")}},
                          Case{&attached, false, {}}, Case{&running, true, {}}})
    {
        SetPlayModeActive(c.playing);
        LogRecordCapture log;
        c.behaviour->SetScript(c.behaviour->GetScriptInstanceID(), nullptr);
        EXPECT_EQ(log.Messages(), c.expected) << c.playing;
        for (const LoggedRecord& record : log.Records())
        {
            EXPECT_EQ(record.mode, kLogModeScriptWarning);
            EXPECT_EQ(record.instanceID, c.behaviour->GetInstanceID());
        }
    }
}

TEST_F(ScriptAssignmentTest, ReadingAReferenceToADeletedScriptKeepsTheNativeFieldsAndSkipsTheScriptFields)
{
    MonoScript* script = Script(Class("Holder"));
    MonoBehaviour& source = FilledHolder(*script);
    source.SetEnabled(false);
    const Bytes stored = WriteStoredForm(source);
    const Bytes native = Stream()
                             .Int(0)
                             .Long(0)
                             .Byte(0)
                             .Byte(0)
                             .Byte(0)
                             .Byte(0)
                             .Int(script->GetInstanceID())
                             .Long(0)
                             .Text("named")
                             .bytes;
    ASSERT_EQ(Bytes(stored.begin(), stored.begin() + static_cast<long>(native.size())), native);
    DestroySingleObject(script);

    MonoBehaviour& copy = NewBehaviour();
    LogRecordCapture log;
    uint64_t end = 0;
    Read(copy, stored, 0, &end);
    EXPECT_EQ(end, native.size()) << "the script fields are not read";
    EXPECT_FALSE(copy.GetEnabledByte());
    EXPECT_STREQ(copy.GetName(), "named");
    EXPECT_EQ(copy.GetInstance(), nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>({Missing("<null>")}));
}

TEST_F(ScriptAssignmentTest, AClassWhoseScriptCannotBeBuiltIsRefusedWithItsError)
{
    struct Case
    {
        const char* className;
        std::string error;
    };
    for (const Case& c : {Case{"Base", "Can not create instance of abstract class 'Base'."},
                          Case{"Plain", "Instance of Plain couldn't be created. The the script class needs to derive "
                                        "from ScriptableObject."}})
    {
        MonoScript* script = Script(Class(c.className));
        ASSERT_NE(script, nullptr);
        MonoBehaviour& behaviour = NewBehaviour();
        LogRecordCapture log;
        behaviour.SetScriptFromClass(Class(c.className), nullptr);
        const std::vector<LoggedRecord> errors = Named(log, c.error);
        ASSERT_EQ(errors.size(), 1u) << c.className;
        EXPECT_EQ(errors[0].mode, kLogModeError);
        EXPECT_EQ(errors[0].instanceID, 0) << "no context object";
        EXPECT_EQ(behaviour.GetInstance(), nullptr) << c.className;
        EXPECT_EQ(behaviour.GetScriptInstanceID(), 0) << "the script is not taken";
    }
}

TEST_F(ScriptAssignmentTest, AClassTakesItsListedScriptOrBuildsFromTheClassAlone)
{
    MonoBehaviour& unlisted = NewBehaviour();
    unlisted.SetScriptFromClass(Class("Holder"), nullptr);
    ASSERT_NE(unlisted.GetInstance(), nullptr);
    EXPECT_EQ(unlisted.GetScriptInstanceID(), 0);
    EXPECT_EQ(Count(unlisted.GetInstance()), 3) << "the constructor ran";

    MonoScript* script = Script(Class("Holder"));
    MonoBehaviour& listed = NewBehaviour();
    listed.SetScriptFromClass(Class("Holder"), nullptr);
    EXPECT_EQ(listed.GetScriptInstanceID(), script->GetInstanceID());
    EXPECT_NE(listed.GetInstance(), nullptr);

    // An abstract class without a script: the class's own report while playing.
    MonoBehaviour& abstract = NewBehaviour();
    LogRecordCapture log;
    abstract.SetScriptFromClass(ScriptClass("Stored", "Base"), nullptr);
    EXPECT_EQ(abstract.GetInstance(), nullptr);
    EXPECT_TRUE(log.Has("The class named 'Stored.Base' is abstract. The script class can't be abstract!"));

    LogRecordCapture none;
    NewBehaviour().SetScriptFromClass(nullptr, nullptr);
    EXPECT_EQ(none.Messages(), std::vector<std::string>({Missing("<null>")}));
}

TEST_F(ScriptAssignmentTest, AThrowingConstructorIsLoggedWithTheComponentAndLeavesTheInstance)
{
    MonoBehaviour& behaviour = NewBehaviour();
    LogRecordCapture log;
    behaviour.SetScriptFromClass(Class("Refusing"), nullptr);
    bool logged = false;
    for (const LoggedRecord& record : log.Records())
    {
        if (record.message.find("refused") != std::string::npos)
        {
            logged = true;
            EXPECT_EQ(record.instanceID, behaviour.GetInstanceID());
        }
    }
    EXPECT_TRUE(logged);
    EXPECT_NE(behaviour.GetInstance(), nullptr);
}

TEST_F(ScriptAssignmentTest, AScriptOfTheWrongKindOrAnObjectThatIsNoScriptIsRefused)
{
    MonoScript* behaviourScript = Script(Class("Holder"));
    MonoScript* scriptable = Script(Class("Settings"));
    TextAsset& text = NewAsset("text");
    GameObject& holder = NewHolder("Owner");

    MonoBehaviour& attached = NewBehaviour();
    holder.AppendComponent(attached);
    MonoBehaviour& freeSlot = NewBehaviour();
    MonoBehaviour& runsScriptable = NewBehaviour();
    runsScriptable.SetScript(scriptable->GetInstanceID(), nullptr);
    ASSERT_EQ(runsScriptable.GetScriptInstanceID(), scriptable->GetInstanceID());
    MonoBehaviour& runsBehaviour = NewBehaviour();
    runsBehaviour.SetScript(behaviourScript->GetInstanceID(), nullptr);

    struct Case
    {
        MonoBehaviour* behaviour;
        InstanceID script;
        bool accepted;
    };
    const InstanceID unknown = 1 << 29;
    for (const Case& c : {Case{&attached, scriptable->GetInstanceID(), false},
                          Case{&attached, behaviourScript->GetInstanceID(), true},
                          Case{&attached, text.GetInstanceID(), false}, Case{&attached, 0, true},
                          Case{&attached, unknown, true}, Case{&freeSlot, scriptable->GetInstanceID(), true},
                          Case{&freeSlot, behaviourScript->GetInstanceID(), true},
                          Case{&runsScriptable, behaviourScript->GetInstanceID(), false},
                          Case{&runsScriptable, scriptable->GetInstanceID(), true},
                          Case{&runsBehaviour, scriptable->GetInstanceID(), false}})
        EXPECT_EQ(c.behaviour->CanAssignScript(c.script), c.accepted) << c.script;

    LogRecordCapture log;
    attached.SetScript(scriptable->GetInstanceID(), nullptr);
    EXPECT_EQ(attached.GetScriptInstanceID(), 0);
    EXPECT_EQ(attached.GetInstance(), nullptr);
    attached.SetScript(0, nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>({Missing("Owner")}));
    // The refused script still serves a component that may take it.
    MonoBehaviour& later = NewBehaviour();
    later.SetScript(scriptable->GetInstanceID(), nullptr);
    EXPECT_NE(later.GetInstance(), nullptr);
}

TEST_F(ScriptAssignmentTest, TheClassNamesComeFromTheScriptOrTheClass)
{
    MonoBehaviour& unscoped = NewBehaviour();
    unscoped.SetScript(Script(ScriptClass("", "Unscoped"))->GetInstanceID(), nullptr);
    MonoBehaviour& scoped = NewBehaviour();
    scoped.SetScript(Script(Class("Holder"))->GetInstanceID(), nullptr);
    MonoBehaviour& classOnly = NewBehaviour();
    classOnly.SetScriptFromClass(Class("Settings"), nullptr);
    MonoBehaviour& none = NewBehaviour();

    struct Case
    {
        MonoBehaviour* behaviour;
        const char* name;
        const char* full;
    };
    for (const Case& c : {Case{&unscoped, "Unscoped", "Unscoped"}, Case{&scoped, "Holder", "Stored.Holder"},
                          Case{&classOnly, "Settings", "Stored.Settings"}, Case{&none, "", ""}})
    {
        EXPECT_EQ(c.behaviour->GetScriptClassName(), EngineString(c.name));
        EXPECT_EQ(c.behaviour->GetScriptFullClassName(), EngineString(c.full));
    }
    EXPECT_EQ(std::string(scoped.GetDebugDescription().c_str()),
              "id:" + std::to_string(scoped.GetInstanceID()) + ", script:Holder");
}

// The script's own order replaces the class record's; the class alone keeps
// the order its attribute gives.
TEST_F(ScriptAssignmentTest, AScriptsExecutionOrderReachesTheComponent)
{
    MonoBehaviour& attributed = NewBehaviour();
    attributed.SetScriptFromClass(ScriptClass("Kinds", "Ordered"), nullptr);
    EXPECT_EQ(attributed.GetExecutionOrder(), 42);

    MonoScript* script = Script(Class("Holder"));
    script->SetExecutionOrder(-5);
    MonoBehaviour& ordered = NewBehaviour();
    ordered.SetScript(script->GetInstanceID(), nullptr);
    EXPECT_EQ(ordered.GetExecutionOrder(), -5);
}

TEST_F(ScriptAssignmentTest, AReleasedInstanceLeavesTheScriptToRebuildFrom)
{
    MonoScript* script = Script(Class("Holder"));
    MonoBehaviour& behaviour = FilledHolder(*script);
    ManagedObjectRef instance = behaviour.GetInstance();
    behaviour.ReleaseMonoInstance();
    EXPECT_EQ(behaviour.GetInstance(), nullptr);
    EXPECT_EQ(behaviour.GetScriptCache(), nullptr);
    EXPECT_EQ(GetNativeObjectPointer(instance), nullptr);
    EXPECT_EQ(behaviour.GetScriptInstanceID(), script->GetInstanceID());
    behaviour.RebuildMonoInstanceFromScript();
    ASSERT_NE(behaviour.GetInstance(), nullptr);
    EXPECT_EQ(Count(behaviour.GetInstance()), 3);
}

TEST_F(ScriptAssignmentTest, AClonedComponentHasItsOwnInstanceWithTheSourcesValues)
{
    MonoScript* script = Script(Class("Holder"));
    MonoBehaviour& source = FilledHolder(*script);
    TextAsset& asset = NewAsset("held");
    SetAsset(source.GetInstance(), &asset);
    Object* made = CloneObject(source);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsDerivedFrom(MonoBehaviour::GetClassType()));
    auto& clone = static_cast<MonoBehaviour&>(*made);
    EXPECT_EQ(clone.GetScriptInstanceID(), script->GetInstanceID());
    ASSERT_NE(clone.GetInstance(), nullptr);
    EXPECT_NE(clone.GetInstance(), source.GetInstance());
    EXPECT_EQ(Count(clone.GetInstance()), 7);
    EXPECT_EQ(Label(clone.GetInstance()), "kept");
    EXPECT_EQ(GetInstanceIDFromManagedWrapper(Asset(clone.GetInstance())), asset.GetInstanceID());
    SetCount(clone.GetInstance(), 9);
    EXPECT_EQ(Count(source.GetInstance()), 7) << "the instances are separate";
}

TEST_F(ScriptAssignmentTest, UnloadingUnusedAssetsKeepsTheScriptAndAnAssetHeldOnlyByAField)
{
    MonoScript* script = Script(Class("Holder"));
    const InstanceID scriptID = script->GetInstanceID();
    // Only the component refers to the script.
    m_Manager->m_Scripts.clear();
    GameObject& owner = NewHolder("Owner");
    MonoBehaviour& behaviour = FilledHolder(*script);
    owner.AppendComponent(behaviour);
    const InstanceID held = NewAsset("held").GetInstanceID();
    SetAsset(behaviour.GetInstance(), FindInObjectRegistry(held));
    const InstanceID loose = NewAsset("loose").GetInstanceID();

    UnloadUnusedAssets(false);
    EXPECT_NE(FindInObjectRegistry(scriptID), nullptr);
    EXPECT_NE(FindInObjectRegistry(held), nullptr);
    EXPECT_EQ(FindInObjectRegistry(loose), nullptr) << "an asset nothing refers to goes";
}

// A file of the project's writer with the holder script asset and one
// component running it (count 11, label "from file"), each at its local
// identifier, in the order given; the component's type entry names its
// script only when asked to.
struct StoredHolderFile
{
    int64_t scriptLocal = 1;
    int64_t behaviourLocal = 2;
    bool behaviourFirst = false;
    bool typeNamesScript = true;
    std::string path;
    Bytes behaviourData;
};

void WriteStoredHolderFile(StoredHolderFile& stored, MonoManager& manager, MonoScript& made)
{
    const Bytes scriptData = WriteStoredForm(made);
    stored.behaviourData = Stream()
                               .Int(0)
                               .Long(0)
                               .Byte(1)
                               .Byte(0)
                               .Byte(0)
                               .Byte(0)
                               .Int(0)
                               .Long(stored.scriptLocal)
                               .Text("stored")
                               .Int(11)
                               .Text("from file")
                               .Int(0)
                               .Long(0)
                               .bytes;
    // The script is only in the file now, as in a player that has not read it.
    DestroySingleObject(&made);
    manager.m_Scripts.clear();

    FixtureFile file;
    file.typeTreesEnabled = false;
    FixtureTypeEntry scriptType;
    scriptType.classID = 115;
    FixtureTypeEntry behaviourType;
    behaviourType.classID = 114;
    if (stored.typeNamesScript)
    {
        behaviourType.scriptTypeIndex = 0;
        file.scriptTypes = {FixtureScriptType{0, stored.scriptLocal}};
    }
    file.types = {scriptType, behaviourType};
    FixtureObjectEntry scriptObject;
    scriptObject.localIdentifier = stored.scriptLocal;
    scriptObject.typeKey = 0;
    scriptObject.data = scriptData;
    FixtureObjectEntry behaviourObject;
    behaviourObject.localIdentifier = stored.behaviourLocal;
    behaviourObject.typeKey = 1;
    behaviourObject.data = stored.behaviourData;
    file.objects = stored.behaviourFirst ? std::vector<FixtureObjectEntry>{behaviourObject, scriptObject}
                                         : std::vector<FixtureObjectEntry>{scriptObject, behaviourObject};
    stored.path = kBehaviourData + "/stored-behaviour." + std::to_string(getpid());
    EXPECT_TRUE(WriteFixtureToDisk(stored.path, WriteSerializedFixture(file)));
}

// As the player loads: a file written by the project's writer holds the
// script asset and the component, the store produces the component with its
// script and reads it; written back into the same file it is the same data.
TEST_F(ScriptAssignmentTest, AComponentReadFromAFileKeepsItsReferenceNameAndFields)
{
    StoredHolderFile stored;
    WriteStoredHolderFile(stored, *m_Manager, *Script(Class("Holder")));
    const std::string& path = stored.path;
    const Bytes& behaviourData = stored.behaviourData;

    CreatePersistentStore();
    PersistentStore& store = *GetPersistentStore();
    const InstanceID scriptID = store.GetInstanceIDOfPathID(EngineString(path.c_str()), 1);
    const InstanceID behaviourID = store.GetInstanceIDOfPathID(EngineString(path.c_str()), 2);
    // The script is loaded first, as the player's preloaded data is.
    ASSERT_NE(InstanceIDToObject(scriptID, false), nullptr);
    LogRecordCapture log;
    Object* loaded = InstanceIDToObject(behaviourID, false);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->IsDerivedFrom(MonoBehaviour::GetClassType()));
    auto& behaviour = static_cast<MonoBehaviour&>(*loaded);
    EXPECT_EQ(behaviour.GetScriptInstanceID(), scriptID);
    EXPECT_STREQ(behaviour.GetName(), "stored");
    ASSERT_NE(behaviour.GetInstance(), nullptr) << testing::PrintToString(log.Messages());
    EXPECT_EQ(Count(behaviour.GetInstance()), 11);
    EXPECT_EQ(Label(behaviour.GetInstance()), "from file");
    EXPECT_TRUE(log.Records().empty()) << testing::PrintToString(log.Messages());

    const int32_t index = store.PathToFileIndex(EngineString(path.c_str()), false);
    store.SetActiveFile(index, 1);
    const Bytes written = WriteStoredForm(behaviour, kReadWriteFromSerializedFile);
    store.ClearActiveFile(1);
    EXPECT_EQ(written, behaviourData);

    DestroySingleObject(loaded);
    if (Object* script = FindInObjectRegistry(scriptID))
        DestroySingleObject(script);
    DestroyPersistentStore();
    std::filesystem::remove(path);
}

// A component stored before its script, or loaded without it: the store
// reads the script first, so that the component runs its class and reads the
// fields that class stores, and publishes the script with it.
TEST_F(ScriptAssignmentTest, AComponentReadBeforeItsScriptTakesTheScriptAndItsFields)
{
    struct Case
    {
        const char* what;
        bool typeNamesScript;
        bool wholeFile;
    };
    for (const Case& c : {Case{"the component alone, its type naming the script", true, false},
                          Case{"the component alone, only its data naming the script", false, false},
                          Case{"the whole file as a scene loads it", true, true},
                          Case{"the whole file, only the data naming the script", false, true}})
    {
        StoredHolderFile stored;
        stored.scriptLocal = 3;
        stored.behaviourLocal = 2;
        stored.behaviourFirst = true;
        stored.typeNamesScript = c.typeNamesScript;
        WriteStoredHolderFile(stored, *m_Manager, *Script(Class("Holder")));
        CreatePersistentStore();
        PersistentStore& store = *GetPersistentStore();
        const EngineString path(stored.path.c_str());
        LogRecordCapture log;
        if (c.wholeFile)
        {
            LoadProgress progress;
            store.LoadFileObjects(path, nullptr, nullptr, -1, true, progress);
            store.IntegrateAllPendingObjects();
        }
        const InstanceID scriptID = store.GetInstanceIDOfPathID(path, stored.scriptLocal);
        Object* loaded = InstanceIDToObject(store.GetInstanceIDOfPathID(path, stored.behaviourLocal), false);
        ASSERT_NE(loaded, nullptr) << c.what;
        ASSERT_TRUE(loaded->IsDerivedFrom(MonoBehaviour::GetClassType())) << c.what;
        auto& behaviour = static_cast<MonoBehaviour&>(*loaded);
        EXPECT_EQ(behaviour.GetScriptInstanceID(), scriptID) << c.what;
        EXPECT_NE(FindInObjectRegistry(scriptID), nullptr) << c.what << ": the script is published too";
        ASSERT_NE(behaviour.GetInstance(), nullptr) << c.what << testing::PrintToString(log.Messages());
        EXPECT_EQ(behaviour.GetScriptFullClassName(), EngineString("Stored.Holder")) << c.what;
        EXPECT_EQ(Count(behaviour.GetInstance()), 11) << c.what;
        EXPECT_EQ(Label(behaviour.GetInstance()), "from file") << c.what;
        EXPECT_TRUE(log.Records().empty()) << c.what << testing::PrintToString(log.Messages());

        DestroySingleObject(loaded);
        if (Object* script = FindInObjectRegistry(scriptID))
            DestroySingleObject(script);
        DestroyPersistentStore();
        std::filesystem::remove(stored.path);
    }
}

// A class whose objects the runtime cannot allocate (a field's type is in an
// assembly the game lacks): the component stays without an instance, and
// says so while the world plays.
TEST_F(ScriptAssignmentTest, AClassTheRuntimeCannotMakeAnObjectOfIsReportedWhilePlaying)
{
    MonoScript* script = Script(Class("Unbuildable"));
    ASSERT_NE(script, nullptr);
    const std::string text = "The script behaviour 'Stored.Unbuildable' could not be instantiated!";
    for (bool playing : {true, false})
    {
        SetPlayModeActive(playing);
        MonoBehaviour& behaviour = NewBehaviour();
        LogRecordCapture log;
        behaviour.SetScript(script->GetInstanceID(), nullptr);
        EXPECT_EQ(behaviour.GetInstance(), nullptr) << playing;
        EXPECT_EQ(behaviour.GetScriptInstanceID(), script->GetInstanceID()) << playing;
        const std::vector<LoggedRecord> reports = Named(log, text);
        ASSERT_EQ(reports.size(), playing ? 1u : 0u) << testing::PrintToString(log.Messages());
        if (playing)
        {
            EXPECT_EQ(reports[0].mode, kLogModeScriptWarning);
            EXPECT_EQ(reports[0].instanceID, behaviour.GetInstanceID());
        }
    }
}

// Bytes no writer made: the reference names an object of another class or a
// script of the wrong kind, or the name's length is beyond the data.
TEST_F(ScriptAssignmentTest, BadStoredBytesTakeTheRefusedScriptPath)
{
    MonoScript* scriptable = Script(Class("Settings"));
    TextAsset& text = NewAsset("text");
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* name;
    };
    // A reference outside a file is the instance ID in the second half.
    const auto head = [](InstanceID script, InstanceID gameObject = 0) {
        return Stream().Int(0).Long(gameObject).Byte(1).Byte(0).Byte(0).Byte(0).Int(script).Long(0);
    };
    for (const Case& c : {Case{"no script", head(text.GetInstanceID()).Text("n").Int(5).bytes, "n"},
                          Case{"huge name", head(0).Int(0x7FFFFFF0).Raw("abcd", 4).bytes, ""}})
    {
        MonoBehaviour& behaviour = NewBehaviour();
        LogRecordCapture log;
        Read(behaviour, c.bytes, 0);
        EXPECT_EQ(behaviour.GetScriptInstanceID(), 0) << c.what;
        EXPECT_EQ(behaviour.GetInstance(), nullptr) << c.what;
        EXPECT_STREQ(behaviour.GetName(), c.name) << c.what;
        EXPECT_TRUE(log.Has(Missing("<null>"))) << c.what;
    }
    // The stored data puts the component on a game object.
    GameObject& owner = NewHolder("Owner");
    MonoBehaviour& behaviour = NewBehaviour();
    LogRecordCapture log;
    Read(behaviour, head(scriptable->GetInstanceID(), owner.GetInstanceID()).Text("kind").Int(4).bytes, 0);
    EXPECT_EQ(behaviour.GetGameObjectPtr(), &owner);
    EXPECT_EQ(behaviour.GetScriptInstanceID(), 0);
    EXPECT_EQ(behaviour.GetInstance(), nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>({Missing("Owner")}));
}
} // namespace
} // namespace orvix::test
