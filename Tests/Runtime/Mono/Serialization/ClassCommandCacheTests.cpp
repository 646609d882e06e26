// The per-class command cache without a runtime: installed once however many
// threads ask for it first, and the extra builders kept ordered and unique.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Mono/Serialization/ManagedCommandBuilder.h"
#include "Runtime/Mono/Serialization/TransferRegistries.h"

namespace
{
// Only the BinaryRead registry exists (empty): each cache gets one slot.
class ClassCommandCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The core class table is made on first use: before any thread asks.
        (void)GetCoreManagedClasses();
        SetTransferRegistry(kManagedBinaryRead, &m_Registry);
        SetCommandCacheDestroyer(
            [](void* cache) { DestroyClassCommandCache(static_cast<ClassCommandCache*>(cache)); });
    }
    void TearDown() override
    {
        SetCommandCacheDestroyer(nullptr);
        SetTransferRegistry(kManagedBinaryRead, nullptr);
    }

    TransferFunctionRegistry m_Registry;
};

TEST_F(ClassCommandCacheTest, TwoThreadsRacingForTheListsEndWithOneInstalledCache)
{
    for (int round = 0; round < 200; ++round)
    {
        MonoScriptCache* record = CreateMonoScriptCache(nullptr, nullptr, 0);
        ASSERT_NE(record, nullptr);
        std::atomic<int> ready{0};
        const SerializationCommandList* seen[2] = {nullptr, nullptr};
        auto race = [&](int index) {
            ready.fetch_add(1);
            while (ready.load() < 2)
            {
            }
            bool depth = false;
            seen[index] = GetClassCommands(record, {kManagedBinaryRead, 0}, depth);
        };
        std::thread first(race, 0);
        std::thread second(race, 1);
        first.join();
        second.join();
        ASSERT_NE(seen[0], nullptr);
        // The loser freed its own cache and answered from the installed one.
        EXPECT_EQ(seen[0], seen[1]);
        const auto* installed = static_cast<const ClassCommandCache*>(record->m_CommandCache);
        ASSERT_NE(installed, nullptr);
        EXPECT_EQ(seen[0], &installed->slots[0].list);
        EXPECT_EQ(installed->slotCount, 1);
        MonoScriptCache::Release(record);
    }
}

TEST_F(ClassCommandCacheTest, NoRecordGivesNoListAndAnotherKeyFindsNoSlot)
{
    bool depth = false;
    EXPECT_EQ(GetClassCommands(nullptr, {kManagedBinaryRead, 0}, depth), nullptr);
    MonoScriptCache* record = CreateMonoScriptCache(nullptr, nullptr, 0);
    EXPECT_EQ(GetClassCommands(record, {kManagedBinaryWrite, 0}, depth), nullptr);
    EXPECT_NE(GetClassCommands(record, {kManagedBinaryRead, 0}, depth), nullptr);
    EXPECT_EQ(GetClassCommands(record, {kManagedBinaryRead, 1}, depth), nullptr);
    MonoScriptCache::Release(record);
}

int g_Calls[3] = {0, 0, 0};
int g_Order[3] = {-1, -1, -1};
int g_Next = 0;
void BuilderA(MonoClass*, ClassCommandCache&, bool&)
{
    g_Order[g_Next++] = 0;
    ++g_Calls[0];
}
void BuilderB(MonoClass*, ClassCommandCache&, bool&)
{
    g_Order[g_Next++] = 1;
    ++g_Calls[1];
}

TEST_F(ClassCommandCacheTest, ExtraBuildersRunOnceEachInAddressOrder)
{
    RegisterExtraCommandBuilder(&BuilderB);
    RegisterExtraCommandBuilder(&BuilderA);
    RegisterExtraCommandBuilder(&BuilderB);
    bool depth = false;
    ClassCommandCache* cache = CreateClassCommandCache(nullptr, depth);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(g_Calls[0], 1);
    EXPECT_EQ(g_Calls[1], 1);
    const bool aFirst = reinterpret_cast<uintptr_t>(&BuilderA) < reinterpret_cast<uintptr_t>(&BuilderB);
    EXPECT_EQ(g_Order[0], aFirst ? 0 : 1);
    EXPECT_EQ(g_Order[1], aFirst ? 1 : 0);
    DestroyClassCommandCache(cache);
    UnregisterExtraCommandBuilder(&BuilderA);
    UnregisterExtraCommandBuilder(&BuilderB);
    g_Next = 0;
    cache = CreateClassCommandCache(nullptr, depth);
    EXPECT_EQ(g_Calls[0], 1);
    EXPECT_EQ(g_Next, 0);
    DestroyClassCommandCache(cache);
}

TEST_F(ClassCommandCacheTest, ATenthSlotIsNeverWrittenPastTheCache)
{
    bool depth = false;
    ClassCommandCache* cache = CreateClassCommandCache(nullptr, depth);
    ASSERT_NE(cache, nullptr);
    while (cache->slotCount < kClassCommandCacheSlots)
        BuildCachedCommands(&m_Registry, {kManagedSafeRead, 0}, nullptr, *cache, depth);
    BuildCachedCommands(&m_Registry, {kManagedTypeTreeBuild, 0}, nullptr, *cache, depth);
    EXPECT_EQ(cache->slotCount, kClassCommandCacheSlots);
    for (int i = 1; i < kClassCommandCacheSlots; ++i)
        EXPECT_EQ(cache->slots[i].key.kind, kManagedSafeRead);
    DestroyClassCommandCache(cache);
}

TEST(TransferRegistryTableTest, SlotsGrowOnDemandAndKindsBeyondTheTableAreNull)
{
    TransferFunctionRegistry registry;
    EXPECT_EQ(GetTransferRegistry(12), nullptr);
    SetTransferRegistry(12, &registry);
    EXPECT_EQ(GetTransferRegistry(12), &registry);
    EXPECT_EQ(GetTransferRegistry(11), nullptr);
    EXPECT_EQ(GetTransferRegistry(13), nullptr);
    EXPECT_EQ(GetTransferRegistry(4), nullptr);
    SetTransferRegistry(12, nullptr);
}
} // namespace
