#include "Runtime/Rendering/RendererJobRecord.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/SceneRendererSet.h"

TEST(RendererJobRecord, JobRecordsPointAtTheSetsBoxesAndStartAtMinusOne)
{
    SceneRendererSet set;
    ASSERT_TRUE(set.boundingBoxes.push_back(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1))));

    RendererJobRecord inPlace = {nullptr, 7};
    InitJobRecord(inPlace, set);
    EXPECT_EQ(set.boundingBoxes.data(), inPlace.boundingBoxes);
    EXPECT_EQ(-1, inPlace.index);

    const uint64_t before = GetTotalAllocatedMemory();
    int extra = 0;
    RendererJobRecord* records[] = {NewJobRecord(set, kMemRenderer), NewJobRecord(set, &extra, kMemRenderer)};
    for (RendererJobRecord* record : records)
    {
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(record) % 16);
        EXPECT_EQ(set.boundingBoxes.data(), record->boundingBoxes);
        EXPECT_EQ(-1, record->index);
    }
    // Read when made: a later growth of the set is not followed.
    const AABB* madeWith = records[0]->boundingBoxes;
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(set.boundingBoxes.push_back(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0))));
    EXPECT_EQ(madeWith, records[0]->boundingBoxes);
    for (RendererJobRecord* record : records)
        FreeJobRecord(record, kMemRenderer);
    EXPECT_EQ(before, GetTotalAllocatedMemory());
}
