#include "Runtime/Core/SlotTable.h"

#include <gtest/gtest.h>

#include "Runtime/Core/BitArray.h"

namespace
{
class SlotTableTest : public ::testing::Test
{
protected:
    struct Owner
    {
        SlotTable table;
        SlotBitColumn visible{table, true};
        SlotBitColumn dirty{table, false};
        SlotSharedBitColumn sharedA{table, true};
        SlotSharedBitColumn sharedB{table, true};
        float* weights = nullptr;
        const float defaultWeight = 1.5f;
        const float resetWeight = -1.0f;

        Owner()
        {
            table.AddDataColumn(sizeof(float), reinterpret_cast<void**>(&weights), &defaultWeight, &resetWeight);
        }
        ~Owner() { table.RemoveDataColumn(reinterpret_cast<void**>(&weights)); }
    };
};

TEST_F(SlotTableTest, CapacityDoublesFromOne)
{
    Owner owner;
    EXPECT_EQ(owner.table.Allocate(), 0);
    EXPECT_EQ(owner.table.GetCapacity(), 1);
    EXPECT_EQ(owner.table.Allocate(), 1);
    EXPECT_EQ(owner.table.GetCapacity(), 2);
    EXPECT_EQ(owner.table.Allocate(), 2);
    EXPECT_EQ(owner.table.GetCapacity(), 4);
}

TEST_F(SlotTableTest, ColumnsGetDefaultsAndCountersFollowTheSlots)
{
    Owner owner;
    for (int i = 0; i < 5; ++i)
        owner.table.Allocate();
    EXPECT_EQ(owner.visible.GetCount(), 5);
    EXPECT_EQ(owner.dirty.GetCount(), 0);
    EXPECT_EQ(owner.table.GetSharedCounter(), 10);
    EXPECT_TRUE(GetBit(owner.visible.GetWords(), 4));
    EXPECT_FALSE(GetBit(owner.dirty.GetWords(), 4));
    EXPECT_EQ(owner.weights[4], 1.5f);

    owner.table.Release(1);
    EXPECT_EQ(owner.visible.GetCount(), 4);
    EXPECT_EQ(owner.table.GetSharedCounter(), 8);
    EXPECT_FALSE(GetBit(owner.visible.GetWords(), 1));
    EXPECT_EQ(owner.weights[1], -1.0f);
}

TEST_F(SlotTableTest, ReleasedSlotComesBackWithDefaults)
{
    Owner owner;
    owner.table.Allocate();
    owner.table.Allocate();
    owner.weights[1] = 9.0f;
    owner.table.Release(1);
    EXPECT_FALSE(owner.table.IsAllocated(1));
    EXPECT_EQ(owner.table.Allocate(), 1);
    EXPECT_TRUE(owner.table.IsAllocated(1));
    EXPECT_EQ(owner.weights[1], 1.5f);
    EXPECT_TRUE(GetBit(owner.visible.GetWords(), 1));
}

TEST_F(SlotTableTest, ValidityOfIndexes)
{
    Owner owner;
    owner.table.Allocate();
    EXPECT_TRUE(owner.table.IsValidIndex(0));
    EXPECT_FALSE(owner.table.IsValidIndex(1));
    EXPECT_FALSE(owner.table.IsAllocated(1));
    EXPECT_FALSE(owner.table.IsValidIndex(-1));
}

TEST(SlotTable, RemovingAColumnFreesItAndKeepsTheOthers)
{
    SlotTable table;
    uint32_t* a = nullptr;
    uint32_t* b = nullptr;
    int32_t countA = 0;
    int32_t countB = 0;
    table.AddBitColumn(&a, &countA, true);
    table.AddBitColumn(&b, &countB, true);
    table.Allocate();
    table.RemoveBitColumn(&a);
    EXPECT_EQ(a, nullptr);
    table.Allocate();
    EXPECT_EQ(countB, 2);
    EXPECT_EQ(countA, 1);
    table.RemoveBitColumn(&b);
}

TEST(SlotTable, FillMinusOneSetsEveryByte)
{
    int32_t values[3] = {1, 2, 3};
    SlotTable::FillMinusOne(values, 2);
    EXPECT_EQ(values[0], -1);
    EXPECT_EQ(values[1], -1);
    EXPECT_EQ(values[2], 3);
}
} // namespace
