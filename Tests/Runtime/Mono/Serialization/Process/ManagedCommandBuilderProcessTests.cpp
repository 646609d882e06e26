// Which fields of a managed class become commands, in which order, and how
// the lists of a class are cached: over the real runtime and the scripts of
// Tests/Runtime/Mono/Managed/SerializationScripts.
#include <atomic>
#include <thread>

#include "Runtime/Mono/ManagedThreads.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Mono/Serialization/ManagedCommandBuilder.h"
#include "Runtime/Mono/Serialization/TransferRegistries.h"
#include "Tests/Runtime/Mono/Serialization/Process/SerializationProcessWorld.h"

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n";
}

namespace
{
using orvix::test::LoggedRecord;
using orvix::test::LogRecordCapture;
using orvix::test::SerializationProcessTest;

std::vector<std::string> CommandNames(const SerializationCommandList& list)
{
    std::vector<std::string> names;
    for (const SerializationCommand& command : list.commands)
        names.push_back(command.method != nullptr ? std::string("<callback>") : std::string(command.name));
    return names;
}

class ManagedCommandBuilderProcessTest : public SerializationProcessTest
{
protected:
    static std::vector<std::string> NamesOf(const char* className, TransferKindKey key = {kManagedBinaryWrite, 0})
    {
        SerializationCommandList list;
        BuildTemporaryCommands(key, ScriptClass(className), list);
        return CommandNames(list);
    }
};

using Names = std::vector<std::string>;

TEST_F(ManagedCommandBuilderProcessTest, OnlyStoredFieldsBecomeCommandsBaseClassFieldsFirst)
{
    struct Case
    {
        const char* className;
        Names names;
    };
    const Case cases[] = {
        // Protected, private, static, const, readonly, NonSerialized, the
        // delegate and the dictionary are left out; a field of its own class
        // is kept when the class is an engine object (a reference), and left
        // out inside a plain nested class, whose other fields follow it.
        {"Selection", {"publicField", "privateSerialized", "list", "array", "smallEnum", "other", "plain", "value"}},
        {"PrivateKept", {"hidden", "guarded"}},
        {"DerivedFields", {"baseField", "derivedField"}},
        {"WideEnumHolder", {"after"}},
        {"Callbacks", {"<callback>", "value", "before", "after", "<callback>"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        EXPECT_EQ(NamesOf(c.className), c.names);
    }
}

TEST_F(ManagedCommandBuilderProcessTest, CollectionFieldsGetTheCollectionFunctionAndTheirElementRun)
{
    SerializationCommandList list;
    BuildTemporaryCommands({kManagedBinaryRead, 0}, ScriptClass("Selection"), list);
    const TransferFunctionRegistry* registry = GetTransferRegistry(kManagedBinaryRead);
    ASSERT_NE(registry, nullptr);
    int collections = 0;
    for (const SerializationCommand& command : list.commands)
    {
        if (std::string(command.name) != "list" && std::string(command.name) != "array")
            continue;
        ++collections;
        EXPECT_EQ(command.transfer, registry->collectionTransfer);
        EXPECT_EQ(command.elementTransfer, registry->entries[kRowInt32].transferArray);
        EXPECT_EQ(command.valueClass, registry->entries[kRowInt32].managedClass);
    }
    EXPECT_EQ(collections, 2);
}

TEST_F(ManagedCommandBuilderProcessTest, AWideEnumIsReportedOncePerBuildFiveTimesPerCache)
{
    LogRecordCapture log;
    bool depth = false;
    ClassCommandCache* cache = CreateClassCommandCache(ScriptClass("WideEnumHolder"), depth);
    ASSERT_NE(cache, nullptr);
    int reports = 0;
    for (const LoggedRecord& record : log.Records())
    {
        if (record.message == "Unsupported enum type 'Serial.WideEnum' used for field 'wide' in class 'WideEnumHolder'")
        {
            ++reports;
            EXPECT_EQ(record.mode, kLogModeError);
        }
    }
    EXPECT_EQ(reports, 5);
    DestroyClassCommandCache(cache);
}

TEST_F(ManagedCommandBuilderProcessTest, TheDepthLimitRefusesTheEighthLevelAndWarnsOncePerCache)
{
    LogRecordCapture log;
    bool depth = false;
    ClassCommandCache* cache = CreateClassCommandCache(ScriptClass("Deep"), depth);
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(depth);
    std::string hierarchy = "8: Serial::Nest8.n\n";
    for (int level = 7; level >= 1; --level)
        hierarchy += std::to_string(level) + ": Serial::Nest" + std::to_string(level) + ".n\n";
    hierarchy += "0: Serial::Deep.n\n";
    const std::string expected =
        "Serialization depth limit 7 exceeded at 'Serial::Nest8.n'. There may be an object composition cycle in one "
        "or more of your serialized classes.\n\nSerialization hierarchy:\n" +
        hierarchy;
    int warnings = 0;
    for (const LoggedRecord& record : log.Records())
    {
        if (record.message.find("Serialization depth limit") == std::string::npos)
            continue;
        ++warnings;
        EXPECT_EQ(record.message, expected);
        EXPECT_EQ(record.mode, kLogModeScriptWarning);
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(cache->slots[0].list.depthLimitReached, 1);
    DestroyClassCommandCache(cache);
}

TEST_F(ManagedCommandBuilderProcessTest, TheFiveCoreListsAreMadeTogetherInKeyOrder)
{
    MonoScriptCache* record = CreateMonoScriptCache(ScriptClass("Callbacks"), nullptr, 0);
    ASSERT_NE(record, nullptr);
    bool depth = false;
    const SerializationCommandList* write = GetClassCommands(record, {kManagedBinaryWrite, 0}, depth);
    ASSERT_NE(write, nullptr);
    const auto* cache = static_cast<const ClassCommandCache*>(record->m_CommandCache);
    ASSERT_NE(cache, nullptr);
    const TransferKindKey keys[] = {{1, 0}, {3, 0}, {6, 0}, {7, 1}, {5, 0}};
    ASSERT_EQ(cache->slotCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(cache->slots[i].key == keys[i]) << i;
    // Storage of exactly the list's length.
    EXPECT_EQ(write->commands.capacity(), write->commands.size());
    // Kind 2 has no cached list; nor has a references-only key of another kind.
    EXPECT_EQ(GetClassCommands(record, {kManagedBinaryReadSwapped, 0}, depth), nullptr);
    EXPECT_EQ(GetClassCommands(record, {kManagedBinaryWrite, 1}, depth), nullptr);
    EXPECT_EQ(GetClassCommands(nullptr, {kManagedBinaryWrite, 0}, depth), nullptr);
    // The callbacks stay even under the references-only key: nothing else does.
    EXPECT_EQ(CommandNames(cache->slots[3].list), (Names{"<callback>", "<callback>"}));
    MonoScriptCache::Release(record);
}

TEST_F(ManagedCommandBuilderProcessTest, ATenthSlotIsRefused)
{
    bool depth = false;
    ClassCommandCache* cache = CreateClassCommandCache(ScriptClass("Values"), depth);
    ASSERT_NE(cache, nullptr);
    for (int i = cache->slotCount; i < kClassCommandCacheSlots; ++i)
        BuildCachedCommandsForKind({kManagedBinaryRead, 0}, ScriptClass("Values"), *cache, depth);
    ASSERT_EQ(cache->slotCount, kClassCommandCacheSlots);
    const ClassCommandCache::Slot last = {cache->slots[kClassCommandCacheSlots - 1].key, {}};
    BuildCachedCommandsForKind({kManagedSafeRead, 0}, ScriptClass("Values"), *cache, depth);
    EXPECT_EQ(cache->slotCount, kClassCommandCacheSlots);
    EXPECT_TRUE(cache->slots[kClassCommandCacheSlots - 1].key == last.key);
    DestroyClassCommandCache(cache);
}

TEST_F(ManagedCommandBuilderProcessTest, TwoThreadsRacingForTheListsEndWithOneInstalledCache)
{
    for (int round = 0; round < 8; ++round)
    {
        MonoScriptCache* record = CreateMonoScriptCache(ScriptClass("Values"), nullptr, 0);
        ASSERT_NE(record, nullptr);
        std::atomic<int> ready{0};
        const SerializationCommandList* seen[2] = {nullptr, nullptr};
        auto race = [&](int index) {
            AttachThreadToManagedRuntime(GetMonoApi().mono_get_root_domain());
            ready.fetch_add(1);
            while (ready.load() < 2)
            {
            }
            bool depth = false;
            seen[index] = GetClassCommands(record, {kManagedBinaryRead, 0}, depth);
            DetachThreadFromManagedRuntime();
        };
        std::thread first(race, 0);
        std::thread second(race, 1);
        first.join();
        second.join();
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]);
        bool depth = false;
        EXPECT_EQ(GetClassCommands(record, {kManagedBinaryRead, 0}, depth), seen[0]);
        MonoScriptCache::Release(record);
    }
}

TEST_F(ManagedCommandBuilderProcessTest, TheRegistriesListTheValueClassesInOrderForTheSixKinds)
{
    for (int32_t kind : {4, 8, 9, 200, -1})
        EXPECT_EQ(GetTransferRegistry(kind), nullptr) << kind;
    const StandardManagedClasses& standard = GetStandardManagedClasses();
    for (int32_t kind : {1, 2, 3, 5, 6, 7})
    {
        SCOPED_TRACE(kind);
        const TransferFunctionRegistry* registry = GetTransferRegistry(kind);
        ASSERT_NE(registry, nullptr);
        ASSERT_EQ(registry->entries.size(), static_cast<size_t>(kManagedValueRowCount));
        EXPECT_EQ(registry->entries[kRowInt32].managedClass, reinterpret_cast<MonoClass*>(standard.int32Class));
        EXPECT_EQ(registry->entries[kRowDouble].managedClass, reinterpret_cast<MonoClass*>(standard.doubleClass));
        EXPECT_EQ(registry->entries[kRowVector3].managedClass,
                  reinterpret_cast<MonoClass*>(GetCoreManagedClasses().vector3));
        for (int32_t row = 0; row < kManagedValueRowCount; ++row)
        {
            const TransferFunctionEntry& entry = registry->entries[row];
            EXPECT_NE(entry.managedClass, nullptr) << row;
            EXPECT_EQ(entry.metaFlags, row == kRowBoolean ? 0x100u : row == kRowChar ? 0x2000000u : 0u) << row;
            EXPECT_EQ(entry.hasReferences, 0) << row;
            const bool primitive = GetManagedPrimitiveInfo(row) != nullptr && row != kRowString;
            EXPECT_EQ(entry.transferFixedBuffer != nullptr, primitive) << row;
            EXPECT_NE(entry.transferSingle, nullptr) << row;
            EXPECT_NE(entry.transferArray, nullptr) << row;
        }
        // Boolean shares Byte's functions and Char UInt16's.
        EXPECT_EQ(registry->entries[kRowBoolean].transferSingle, registry->entries[kRowByte].transferSingle);
        EXPECT_EQ(registry->entries[kRowChar].transferArray, registry->entries[kRowUInt16].transferArray);
        EXPECT_NE(registry->callbackCommandTransfer, nullptr);
        EXPECT_NE(registry->collectionTransfer, nullptr);
        EXPECT_EQ(registry->entries[kRowBoolean].transferFixedBuffer, registry->entries[kRowByte].transferFixedBuffer);
        EXPECT_EQ(registry->entries[kRowChar].transferFixedBuffer, registry->entries[kRowUInt16].transferFixedBuffer);
        EXPECT_EQ(registry->nestedClassEntry.managedClass, nullptr);
        EXPECT_NE(registry->nestedClassEntry.transferSingle, nullptr);
        EXPECT_NE(registry->nestedClassEntry.transferArray, nullptr);
        EXPECT_EQ(registry->nestedClassEntry.hasReferences, 0);
        EXPECT_EQ(registry->objectReferenceEntry.managedClass,
                  reinterpret_cast<MonoClass*>(GetCoreManagedClasses().objectClass));
        EXPECT_NE(registry->objectReferenceEntry.transferSingle, nullptr);
        EXPECT_NE(registry->objectReferenceEntry.transferArray, nullptr);
        EXPECT_EQ(registry->objectReferenceEntry.hasReferences, 1);
    }
}

TEST_F(ManagedCommandBuilderProcessTest, AfterAReloadAnOldClassHandleFindsNothing)
{
    const TransferFunctionRegistry* before = GetTransferRegistry(kManagedBinaryRead);
    ASSERT_NE(before, nullptr);
    MonoClass* vector3 = before->entries[kRowVector3].managedClass;
    ASSERT_NE(FindTransferEntry(*before, vector3, nullptr), nullptr);
    // A reload whose class table holds another handle for the class.
    CoreManagedClasses& core = const_cast<CoreManagedClasses&>(GetCoreManagedClasses());
    ScriptingClass* saved = core.vector3;
    core.vector3 = core.vector4;
    ClearTransferRegistries();
    EXPECT_EQ(GetTransferRegistry(kManagedBinaryRead), nullptr);
    BuildTransferRegistries();
    core.vector3 = saved;
    const TransferFunctionRegistry* after = GetTransferRegistry(kManagedBinaryRead);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(FindTransferEntry(*after, vector3, nullptr), nullptr);
    ClearTransferRegistries();
    BuildTransferRegistries();
}

TEST_F(ManagedCommandBuilderProcessTest, TheListLayoutIsFoundByNameAndMatchesAnInstance)
{
    const ManagedListLayout& layout = GetManagedListLayout();
    MonoClass* collections = ScriptClass("Collections");
    MonoClass* list = ManagedClassFromMonoType(GetManagedFieldType(GetManagedClassField(collections, "intList")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(layout.itemsOffset, static_cast<int32_t>(GetManagedFieldOffset(GetManagedClassField(list, "_items"))));
    EXPECT_EQ(layout.sizeOffset, static_cast<int32_t>(GetManagedFieldOffset(GetManagedClassField(list, "_size"))));
    EXPECT_NE(layout.sizeOffset, 0);
}
} // namespace
