#include "Runtime/Serialization/PersistentStore/InstanceIDRemapper.h"

#include <gtest/gtest.h>

#include "Tests/Support/EngineMessageCapture.h"

using namespace orvix::test;

namespace
{
FileObjectKey Key(int32_t file, int64_t local)
{
    FileObjectKey key;
    key.serializedFileIndex = file;
    key.localIdentifier = local;
    return key;
}
} // namespace

TEST(InstanceIDRemapper, IDsComeOutEvenAscendingAndStable)
{
    InstanceIDRemapper remapper;
    EXPECT_EQ(remapper.FileObjectKeyToInstanceID(Key(0, 10)), 2);
    EXPECT_EQ(remapper.FileObjectKeyToInstanceID(Key(0, 3)), 4);
    EXPECT_EQ(remapper.FileObjectKeyToInstanceID(Key(1, 10)), 6);
    EXPECT_EQ(remapper.FileObjectKeyToInstanceID(Key(0, 10)), 2);
    EXPECT_EQ(remapper.FileObjectKeyToInstanceID(Key(-1, 10)), 0);
    FileObjectKey out;
    ASSERT_TRUE(remapper.InstanceIDToFileObjectKey(4, out));
    EXPECT_EQ(out, Key(0, 3));
    EXPECT_FALSE(remapper.InstanceIDToFileObjectKey(8, out));
    EXPECT_EQ(out, Key(-1, 0));
}

TEST(InstanceIDRemapper, ReservedBlock)
{
    InstanceIDRemapper remapper;
    for (int64_t local = 1; local <= 3; ++local)
        remapper.FileObjectKeyToInstanceID(Key(0, local));
    ASSERT_EQ(remapper.GetHighestID(), 6);
    int32_t start = 0;
    int32_t end = 0;
    ASSERT_TRUE(remapper.ReserveBlock(10, 5, start, end));
    EXPECT_EQ(start, 8);
    EXPECT_EQ(end, 28);
    const size_t mapped = remapper.GetMappedCount();
    EXPECT_EQ(remapper.FileObjectKeyToInstanceID(Key(5, 3)), 14);
    EXPECT_EQ(remapper.GetMappedCount(), mapped) << "block IDs never enter the maps";
    FileObjectKey out;
    ASSERT_TRUE(remapper.InstanceIDToFileObjectKey(14, out));
    EXPECT_EQ(out, Key(5, 3));
    EXPECT_TRUE(remapper.IsInReservedBlock(28));
    EXPECT_FALSE(remapper.IsInReservedBlock(30));
    EXPECT_EQ(remapper.FileObjectKeyToInstanceID(Key(5, 11)), 30) << "outside the block: from the maps";
    // A local identifier whose 32-bit product would wrap into the block stays outside it.
    EXPECT_EQ(remapper.FileObjectKeyToInstanceID(Key(5, (int64_t(1) << 31) + 3)), 32);
    remapper.EndBlock();
    EXPECT_FALSE(remapper.InstanceIDToFileObjectKey(14, out));
    EXPECT_EQ(remapper.FileObjectKeyToInstanceID(Key(7, 1)), 34);
}

TEST(InstanceIDRemapper, NoIDOrBlockPastTheHighestPositiveID)
{
    InstanceIDRemapper remapper;
    remapper.SetHighestID(2147483644);
    int32_t start = 0;
    int32_t end = 0;
    EXPECT_FALSE(remapper.ReserveBlock(2, 0, start, end));
    EXPECT_EQ(remapper.GetBlockFile(), -1);
    EXPECT_TRUE(remapper.ReserveBlock(0, 0, start, end));
    EXPECT_EQ(start, 2147483646);
    remapper.EndBlock();
    EngineMessageCapture capture;
    EXPECT_EQ(remapper.FileObjectKeyToInstanceID(Key(1, 1)), 0);
    EXPECT_EQ(capture.CountStartingWith("No instance IDs are left"), 1);
    EXPECT_FALSE(remapper.ReserveBlock(int64_t(1) << 40, 0, start, end));
}

TEST(InstanceIDRemapper, RemoveFileBindAndRemove)
{
    InstanceIDRemapper remapper;
    dynamic_array<int32_t> removed(kMemTest);
    remapper.RemoveFile(3, removed);
    EXPECT_TRUE(removed.empty());
    const int32_t a = remapper.FileObjectKeyToInstanceID(Key(3, 9));
    const int32_t b = remapper.FileObjectKeyToInstanceID(Key(3, 1));
    const int32_t other = remapper.FileObjectKeyToInstanceID(Key(4, 1));
    remapper.RemoveFile(3, removed);
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0], b) << "in local-identifier order";
    EXPECT_EQ(removed[1], a);
    FileObjectKey out;
    EXPECT_FALSE(remapper.InstanceIDToFileObjectKey(a, out));
    EXPECT_TRUE(remapper.InstanceIDToFileObjectKey(other, out));
    EXPECT_GT(remapper.FileObjectKeyToInstanceID(Key(3, 9)), other) << "a forgotten key gets a new ID";

    EXPECT_EQ(remapper.BindInstanceID(100, Key(4, 1)), 100);
    EXPECT_FALSE(remapper.InstanceIDToFileObjectKey(other, out)) << "the key's old ID is dropped";
    EXPECT_EQ(remapper.FileObjectKeyToInstanceID(Key(4, 1)), 100);
    remapper.RemoveInstanceID(100);
    EXPECT_FALSE(remapper.InstanceIDToFileObjectKey(100, out));
    EXPECT_EQ(remapper.FindInstanceID(Key(4, 1)), 0);
}
