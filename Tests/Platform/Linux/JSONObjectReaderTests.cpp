// JSON objects read member by member as text; malformed texts refused whole.
#include "Platform/Linux/JSONObjectReader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Member(const JSONObjectReader& reader, const char* name)
{
    EngineString text;
    if (!reader.FindMemberText(name, text))
        return "<none>";
    return std::string(text.c_str(), text.size());
}

TEST(JSONObjectReaderTest, ValuesReadAsText)
{
    const struct
    {
        const char* json;
        const char* text;
    } cases[] = {
        {R"({"v":"plain"})", "plain"},
        {R"({"v":"q\"b\\s\/n\nt\tr\rb\bf\f"})", "q\"b\\s/n\nt\tr\rb\bf\f"},
        {R"({"v":"\u00e9\u20ac\ud83d\ude00"})", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {R"({"v":"\ud83dx"})", "\xef\xbf\xbdx"},
        {R"({"v":"\ude00"})", "\xef\xbf\xbd"},
        {R"({"v":true})", "true"},
        {R"({"v":false})", "false"},
        {R"({"v":null})", ""},
        {R"({"v":0})", "0"},
        {R"({"v":-0})", "0"},
        {R"({"v":-9223372036854775808})", "-9223372036854775808"},
        {R"({"v":9223372036854775808})", "9223372036854775808.000000"},
        {R"({"v":0.25})", "0.250000"},
        {R"({"v":-1E-7})", "-0.000000"},
        {R"({"v":2e+3})", "2000.000000"},
        {R"({"v":[1,[2,{"a":[]}]]})", ""},
        {R"({"v":{"inner":"x"}})", ""},
        {" \t\r\n{ \"v\" : \"spaced\" } \n", "spaced"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.json);
        JSONObjectReader reader;
        ASSERT_TRUE(reader.Parse(c.json, std::char_traits<char>::length(c.json)));
        EXPECT_EQ(Member(reader, "v"), c.text);
    }
}

TEST(JSONObjectReaderTest, MalformedTextsKeepNothing)
{
    const char* cases[] = {
        "",           "   ",           "[]",          "\"v\"",        "{",          "{\"v\"}",
        "{\"v\":}",   "{\"v\":1,}",    "{\"v\":1} x", "{v:1}",        "{\"v\":01}", "{\"v\":1.}",
        "{\"v\":.5}", "{\"v\":1e}",    "{\"v\":-}",   "{\"v\":tru}",  "{\"v\":nul}", "{\"v\":\"\\x\"}",
        "{\"v\":\"\\u12\"}", "{\"v\":\"a\nb\"}", "{\"v\":\"open}", "{\"v\":[1,]}", "{\"v\":[1 2]}",
        "{\"v\":{\"a\"}}", "{\"v\":1 \"w\":2}", "{\"v\":+1}",
    };
    for (const char* json : cases)
    {
        SCOPED_TRACE(json);
        JSONObjectReader reader;
        EXPECT_FALSE(reader.Parse(json, std::char_traits<char>::length(json)));
        EXPECT_EQ(Member(reader, "v"), "<none>");
    }
    // A good text read before is forgotten by a bad one.
    JSONObjectReader reader;
    ASSERT_TRUE(reader.Parse("{\"v\":1}", 7));
    EXPECT_FALSE(reader.Parse("{\"v\":1", 6));
    EXPECT_EQ(Member(reader, "v"), "<none>");
}

TEST(JSONObjectReaderTest, OnlyTheGivenBytesAreRead)
{
    const char text[] = "{\"v\":12}{\"w\":1}";
    JSONObjectReader reader;
    ASSERT_TRUE(reader.Parse(text, 8));
    EXPECT_EQ(Member(reader, "v"), "12");
    // Cut inside the number, the rest of the buffer is not used.
    ASSERT_FALSE(reader.Parse(text, 6));
    const char withZero[] = "{\"v\":\"a\\u0000b\"}";
    ASSERT_TRUE(reader.Parse(withZero, sizeof withZero - 1));
    EXPECT_EQ(Member(reader, "v"), std::string("a\0b", 3));
}

TEST(JSONObjectReaderTest, NestingDeeperThanTheLimitIsRefusedWithoutRecursingOn)
{
    for (const int depth : {JSONObjectReader::kMaxDepth - 1, JSONObjectReader::kMaxDepth + 1, 100000})
    {
        SCOPED_TRACE(depth);
        std::string json = "{\"v\":" + std::string(static_cast<size_t>(depth), '[') +
                           std::string(static_cast<size_t>(depth), ']') + ",\"w\":1}";
        JSONObjectReader reader;
        EXPECT_EQ(reader.Parse(json.data(), json.size()), depth < JSONObjectReader::kMaxDepth);
    }
}

TEST(JSONObjectReaderTest, TheFirstOfRepeatedNamesAnswersAndNamesCompareWhole)
{
    const char json[] = R"({"v":"first","v":"second","vv":"long","":"empty"})";
    JSONObjectReader reader;
    ASSERT_TRUE(reader.Parse(json, sizeof json - 1));
    EXPECT_EQ(Member(reader, "v"), "first");
    EXPECT_EQ(Member(reader, "vv"), "long");
    EXPECT_EQ(Member(reader, ""), "empty");
    EXPECT_EQ(Member(reader, "w"), "<none>");
}
} // namespace
