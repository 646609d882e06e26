#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace
{
class KeyedDeclaration final : public VertexDeclaration
{
public:
    explicit KeyedDeclaration(const VertexChannelsInfo& info) : key(info) {}
    VertexChannelsInfo key;
};

class CountingCache final : public VertexDeclarationCache
{
public:
    ~CountingCache() override { Clear(); }

    std::atomic<int> created{0};
    std::vector<VertexDeclaration*> destroyed;
    std::vector<int> destroyedStreams;

protected:
    VertexDeclaration* CreateDeclaration(const VertexChannelsInfo& key) override
    {
        ++created;
        return new KeyedDeclaration(key);
    }
    void DestroyDeclaration(VertexDeclaration* declaration) override
    {
        destroyed.push_back(declaration);
        destroyedStreams.push_back(static_cast<KeyedDeclaration*>(declaration)->key.channels[0].stream);
        delete declaration;
    }
};

VertexChannelsInfo Key(uint8_t firstByte, uint8_t lastByte = 0)
{
    VertexChannelsInfo key;
    std::memset(&key, 0, sizeof(key));
    key.channels[0].stream = firstByte;
    key.channels[7].dimension = lastByte;
    return key;
}
} // namespace

TEST(VertexDeclarationCacheTest, ThreadsAskingForANewLayoutShareOneDeclaration)
{
    CountingCache cache;
    const VertexChannelsInfo key = Key(3);
    std::vector<VertexDeclaration*> seen(8, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
    {
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < 8)
            {
            }
            seen[i] = cache.Get(key);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, cache.created.load());
    for (VertexDeclaration* declaration : seen)
        EXPECT_EQ(seen[0], declaration);
    EXPECT_EQ(1u, cache.GetPendingCount());

    cache.MergePending();
    EXPECT_EQ(0u, cache.GetPendingCount());
    EXPECT_EQ(1u, cache.GetMainCount());
    EXPECT_EQ(seen[0], cache.Get(key));
    // Found in main: nothing new went to pending.
    EXPECT_EQ(0u, cache.GetPendingCount());
    EXPECT_EQ(1, cache.created.load());
}

TEST(VertexDeclarationCacheTest, ClearDestroysPendingAndMainDeclarations)
{
    CountingCache cache;
    cache.Get(Key(1));
    cache.Get(Key(2));
    cache.MergePending();
    cache.Get(Key(3));
    cache.Get(Key(4));
    cache.Get(Key(5));
    ASSERT_EQ(2u, cache.GetMainCount());
    ASSERT_EQ(3u, cache.GetPendingCount());
    cache.Clear();
    EXPECT_EQ(5u, cache.destroyed.size());
    EXPECT_EQ(0u, cache.GetMainCount());
    EXPECT_EQ(0u, cache.GetPendingCount());
    // In key order, pending merged in.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), cache.destroyedStreams);
}

TEST(VertexDeclarationCacheTest, LayoutsOrderByTheirLastWordFirst)
{
    const VertexChannelsInfoLess less;
    EXPECT_TRUE(less(Key(1), Key(2)));
    EXPECT_FALSE(less(Key(2), Key(1)));
    EXPECT_FALSE(less(Key(1), Key(1)));
    // A larger last word wins over a larger first word.
    EXPECT_TRUE(less(Key(200, 0), Key(1, 1)));
    EXPECT_FALSE(less(Key(1, 1), Key(200, 0)));

    CountingCache cache;
    EXPECT_NE(cache.Get(Key(1)), cache.Get(Key(2)));
    EXPECT_EQ(2, cache.created.load());
}
