#include "Runtime/Player/BuildSettings.h"

#include <gtest/gtest.h>

TEST(BuildSettingsTest, MakeFullScenePathAddsWhatIsMissing)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"Levels/Forest", "Assets/Levels/Forest.orvix"},
        {"Assets/Levels/Forest", "Assets/Levels/Forest.orvix"},
        {"Levels/Forest.orvix", "Assets/Levels/Forest.orvix"},
        {"Assets/Levels/Forest.orvix", "Assets/Levels/Forest.orvix"},
        // Both tests ignore ASCII case and keep the text as written.
        {"assets/Forest.ORVIX", "assets/Forest.ORVIX"},
        {"", "Assets/.orvix"},
        {"Assets", "Assets/Assets.orvix"},
        {"orvix", "Assets/orvix.orvix"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.expected, BuildSettings::MakeFullScenePath(c.input).c_str()) << c.input;
}

TEST(BuildSettingsTest, ExpectedHashesMatchOnlyListedEntries)
{
    BuildSettings settings;
    Hash128 classHash;
    classHash.u64[0] = 7;
    Hash128 scriptID;
    scriptID.u64[1] = 3;
    Hash128 scriptHash;
    scriptHash.u64[0] = 9;
    settings.SetExpectedClassHash(142, classHash);
    settings.SetExpectedScriptHash(scriptID, scriptHash);

    EXPECT_TRUE(settings.MatchesExpectedClassHash(142, classHash));
    EXPECT_FALSE(settings.MatchesExpectedClassHash(142, scriptHash));
    // Unlisted: nothing matches, not even the all-zero hash.
    EXPECT_FALSE(settings.MatchesExpectedClassHash(1, Hash128()));
    EXPECT_TRUE(settings.MatchesExpectedScriptHash(scriptID, scriptHash));
    EXPECT_FALSE(settings.MatchesExpectedScriptHash(scriptID, classHash));
    EXPECT_FALSE(settings.MatchesExpectedScriptHash(Hash128(), Hash128()));

    // A second entry for the same class replaces the first.
    settings.SetExpectedClassHash(142, scriptHash);
    EXPECT_TRUE(settings.MatchesExpectedClassHash(142, scriptHash));
    EXPECT_FALSE(settings.MatchesExpectedClassHash(142, classHash));
    EXPECT_EQ(1u, settings.classHashes.size());
}
