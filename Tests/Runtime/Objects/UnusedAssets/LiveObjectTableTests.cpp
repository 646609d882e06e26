#include "Runtime/Objects/UnusedAssets/LiveObjectTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Objects/Object.h"

namespace
{
struct TableWorld
{
    explicit TableWorld(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            objects.push_back(std::make_unique<Object>(kMemBaseObject, kObjectCreateNormal));
            objects.back()->SetInstanceID(i % 2 == 0 ? -(i + 1) * 2 : (i + 1) * 7);
            table.GetEntries().push_back(LiveObjectEntry{objects.back().get(), static_cast<uint32_t>(i)});
        }
    }
    std::vector<std::unique_ptr<Object>> objects;
    LiveObjectTable table{kMemTempAlloc};
};

TEST(LiveObjectTableTest, MappingHasTheNextPowerOfTwoNotBelowThreeTimesTheEntries)
{
    struct Case
    {
        int entries;
        uint32_t buckets;
    };
    const Case cases[] = {{0, 1}, {1, 4}, {2, 8}, {3, 16}, {5, 16}, {6, 32}, {1000, 4096}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entries);
        TableWorld world(c.entries);
        ASSERT_TRUE(world.table.BuildMapping());
        EXPECT_EQ(world.table.GetMappingBucketCount(), c.buckets);
    }
}

TEST(LiveObjectTableTest, MappingHoldsOnlyTheEntriesNotMarkedWhenBuilt)
{
    TableWorld world(300);
    for (size_t i = 0; i < 300; i += 3)
        world.table.GetEntries()[i].SetMarked();
    ASSERT_TRUE(world.table.BuildMapping());
    for (size_t i = 0; i < 300; ++i)
    {
        const InstanceID id = world.objects[i]->GetInstanceID();
        EXPECT_EQ(world.table.FindPosition(id), i % 3 == 0 ? -1 : static_cast<int32_t>(i)) << id;
    }
    for (const InstanceID unknown : {0, 1, -1, 123456789})
        EXPECT_EQ(world.table.FindPosition(unknown), -1) << unknown;
}

TEST(LiveObjectTableTest, LookupsBeforeTheMappingFindNothing)
{
    TableWorld world(4);
    EXPECT_EQ(world.table.FindPosition(world.objects[1]->GetInstanceID()), -1);
}

TEST(LiveObjectTableTest, DroppingMovesTheLastEntryIntoThePlace)
{
    TableWorld world(4);
    world.table.DropEntry(1);
    ASSERT_EQ(world.table.GetEntries().size(), 3u);
    EXPECT_EQ(world.table.GetEntries()[1].object, world.objects[3].get());
    world.table.DropEntry(2); // the last one itself
    ASSERT_EQ(world.table.GetEntries().size(), 2u);
    EXPECT_EQ(world.table.GetEntries()[0].object, world.objects[0].get());
    EXPECT_EQ(world.table.GetEntries()[1].object, world.objects[3].get());
}

TEST(LiveObjectTableTest, EntryBitsKeepTypeIndexAndFlagsApart)
{
    LiveObjectEntry entry{nullptr, LiveObjectEntry::kTypeIndexMask | LiveObjectEntry::kPersistentBit};
    EXPECT_EQ(entry.GetTypeIndex(), LiveObjectEntry::kTypeIndexMask);
    EXPECT_TRUE(entry.IsPersistent());
    EXPECT_FALSE(entry.IsMarked());
    EXPECT_FALSE(entry.IsDoNotUnload());
    entry.SetMarked();
    EXPECT_TRUE(entry.IsMarked());
    EXPECT_EQ(entry.GetTypeIndex(), LiveObjectEntry::kTypeIndexMask);
}
} // namespace
