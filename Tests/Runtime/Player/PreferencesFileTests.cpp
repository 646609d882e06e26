#include "Runtime/Player/PreferencesFile.h"

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
EngineString E(const std::string& text)
{
    return EngineString(text.data(), text.size());
}
std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

PrefValue Text(const std::string& value)
{
    PrefValue pref;
    pref.type = kPrefString;
    pref.stringValue = value;
    return pref;
}

TEST(PreferencesFile, WritesTheDocumentedText)
{
    PreferenceMap preferences;
    preferences["b"] = Text("abc");
    PrefValue number;
    number.type = kPrefInt;
    number.intValue = -5;
    preferences["a<&\x01"] = number;
    PrefValue real;
    real.type = kPrefFloat;
    real.floatValue = 1000000.0f;
    preferences["c"] = real;
    preferences["d"] = PrefValue();
    EXPECT_EQ(PreferencesToXmlText(preferences), "<orvix_prefs version_major=\"1\" version_minor=\"1\">\n"
                                                 "\t<pref name=\"a&lt;&amp;&#x01;\" type=\"int\">-5</pref>\n"
                                                 "\t<pref name=\"b\" type=\"string\">YWJj</pref>\n"
                                                 "\t<pref name=\"c\" type=\"float\">1e+06</pref>\n"
                                                 "</orvix_prefs>");
}

TEST(PreferencesFile, RoundTripsThroughAFile)
{
    orvix::test::TemporaryFolder folder;
    PreferenceMap written;
    written["key"] = Text(std::string("any \0 bytes \xFF", 13));
    written["quote\"key"] = Text("v");
    PrefValue number;
    number.type = kPrefInt;
    number.intValue = 42;
    written["n"] = number;
    const EngineString path = E(folder.PathOf("prefs"));
    SavePreferencesFile(written, path);

    PreferenceMap read;
    read["kept"] = Text("stays");
    ASSERT_TRUE(LoadPreferencesFile(read, path));
    EXPECT_EQ(read["key"].stringValue, std::string("any \0 bytes \xFF", 13));
    EXPECT_EQ(read["quote\"key"].stringValue, "v");
    EXPECT_EQ(read["n"].type, kPrefInt);
    EXPECT_EQ(read["n"].intValue, 42);
    EXPECT_EQ(read["kept"].stringValue, "stays");
    EXPECT_EQ(S(GetPreferenceString(read, E("key"), E("x"))), std::string("any \0 bytes \xFF", 13));
    EXPECT_EQ(S(GetPreferenceString(read, E("n"), E("x"))), "x");
    EXPECT_EQ(S(GetPreferenceString(read, E("missing"), E("x"))), "x");
}

struct ReadCase
{
    const char* name;
    std::string text;
    bool ok;
    size_t entries;
};

const ReadCase kReadCases[] = {
    {"not XML", "this is not xml", false, 0},
    {"empty", "", false, 0},
    {"unclosed", "<orvix_prefs><pref name=\"a\" type=\"int\">1</pref>", false, 0},
    {"no element", "<!-- only a comment -->", true, 0},
    {"wrong children ignored", "<r version_major=\"1\" version_minor=\"1\"><x name=\"a\" type=\"int\">1</x></r>", true,
     0},
    {"missing name or type", "<r><pref type=\"int\">1</pref><pref name=\"a\">1</pref></r>", true, 0},
    {"unknown type", "<r><pref name=\"a\" type=\"bool\">1</pref></r>", true, 0},
    {"empty string skipped", "<r version_major=\"1\" version_minor=\"1\"><pref name=\"a\" type=\"string\"></pref></r>",
     true, 0},
    {"type without case", "<r><pref name=\"a\" type=\"INT\">7</pref></r>", true, 1},
};

TEST(PreferencesFile, ReadsOnlyWellFormedEntries)
{
    for (const ReadCase& c : kReadCases)
    {
        PreferenceMap preferences;
        EXPECT_EQ(ReadPreferencesText(preferences, c.text.data(), c.text.size()), c.ok) << c.name;
        EXPECT_EQ(preferences.size(), c.entries) << c.name;
    }
}

TEST(PreferencesFile, VersionZeroStringsAreTakenAsTheyStand)
{
    const std::string text = "<r><pref name=\"a\" type=\"string\">YWJj</pref></r>";
    PreferenceMap preferences;
    ASSERT_TRUE(ReadPreferencesText(preferences, text.data(), text.size()));
    EXPECT_EQ(preferences["a"].stringValue, "YWJj");
    const std::string versioned =
        "<r version_major=\"1\" version_minor=\"2\"><pref name=\"a\" type=\"string\">YWJjZA=junk</pref></r>";
    ASSERT_TRUE(ReadPreferencesText(preferences, versioned.data(), versioned.size()));
    EXPECT_EQ(preferences["a"].stringValue, "abcd");
}

TEST(PreferencesFile, MissingFileIsAFailure)
{
    PreferenceMap preferences;
    EXPECT_FALSE(LoadPreferencesFile(preferences, E("/no/such/prefs")));
    EXPECT_TRUE(preferences.empty());
}
} // namespace
