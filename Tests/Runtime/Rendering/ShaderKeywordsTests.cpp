#include "Runtime/Rendering/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <string>

#include "Tests/Support/EngineMessageCapture.h"

namespace
{
class ShaderKeywordsTest : public ::testing::Test
{
protected:
    void SetUp() override { KeywordRegistry::Clear(); }
    void TearDown() override { KeywordRegistry::Clear(); }
};

TEST_F(ShaderKeywordsTest, NamesKeepTheirIndexAndNewNamesTakeTheNext)
{
    EXPECT_EQ(KeywordRegistry::Create("_A"), 0);
    EXPECT_EQ(KeywordRegistry::Create("_B"), 1);
    EXPECT_EQ(KeywordRegistry::Create("_A"), 0);
    EXPECT_EQ(KeywordRegistry::Find("_B"), 1);
    EXPECT_EQ(KeywordRegistry::Find("_C"), -1);
    EXPECT_EQ(KeywordRegistry::Create(nullptr), -1);
    EXPECT_EQ(KeywordRegistry::Find(nullptr), -1);
    EXPECT_EQ(KeywordRegistry::Count(), 2);
}

TEST_F(ShaderKeywordsTest, BeyondTheLimitAKeywordIsReportedAndSharesTheLastIndex)
{
    for (int i = 0; i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(KeywordRegistry::Create(("_K" + std::to_string(i)).c_str()), i);
    orvix::test::EngineMessageCapture capture;
    EXPECT_EQ(KeywordRegistry::Create("_EXTRA"), 255);
    EXPECT_EQ(KeywordRegistry::Create("_K3"), 3) << "a registered name still finds its own index";
    EXPECT_EQ(KeywordRegistry::Count(), kMaxShaderKeywords);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(
        capture.CountStartingWith("Maximum number (256) of shader keywords exceeded, keyword _EXTRA will be ignored."),
        1);
}

TEST(KeywordBitSetTest, BitsLieInWordsOfSixtyFour)
{
    const struct
    {
        int index;
        int word;
        uint64_t bit;
    } cases[] = {{0, 0, 1}, {63, 0, 1ULL << 63}, {64, 1, 1}, {130, 2, 4}, {255, 3, 1ULL << 63}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.index);
        KeywordBitSet set;
        set.Set(row.index);
        EXPECT_EQ(set.words[row.word], row.bit);
        EXPECT_EQ(set.Count(), 1);
        EXPECT_TRUE(set.IsSet(row.index));
    }
    KeywordBitSet a;
    KeywordBitSet b;
    a.Set(5);
    b.Set(69);
    EXPECT_FALSE(a.Intersects(b));
    a.Add(b);
    EXPECT_TRUE(a.Intersects(b));
    EXPECT_EQ(a.Count(), 2);
}
} // namespace
