// Fields that refer to engine objects, single and in arrays and lists, over
// the real runtime, the wrappers of engine objects and the persistent store.
#include <filesystem>
#include <map>
#include <unistd.h>

#include "Runtime/Mono/Wrappers/ManagedWrappers.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Tests/Runtime/Mono/Serialization/Process/SerializationProcessWorld.h"
#include "Tests/Support/SerializedFileWriter/SerializedFileWriter.h"
#include "Tests/Support/StoredForms.h"

namespace
{
using orvix::test::SerializationProcessTest;
using Bytes = std::vector<uint8_t>;

struct Stream
{
    Bytes bytes;
    Stream& Int(int32_t value) { return Raw(&value, 4); }
    Stream& Long(int64_t value) { return Raw(&value, 8); }
    // A reference as memory mode stores it.
    Stream& Ref(int32_t instanceID) { return Int(instanceID).Long(0); }
    Stream& Raw(const void* data, size_t size)
    {
        const auto* start = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), start, start + size);
        return *this;
    }
};

class RecordingRemapper : public ReferenceRemapper
{
public:
    int32_t Remap(int32_t instanceID, TransferMetaFlags metaFlags) override
    {
        seen.push_back(instanceID);
        flags.push_back(metaFlags);
        const auto found = map.find(instanceID);
        return found != map.end() ? found->second : instanceID;
    }
    std::map<int32_t, int32_t> map;
    std::vector<int32_t> seen;
    std::vector<TransferMetaFlags> flags;
};

class ManagedReferenceProcessTest : public SerializationProcessTest
{
protected:
    static TextAsset* MakeAsset(const char* name)
    {
        auto* asset = static_cast<TextAsset*>(ProduceObject(TextAsset::GetClassType(), TextAsset::GetClassType(), 0,
                                                            kMemBaseObject, kObjectCreateNormal));
        EXPECT_NE(asset, nullptr);
        asset->SetName(name);
        return asset;
    }
    static ManagedObjectRef Wrapper(Object* object) { return GetOrCreateManagedWrapper(object); }
    static ManagedObjectRef Slot(ScriptingArray* array, int32_t index)
    {
        ManagedObjectRef element;
        std::memcpy(&element, ManagedArrayElementAddress(array, index, sizeof(void*)), sizeof element);
        return element;
    }
    static ScriptingArray* AssetArray(std::initializer_list<ManagedObjectRef> elements)
    {
        ScriptingArray* array = NewManagedArray(
            reinterpret_cast<ScriptingClass*>(FindClassInLoadedImages("OrvixEngine", "TextAsset")), sizeof(void*),
                                                static_cast<int32_t>(elements.size()));
        int32_t i = 0;
        for (ManagedObjectRef element : elements)
            StoreManagedReference(ManagedArrayElementAddress(array, i++, sizeof(void*)), element);
        return array;
    }
    static ManagedObjectRef Holder(ManagedObjectRef script) { return Get<ManagedObjectRef>(script, "holder"); }
    static void Remap(ManagedObjectRef object, RecordingRemapper& remapper, bool writeBack)
    {
        PPtrRemapTransfer remap(0, writeBack);
        remap.SetRemapper(&remapper);
        TransferManagedFields(remap, object, GetManagedObjectMonoClass(object), nullptr);
    }
    static Bytes WriteWithFlags(ManagedObjectRef object, uint32_t flags)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter memory(bytes);
        BinaryWriteTransfer writer(flags);
        writer.GetCachedWriter().InitWrite(memory);
        TransferManagedFields(writer, object, GetManagedObjectMonoClass(object), nullptr);
        writer.GetCachedWriter().CompleteWriting();
        return Bytes(bytes.begin(), bytes.end());
    }
    static void SafeRead(ManagedObjectRef object, const TypeTree& tree, const Bytes& stored)
    {
        orvix::test::SafeReadManagedFields(object, tree, stored);
    }
};

TEST_F(ManagedReferenceProcessTest, AReferenceIsAPPtrNodeOfTheDeclaredClassWithFileAndPathIDs)
{
    TypeTree tree;
    BuildTree(tree, ScriptClass("ReferenceFields"));
    struct Case
    {
        const char* path;
        const char* type;
    };
    for (const Case& c : {Case{"asset", "PPtr<$TextAsset>"}, Case{"texture", "PPtr<$Texture>"},
                          Case{"holder", "Holder"}, Case{"holder.asset", "PPtr<$TextAsset>"}})
    {
        const TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.Type(), c.type) << c.path;
        if (std::strcmp(c.type, "Holder") == 0)
            continue;
        const TypeTreeIterator file = node.FirstChild();
        ASSERT_FALSE(file.IsNull()) << c.path;
        const TypeTreeIterator path = file.NextSibling();
        ASSERT_FALSE(path.IsNull()) << c.path;
        EXPECT_STREQ(file.Name(), "m_FileID");
        EXPECT_STREQ(file.Type(), "int");
        EXPECT_EQ(file.GetNode().m_ByteSize, 4);
        EXPECT_EQ(file.GetNode().m_MetaFlag, 0x800001u);
        EXPECT_STREQ(path.Name(), "m_PathID");
        EXPECT_STREQ(path.Type(), "SInt64");
        EXPECT_EQ(path.GetNode().m_ByteSize, 8);
        EXPECT_EQ(path.GetNode().m_MetaFlag, 0x800001u);
        EXPECT_TRUE(path.NextSibling().IsNull());
    }
}

TEST_F(ManagedReferenceProcessTest, MemoryModeStoresTheInstanceIDAndReadsTheSameWrapperBack)
{
    TextAsset* first = MakeAsset("first");
    TextAsset* second = MakeAsset("second");
    ManagedObjectRef script = NewScript("ReferenceFields");
    SetReference(script, "asset", Wrapper(first));
    SetReference(script, "holder", NewManagedObjectWithConstructor(ScriptClass("Holder")));
    SetReference(Holder(script), "asset", Wrapper(second));
    Set<int32_t>(Holder(script), "count", 3);
    Set<int32_t>(script, "after", 4);
    const Bytes written = Write(script);
    EXPECT_EQ(written, Stream().Ref(first->GetInstanceID()).Ref(0).Ref(second->GetInstanceID()).Int(3).Int(4).bytes);

    ManagedObjectRef copy = NewScript("ReferenceFields");
    ASSERT_TRUE(Read(copy, written));
    EXPECT_EQ(Get<ManagedObjectRef>(copy, "asset"), Wrapper(first));
    EXPECT_EQ(Get<ManagedObjectRef>(copy, "texture"), nullptr);
    ASSERT_NE(Holder(copy), nullptr);
    EXPECT_EQ(Get<ManagedObjectRef>(Holder(copy), "asset"), Wrapper(second));
    EXPECT_EQ(Get<int32_t>(copy, "after"), 4);

    // The swapping reader reverses both halves of a reference.
    Bytes swapped = Stream().Int(static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(second->GetInstanceID()))))
                        .Long(0x1122334455667788)
                        .bytes;
    Bytes rest = Stream().Ref(0).Ref(0).Int(0).Int(0).bytes;
    swapped.insert(swapped.end(), rest.begin(), rest.end());
    ManagedObjectRef swappedCopy = NewScript("ReferenceFields");
    ASSERT_TRUE(Read<SwappedBinaryReadTransfer>(swappedCopy, swapped));
    EXPECT_EQ(Get<ManagedObjectRef>(swappedCopy, "asset"), Wrapper(second));
}

TEST_F(ManagedReferenceProcessTest, ADestroyedObjectIsWrittenAsZeroAndReadsAsNull)
{
    TextAsset* asset = MakeAsset("gone");
    const int32_t id = asset->GetInstanceID();
    ManagedObjectRef script = NewScript("ReferenceFields");
    SetReference(script, "asset", Wrapper(asset));
    DestroySingleObject(asset);
    const Bytes written = Write(script);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 12), Stream().Ref(0).bytes);

    ManagedObjectRef copy = NewScript("ReferenceFields");
    SetReference(copy, "asset", Wrapper(MakeAsset("before")));
    ASSERT_TRUE(Read(copy, Stream().Ref(id).Ref(0).Ref(0).Int(0).Int(0).bytes));
    EXPECT_EQ(Get<ManagedObjectRef>(copy, "asset"), nullptr);
}

TEST_F(ManagedReferenceProcessTest, AnObjectOfAnotherClassThanTheFieldsIsStoredAsNull)
{
    TextAsset* asset = MakeAsset("text");
    ManagedObjectRef script = NewScript("ReferenceFields");
    ASSERT_TRUE(Read(script, Stream().Ref(asset->GetInstanceID()).Ref(asset->GetInstanceID()).Ref(0).Int(0).Int(0).bytes));
    EXPECT_EQ(Get<ManagedObjectRef>(script, "asset"), Wrapper(asset));
    EXPECT_EQ(Get<ManagedObjectRef>(script, "texture"), nullptr) << "a text asset is no texture";
}

TEST_F(ManagedReferenceProcessTest, ARemapPassesEveryReferenceAndStoresTheResultOnlyWhenWritingBack)
{
    TextAsset* first = MakeAsset("first");
    TextAsset* second = MakeAsset("second");
    TextAsset* third = MakeAsset("third");
    ManagedObjectRef script = NewScript("ReferenceFields");
    SetReference(script, "asset", Wrapper(first));
    SetReference(script, "holder", NewManagedObjectWithConstructor(ScriptClass("Holder")));
    SetReference(Holder(script), "asset", Wrapper(third));
    RecordingRemapper remapper;
    remapper.map[first->GetInstanceID()] = second->GetInstanceID();

    Remap(script, remapper, false);
    EXPECT_EQ(remapper.seen, (std::vector<int32_t>{first->GetInstanceID(), 0, third->GetInstanceID()}));
    EXPECT_EQ(Get<ManagedObjectRef>(script, "asset"), Wrapper(first)) << "re-resolved to the object it held";
    EXPECT_EQ(Get<ManagedObjectRef>(Holder(script), "asset"), Wrapper(third));

    Remap(script, remapper, true);
    EXPECT_EQ(Get<ManagedObjectRef>(script, "asset"), Wrapper(second));
    EXPECT_EQ(Get<ManagedObjectRef>(Holder(script), "asset"), Wrapper(third));

    // Without write-back a destroyed object's reference becomes null.
    DestroySingleObject(third);
    Remap(script, remapper, false);
    EXPECT_EQ(Get<ManagedObjectRef>(Holder(script), "asset"), nullptr);
}

TEST_F(ManagedReferenceProcessTest, ASafeReadRestoresAStoredReferenceAndLeavesAnAbsentOne)
{
    TextAsset* asset = MakeAsset("safe");
    ManagedObjectRef source = NewScript("ReferenceFields");
    SetReference(source, "asset", Wrapper(asset));
    TypeTree tree;
    BuildTree(tree, ScriptClass("ReferenceFields"));
    const Bytes bytes = Write(source);
    ManagedObjectRef copy = NewScript("ReferenceFields");
    SafeRead(copy, tree, bytes);
    EXPECT_EQ(Get<ManagedObjectRef>(copy, "asset"), Wrapper(asset));

    TypeTree onlyAfter;
    {
        TypeTreeBuildTransfer builder(onlyAfter, 0, nullptr, 0);
        builder.BeginField("Base", "MonoBehaviour", nullptr, 0);
        int32_t after = 0;
        builder.Transfer(after, "after");
        builder.EndField();
    }
    TextAsset* other = MakeAsset("other");
    SetReference(copy, "texture", nullptr);
    SetReference(copy, "asset", Wrapper(other));
    SafeRead(copy, onlyAfter, Stream().Int(8).bytes);
    EXPECT_EQ(Get<ManagedObjectRef>(copy, "asset"), Wrapper(other));
    EXPECT_EQ(Get<int32_t>(copy, "after"), 8);
}

// Arrays and lists of references: the count, then 12 bytes per element.
TEST_F(ManagedReferenceProcessTest, AReferenceArrayOfEqualCountIsKeptEverySlotAssignedAnew)
{
    TextAsset* first = MakeAsset("first");
    TextAsset* second = MakeAsset("second");
    ManagedObjectRef script = NewScript("NestedCollections");
    ScriptingArray* assets = AssetArray({Wrapper(first), nullptr});
    SetReference(script, "assets", assets);
    const Bytes written = Write(script);
    EXPECT_EQ(written, Stream().Int(0).Int(0).Int(0).Int(2).Ref(first->GetInstanceID()).Ref(0).Int(0).Int(0).bytes);

    ASSERT_TRUE(Read(script, Stream().Int(0).Int(0).Int(0).Int(2).Ref(second->GetInstanceID()).Ref(first->GetInstanceID())
                                 .Int(1).Ref(second->GetInstanceID()).Int(0)
                                 .bytes));
    EXPECT_EQ(Get<ScriptingArray*>(script, "assets"), assets);
    EXPECT_EQ(Slot(assets, 0), Wrapper(second));
    EXPECT_EQ(Slot(assets, 1), Wrapper(first));
    ManagedObjectRef list = Get<ManagedObjectRef>(script, "assetList");
    ASSERT_NE(list, nullptr);
    ScriptingArray* items;
    std::memcpy(&items, reinterpret_cast<uint8_t*>(list) + GetManagedListLayout().itemsOffset, sizeof items);
    EXPECT_EQ(Slot(items, 0), Wrapper(second));

    ASSERT_TRUE(Read(script, Stream().Int(0).Int(0).Int(0).Int(1).Ref(0).Int(0).Int(0).bytes));
    ScriptingArray* replaced = Get<ScriptingArray*>(script, "assets");
    ASSERT_NE(replaced, assets);
    EXPECT_EQ(GetManagedArrayLength(replaced), 1);
    EXPECT_EQ(Slot(replaced, 0), nullptr);
}

// Whether a resolved object may be stored depends on its own class alone:
// more classes than a read keeps answers for, kept and refused ones
// interleaved, each come back after the others, and the slots are read
// again unchanged and then in another order.
TEST_F(ManagedReferenceProcessTest, EachReferenceIsKeptOrRefusedByTheClassOfItsOwnObject)
{
    struct Bound
    {
        const char* nameSpace;
        const char* name;
        bool kept;
    };
    const Bound bounds[] = {
        {"Serial", "NestedFields", true},       {"OrvixEngine", "TextAsset", false},
        {"Serial", "ReferenceFields", true},    {"Serial", "NestedCollections", true},
        {"OrvixEngine", "Component", false},    {"Serial", "BufferFields", true},
        {"Serial", "BigCollections", true},     {"OrvixEngine", "ScriptableObject", false},
        {"Serial", "BigArrays", true},          {"Serial", "BenchmarkFields", true},
        {"Serial", "Values", true},             {"OrvixEngine", "Texture", false},
        {"Serial", "Deep", true},
    };
    std::vector<int32_t> ids;
    std::vector<ManagedObjectRef> expected;
    for (const Bound& bound : bounds)
    {
        // The engine object's wrapper is of the bound class.
        TextAsset* native = MakeAsset(bound.name);
        MonoClass* klass = FindClassInLoadedImages(bound.nameSpace, bound.name);
        ASSERT_NE(klass, nullptr) << bound.name;
        ManagedObjectRef wrapper = BindManagedWrapperToObject(NewManagedObject(klass), native);
        ASSERT_EQ(Wrapper(native), wrapper) << bound.name;
        ids.push_back(native->GetInstanceID());
        expected.push_back(bound.kept ? wrapper : nullptr);
    }
    // No object and an ID that names none.
    ids.push_back(0);
    expected.push_back(nullptr);
    ids.push_back(ids.front() + 1000000);
    expected.push_back(nullptr);

    auto readInOrder = [&](ManagedObjectRef script, const std::vector<size_t>& order) {
        Stream stored;
        stored.Ref(ids[order.front()]).Int(static_cast<int32_t>(order.size()));
        for (size_t at : order)
            stored.Ref(ids[at]);
        ASSERT_TRUE(Read(script, stored.bytes));
        EXPECT_EQ(Get<ManagedObjectRef>(script, "single"), expected[order.front()]) << order.front();
        ScriptingArray* behaviours = Get<ScriptingArray*>(script, "behaviours");
        ASSERT_NE(behaviours, nullptr);
        ASSERT_EQ(GetManagedArrayLength(behaviours), static_cast<int32_t>(order.size()));
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(Slot(behaviours, static_cast<int32_t>(i)), expected[order[i]]) << "element " << i;
    };
    std::vector<size_t> forth;
    for (size_t i = 0; i < ids.size(); ++i)
        forth.push_back(i);
    std::vector<size_t> twice = forth;
    twice.insert(twice.end(), forth.rbegin(), forth.rend());
    std::vector<size_t> shifted;
    for (size_t i = 0; i < twice.size(); ++i)
        shifted.push_back(twice[(i + 5) % twice.size()]);

    ManagedObjectRef script = NewScript("BehaviourReferences");
    readInOrder(script, twice);
    ScriptingArray* kept = Get<ScriptingArray*>(script, "behaviours");
    readInOrder(script, twice);
    readInOrder(script, shifted);
    EXPECT_EQ(Get<ScriptingArray*>(script, "behaviours"), kept) << "an equal count keeps the array";
    for (size_t first : {size_t{1}, size_t{0}, size_t{4}, size_t{2}})
        readInOrder(script, {first});
}

TEST_F(ManagedReferenceProcessTest, AReferenceArrayIsAVectorOfPPtrData)
{
    TypeTree tree;
    BuildTree(tree, ScriptClass("NestedCollections"));
    struct Case
    {
        const char* path;
        const char* type;
    };
    for (const Case& c : {Case{"assets", "vector"}, Case{"assets.Array.data", "PPtr<$TextAsset>"},
                          Case{"assets.Array.data.m_FileID", "int"}, Case{"assets.Array.data.m_PathID", "SInt64"},
                          Case{"assetList", "vector"}, Case{"assetList.Array.data", "PPtr<$TextAsset>"}})
    {
        const TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.Type(), c.type) << c.path;
    }
    EXPECT_EQ(tree.Root().FindChildByPath("assets.Array.data.m_PathID").GetNode().m_MetaFlag, 0x800001u);
}

TEST_F(ManagedReferenceProcessTest, ASafeReadOfAReferenceArrayWithoutArrayEmptiesItAnAbsentOneIsLeft)
{
    TextAsset* asset = MakeAsset("kept");
    ManagedObjectRef script = NewScript("NestedCollections");
    ScriptingArray* assets = AssetArray({Wrapper(asset)});
    ScriptingArray* listed = AssetArray({Wrapper(asset), Wrapper(asset)});
    SetReference(script, "assets", assets);
    SetReference(script, "leafArray", listed);
    // "assets" stored as a plain int: no "Array" child.
    TypeTree tree;
    {
        TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
        builder.BeginField("Base", "MonoBehaviour", nullptr, 0);
        int32_t value = 0;
        builder.Transfer(value, "assets");
        builder.EndField();
    }
    SafeRead(script, tree, Stream().Int(5).bytes);
    ScriptingArray* emptied = Get<ScriptingArray*>(script, "assets");
    ASSERT_NE(emptied, nullptr);
    EXPECT_EQ(GetManagedArrayLength(emptied), 0);

    // Written and read back by the class's own layout.
    SetReference(script, "assets", AssetArray({nullptr, Wrapper(asset)}));
    SetReference(script, "leafArray", nullptr);
    TypeTree own;
    BuildTree(own, ScriptClass("NestedCollections"));
    const Bytes bytes = Write(script);
    ManagedObjectRef copy = NewScript("NestedCollections");
    SafeRead(copy, own, bytes);
    ScriptingArray* read = Get<ScriptingArray*>(copy, "assets");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(GetManagedArrayLength(read), 2);
    EXPECT_EQ(Slot(read, 0), nullptr);
    EXPECT_EQ(Slot(read, 1), Wrapper(asset));
}

TEST_F(ManagedReferenceProcessTest, ARemapOfAReferenceArrayResolvesTheHeldObjectsWithoutWriteBack)
{
    TextAsset* first = MakeAsset("first");
    TextAsset* second = MakeAsset("second");
    ManagedObjectRef script = NewScript("NestedCollections");
    ScriptingArray* assets = AssetArray({Wrapper(first), Wrapper(second)});
    SetReference(script, "assets", assets);
    RecordingRemapper remapper;
    remapper.map[first->GetInstanceID()] = second->GetInstanceID();
    DestroySingleObject(second);
    Remap(script, remapper, false);
    EXPECT_EQ(Get<ScriptingArray*>(script, "assets"), assets);
    EXPECT_EQ(Slot(assets, 0), Wrapper(first));
    EXPECT_EQ(Slot(assets, 1), nullptr) << "the destroyed object's element";

    TextAsset* third = MakeAsset("third");
    remapper.map[first->GetInstanceID()] = third->GetInstanceID();
    Remap(script, remapper, true);
    EXPECT_EQ(Slot(Get<ScriptingArray*>(script, "assets"), 0), Wrapper(third));
}

TEST_F(ManagedReferenceProcessTest, AReferenceCountBeyondTheBytesLeftIsRefusedTheArrayUntouched)
{
    for (int32_t count : {-3, 1000})
    {
        ManagedObjectRef script = NewScript("NestedCollections");
        ScriptingArray* assets = AssetArray({nullptr});
        SetReference(script, "assets", assets);
        orvix::test::LogRecordCapture log;
        EXPECT_FALSE(Read(script, Stream().Int(0).Int(0).Int(0).Int(count).Ref(0).bytes)) << count;
        EXPECT_EQ(Get<ScriptingArray*>(script, "assets"), assets) << count;
    }
}

// As the player reads references: the referenced asset lies in a serialized
// file written by the project's writer, the reference is turned into an
// instance ID by the persistent store while that file is the one being read,
// and the asset is loaded from the file on demand.
TEST_F(ManagedReferenceProcessTest, AStoredFileReferenceLoadsTheAssetThroughThePersistentStore)
{
    TextAsset* source = MakeAsset("from the file");
    source->SetScript(EngineString("text"));
    FixtureFile file;
    file.typeTreesEnabled = false;
    FixtureTypeEntry type;
    type.classID = 49;
    file.types = {type};
    FixtureObjectEntry object;
    object.localIdentifier = 5;
    object.typeKey = 0;
    object.data = orvix::test::WriteStoredForm(*source);
    file.objects = {object};
    DestroySingleObject(source);
    const std::string path = orvix::test::kSerializationData + "/references." + std::to_string(getpid());
    ASSERT_TRUE(WriteFixtureToDisk(path, WriteSerializedFixture(file)));

    CreatePersistentStore();
    PersistentStore& store = *GetPersistentStore();
    const InstanceID id = store.GetInstanceIDOfPathID(EngineString(path.c_str()), 5);
    ASSERT_NE(id, 0);
    EXPECT_EQ(FindInObjectRegistry(id), nullptr) << "not loaded yet";
    const int32_t index = store.PathToFileIndex(EngineString(path.c_str()), false);
    ASSERT_GE(index, 0);

    // An ID whose object is not loaded yet loads it from its file.
    ManagedObjectRef script = NewScript("ReferenceFields");
    ASSERT_TRUE(Read(script, Stream().Ref(id).Ref(0).Ref(0).Int(0).Int(0).bytes));
    Object* loaded = FindInObjectRegistry(id);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "from the file");
    ManagedObjectRef asset = Get<ManagedObjectRef>(script, "asset");
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(GetInstanceIDFromManagedWrapper(asset), id);

    // While the file is the one being read, (file index, path ID) names it.
    store.SetActiveFile(index, 0);
    Stream stored;
    stored.Int(0).Long(5).Int(0).Long(0).Int(0).Long(5).Int(2).Int(6);
    ManagedObjectRef fromFile = NewScript("ReferenceFields");
    const bool read = Read(fromFile, stored.bytes, nullptr, kReadWriteFromSerializedFile);
    store.ClearActiveFile(0);
    ASSERT_TRUE(read);
    EXPECT_EQ(Get<ManagedObjectRef>(fromFile, "asset"), asset);
    EXPECT_EQ(Get<ManagedObjectRef>(Holder(fromFile), "asset"), asset);
    EXPECT_EQ(Get<int32_t>(fromFile, "after"), 6);

    store.SetActiveFile(index, 1);
    const Bytes written = WriteWithFlags(fromFile, kReadWriteFromSerializedFile);
    store.ClearActiveFile(1);
    EXPECT_EQ(written, stored.bytes);

    DestroySingleObject(loaded);
    DestroyPersistentStore();
    std::filesystem::remove(path);
}
} // namespace
