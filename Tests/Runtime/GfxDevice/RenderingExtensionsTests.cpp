#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/RenderingExtensions.h"
#include "Tests/Support/NullGfxDeviceFixture.h"

namespace
{
struct Call
{
    int plugin;
    uint32_t event;
    void* data;
};
std::vector<Call> g_Calls;
std::vector<uint32_t> g_Queries;

template<int Plugin> void RecordEvent(uint32_t event, void* data)
{
    g_Calls.push_back({Plugin, event, data});
}
template<uint32_t Answer> uint32_t Answering(uint32_t query)
{
    g_Queries.push_back(query);
    return Answer;
}

class RenderingExtensionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DestroyRenderingExtensions(nullptr);
        CreateRenderingExtensions(nullptr);
        g_Calls.clear();
        g_Queries.clear();
    }
    void TearDown() override
    {
        DestroyRenderingExtensions(nullptr);
        CreateRenderingExtensions(nullptr);
    }
    int handles[3] = {};
};

TEST_F(RenderingExtensionsTest, OnlyPluginsGivingAFunctionAreAddedAndEventsSkipThoseWithout)
{
    AddRenderingExtension(&handles[0], nullptr, nullptr);
    AddRenderingExtension(&handles[1], nullptr, &Answering<1>);
    AddRenderingExtension(&handles[2], &RecordEvent<2>, nullptr);
    ASSERT_EQ(GetRenderingExtensionCount(), 2u);
    EXPECT_EQ(GetRenderingExtensions()[0].pluginHandle, &handles[1]);
    EXPECT_EQ(GetRenderingExtensions()[1].pluginHandle, &handles[2]);

    int data = 0;
    SendRenderingExtensionEvent(1, &data);
    ASSERT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(g_Calls[0].plugin, 2);
    EXPECT_EQ(g_Calls[0].event, 1u);
    EXPECT_EQ(g_Calls[0].data, &data);
    // The query-only plug-in still answers.
    EXPECT_EQ(QueryRenderingExtensions(8, kRenderingQueryAnyAnswered), 1u);
}

TEST_F(RenderingExtensionsTest, QueriesCombineTheAnswersByMode)
{
    EXPECT_EQ(QueryRenderingExtensions(8, 0), 0u);
    EXPECT_EQ(QueryRenderingExtensions(8, 1), 0u);
    EXPECT_TRUE(g_Queries.empty());

    AddRenderingExtension(&handles[0], nullptr, &Answering<0>);
    AddRenderingExtension(&handles[1], nullptr, &Answering<0>);
    const struct
    {
        int32_t mode;
        uint32_t expected;
        size_t asked;
    } allZero[] = {{0, 1u, 2}, {1, 0u, 2}, {2, 0u, 2}, {3, 0u, 0}, {-1, 0u, 0}};
    for (const auto& row : allZero)
    {
        SCOPED_TRACE(row.mode);
        g_Queries.clear();
        EXPECT_EQ(QueryRenderingExtensions(32, row.mode), row.expected);
        EXPECT_EQ(g_Queries.size(), row.asked);
    }

    AddRenderingExtension(&handles[2], nullptr, &Answering<5>);
    g_Queries.clear();
    EXPECT_EQ(QueryRenderingExtensions(4, 1), 5u);
    EXPECT_EQ(g_Queries, (std::vector<uint32_t>{4, 4, 4}));
    EXPECT_EQ(QueryRenderingExtensions(4, 0), 4u);
    EXPECT_EQ(QueryRenderingExtensions(4, 2), 0u);
}

class QueuedRenderingExtensionsTest : public orvix::test::NullGfxDeviceFixture
{
protected:
    void SetUp() override
    {
        orvix::test::NullGfxDeviceFixture::SetUp();
        DestroyRenderingExtensions(nullptr);
        CreateRenderingExtensions(nullptr);
        g_Calls.clear();
    }
    void TearDown() override
    {
        DestroyRenderingExtensions(nullptr);
        CreateRenderingExtensions(nullptr);
        orvix::test::NullGfxDeviceFixture::TearDown();
    }
    int handles[2] = {};
};

TEST_F(QueuedRenderingExtensionsTest, QueuedEventsReachEveryEventFunctionAsEventSix)
{
    AddRenderingExtension(&handles[0], &RecordEvent<0>, nullptr);
    AddRenderingExtension(&handles[1], &RecordEvent<1>, &Answering<0>);
    int data = 0;
    QueueRenderingExtensionEvent(&data);
    ASSERT_EQ(g_Calls.size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(g_Calls[i].plugin, i);
        EXPECT_EQ(g_Calls[i].event, kRenderingExtQueuedEvent);
        EXPECT_EQ(g_Calls[i].data, &data);
    }
}
} // namespace
