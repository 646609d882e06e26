#include "Runtime/Objects/UnusedAssets/AssetReference.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/IntHashMap.h"
#include "Runtime/Objects/UnusedAssets/UnusedAssetCollection.h"
#include "Runtime/Objects/UnusedAssets/UnusedAssetMarking.h"
#include "Tests/Runtime/Objects/UnusedAssets/UnusedAssetTestWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
using RootCallback = void (*)(const void*, MarkingState&);

// Each test starts from a fresh, empty table.
class AssetReferenceTest : public UnusedAssetWorldTest
{
protected:
    void SetUp() override
    {
        UnusedAssetWorldTest::SetUp();
        CleanupAssetReferenceStorage(&GetAssetReferenceStorage());
        InitializeAssetReferenceStorage(&GetAssetReferenceStorage());
    }

    static AssetReferenceTable& Table() { return *GetAssetReferenceStorage().table; }
    static std::optional<int32_t> CountOf(InstanceID id)
    {
        AssetReferenceTable::Node* node = Table().Find(id);
        if (node == Table().End())
            return std::nullopt;
        return node->value();
    }
    static int RegistrationsOfTable()
    {
        auto& list = GetEngineCallbacks().collectUnusedAssetRoots;
        const int index = list.IndexOf(static_cast<RootCallback>(&MarkAssetReferencesReachable), &Table());
        return index < 0 ? 0 : 1;
    }
    static void Collect()
    {
        LogCapture capture;
        UnloadUnusedAssets(false);
    }
};

TEST_F(AssetReferenceTest, TwoHandlesCountTwoAndBothGoneUnmarkTheID)
{
    MaterialStandIn& asset = NewObject<MaterialStandIn>("held");
    const InstanceID id = asset.GetInstanceID();
    std::optional<AssetReference> first(std::in_place, id);
    std::optional<AssetReference> second(std::in_place, *first);
    EXPECT_EQ(CountOf(id), 2);

    Collect();
    EXPECT_TRUE(IsAlive(id));

    first.reset();
    EXPECT_EQ(CountOf(id), 1);
    Collect();
    EXPECT_TRUE(IsAlive(id));

    second.reset();
    EXPECT_EQ(CountOf(id), std::nullopt);
    EXPECT_EQ(Table().size(), 0u);
    Collect();
    EXPECT_FALSE(IsAlive(id));
}

TEST_F(AssetReferenceTest, AssignmentCountsOnlyRealChanges)
{
    constexpr InstanceID kSelf = -1;
    struct Case
    {
        const char* name;
        InstanceID source; // the assigned handle's ID; kSelf: the handle itself
        int32_t countOf5;
        int32_t countOf6;
        InstanceID heldAfter;
    };
    const Case cases[] = {
        {"to itself", kSelf, 1, 0, 5},
        {"to another handle of the same ID", 5, 2, 0, 5},
        {"to a handle of another ID", 6, 0, 2, 6},
        {"to a null handle", 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            AssetReference held(5);
            AssetReference source(c.source == kSelf ? 0 : c.source);
            AssetReference& assigned = c.source == kSelf ? held : source;
            held = assigned;
            EXPECT_EQ(CountOf(5).value_or(0), c.countOf5);
            EXPECT_EQ(CountOf(6).value_or(0), c.countOf6);
            EXPECT_EQ(held.GetInstanceID(), c.heldAfter);
        }
        EXPECT_EQ(Table().size(), 0u);
    }
}

TEST_F(AssetReferenceTest, NullHandlesCountNothing)
{
    AssetReference none;
    AssetReference zero(0);
    AssetReference copy(zero);
    EXPECT_EQ(none.GetInstanceID(), 0);
    EXPECT_EQ(Table().size(), 0u);
    EXPECT_EQ(Table().GetBucketCount(), 1u) << "the table never grew";
}

TEST_F(AssetReferenceTest, TableGrowsTo64EntriesAndTo128AtThe43rdDistinctID)
{
    std::vector<std::unique_ptr<AssetReference>> handles;
    handles.push_back(std::make_unique<AssetReference>(1));
    EXPECT_EQ(Table().GetBucketCount(), 64u);
    // 42 never-used entries when it grew; the first ID took one of them.
    EXPECT_EQ(Table().GetFreeCount() + Table().size(), 42u);
    for (InstanceID id = 2; id <= 42; ++id)
        handles.push_back(std::make_unique<AssetReference>(id));
    EXPECT_EQ(Table().GetBucketCount(), 64u);
    EXPECT_EQ(Table().GetFreeCount(), 0u);
    handles.push_back(std::make_unique<AssetReference>(43));
    EXPECT_EQ(Table().GetBucketCount(), 128u);
    EXPECT_EQ(Table().size(), 43u);
    for (InstanceID id = 1; id <= 43; ++id)
        EXPECT_EQ(CountOf(id), 1) << id;
}

TEST_F(AssetReferenceTest, InitialisingTwiceMakesOneTableAndOneCallback)
{
    AssetReferenceTable* table = GetAssetReferenceStorage().table;
    const unsigned callbacks = GetEngineCallbacks().collectUnusedAssetRoots.Count();
    InitializeAssetReferenceStorage(&GetAssetReferenceStorage());
    EXPECT_EQ(GetAssetReferenceStorage().table, table);
    EXPECT_EQ(GetEngineCallbacks().collectUnusedAssetRoots.Count(), callbacks);
    EXPECT_EQ(RegistrationsOfTable(), 1);
    EXPECT_EQ(GetAssetReferenceStorage().label, kMemAssetReference);
    EXPECT_EQ(GetAssetReferenceStorage().alignment, 16);
    EXPECT_STREQ(GetAssetReferenceStorage().name, "AssetReferenceStorage");
}

TEST_F(AssetReferenceTest, CleanupRemovesTheCallbackAndFreesTheTableWithItsLabel)
{
    {
        AssetReference grown(9);
    } // the entry storage now exists
    AssetReferenceTable* table = GetAssetReferenceStorage().table;
    const unsigned callbacks = GetEngineCallbacks().collectUnusedAssetRoots.Count();
    ScopedFreeRecord frees;
    CleanupAssetReferenceStorage(&GetAssetReferenceStorage());
    EXPECT_EQ(GetAssetReferenceStorage().table, nullptr);
    EXPECT_EQ(GetEngineCallbacks().collectUnusedAssetRoots.Count(), callbacks - 1);
    EXPECT_EQ(frees.LabelOf(table), kMemAssetReference);
    EXPECT_EQ(frees.frees.size(), 2u) << "the entries and the table";
    for (const auto& freed : frees.frees)
        EXPECT_EQ(freed.second, kMemAssetReference);
    // A second clean-up finds nothing to do.
    CleanupAssetReferenceStorage(&GetAssetReferenceStorage());
    EXPECT_EQ(GetEngineCallbacks().collectUnusedAssetRoots.Count(), callbacks - 1);
}

TEST_F(AssetReferenceTest, FullCallbackListIsReportedAndLeavesTheCallbackOut)
{
    CleanupAssetReferenceStorage(&GetAssetReferenceStorage());
    auto& list = GetEngineCallbacks().collectUnusedAssetRoots;
    const unsigned before = list.Count();
    static char s_Fillers[FixedCallbackList<void()>::kCapacity];
    const RootCallback filler = [](const void*, MarkingState&) {};
    unsigned added = 0;
    while (list.Count() < FixedCallbackList<void()>::kCapacity)
    {
        list.Register(filler, &s_Fillers[added]);
        ++added;
    }
    LogMessageRecorder recorder;
    {
        LogCapture capture;
        InitializeAssetReferenceStorage(&GetAssetReferenceStorage());
    }
    for (unsigned i = 0; i < added; ++i)
        list.Unregister(filler, &s_Fillers[i]);

    ASSERT_NE(GetAssetReferenceStorage().table, nullptr);
    EXPECT_EQ(RegistrationsOfTable(), 0);
    EXPECT_EQ(list.Count(), before);
    const auto messages = recorder.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Callback registration failed. Increase kMaxCallback.");
    EXPECT_EQ(messages[0].mode, 17u);
}
} // namespace
} // namespace orvix::test
