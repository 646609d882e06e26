#include "artifacts/generated/common/runtime/SortingLayerBindings.gen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/ManagedArrays.h"
#include "Tests/artifacts/generated/common/runtime/ObjectBindingsFixture.h"

namespace orvix::test
{
namespace
{
namespace sb = SortingLayerBindings;

using SortingLayerBindingsTest = ObjectBindingsTest;

TEST_F(SortingLayerBindingsTest, NamesOfUniqueIDs)
{
    struct Case
    {
        int32_t id;
        const char* name;
        bool valid;
    };
    const Case cases[] = {{0, "Default", true}, {12345, "<unknown layer>", false}, {-1, "<unknown layer>", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Text(sb::IDToName(c.id)), c.name);
        EXPECT_EQ(sb::IsValid(c.id), c.valid);
        EXPECT_EQ(sb::GetLayerValueFromID(c.id), 0);
    }
}

TEST_F(SortingLayerBindingsTest, ValuesAndIDsOfNames)
{
    for (const char* name : {"Default", "", "Nope"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(sb::NameToID(Managed(name)), 0);
        EXPECT_EQ(sb::GetLayerValueFromName(Managed(name)), 0);
    }
    EXPECT_EQ(sb::NameToID(nullptr), 0);
    EXPECT_EQ(sb::GetLayerValueFromName(nullptr), 0);
}

TEST_F(SortingLayerBindingsTest, IDsOfAllLayersAsAnIntArray)
{
    ScriptingArray* ids = sb::GetSortingLayerIDsInternal();
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(arrays.size(), 1u);
    EXPECT_EQ(arrays[0].elementClass, Int32Class());
    EXPECT_EQ(arrays[0].elementSize, 4);
    const TagManager& tags = *GetTagManager();
    ASSERT_EQ(GetManagedArrayLength(ids), tags.GetSortingLayerCount());
    for (int32_t i = 0; i < tags.GetSortingLayerCount(); ++i)
        EXPECT_EQ(*static_cast<int32_t*>(ManagedArrayElementAddress(ids, i, 4)),
                  static_cast<int32_t>(tags.GetSortingLayerUniqueID(i)));
}

TEST_F(SortingLayerBindingsTest, WithoutATagManagerOnlyTheDefaultLayerExists)
{
    Object* manager = GetTagManager();
    SetGameManagerByIndex(kTagManager, nullptr);
    EXPECT_EQ(Text(sb::IDToName(0)), "Default");
    EXPECT_EQ(Text(sb::IDToName(7)), "<unknown layer>");
    EXPECT_TRUE(sb::IsValid(0));
    EXPECT_FALSE(sb::IsValid(7));
    EXPECT_EQ(sb::NameToID(Managed("Default")), 0);
    ScriptingArray* ids = sb::GetSortingLayerIDsInternal();
    EXPECT_EQ(GetManagedArrayLength(ids), 0);
    SetGameManagerByIndex(kTagManager, manager);
}
} // namespace
} // namespace orvix::test
