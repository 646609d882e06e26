// SDL's controller-mapping text taken apart and written back, and the
// fields read from JSON objects.
#include "Platform/Linux/SDLGamepadMapping.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Tests/Support/EngineMessageCapture.h"

namespace
{
using orvix::test::EngineMessageCapture;

std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

// The non-empty fields by name.
std::map<std::string, std::string> Fields(const GamepadMapping& mapping)
{
    std::map<std::string, std::string> fields;
    for (size_t i = 0; i < kGamepadMappingFieldCount; ++i)
    {
        const EngineString& value = GamepadMappingField(mapping, i);
        if (!value.empty())
            fields[kGamepadMappingFieldNames[i]] = S(value);
    }
    return fields;
}

using FieldMap = std::map<std::string, std::string>;

TEST(GamepadMappingTest, TextsParseIntoTheirFields)
{
    const struct
    {
        const char* text;
        FieldMap fields;
    } cases[] = {
        {"g,n,a:b0,b:b1", {{"guid", "g"}, {"name", "n"}, {"a", "b0"}, {"b", "b1"}}},
        {"g,n,a:b0,b:b1,", {{"guid", "g"}, {"name", "n"}, {"a", "b0"}, {"b", "b1"}}},
        {",,g,,n,,a:b0", {{"guid", "g"}, {"name", "n"}, {"a", "b0"}}},
        {"g,n,a:b0,a:b2", {{"guid", "g"}, {"name", "n"}, {"a", "b2"}}},
        {"g,n,guide:,x:b2:c", {{"guid", "g"}, {"name", "n"}, {"x", "b2:c"}}},
        {"g,n,:b0,nocolon,platform:Linux,guid:other,name:other", {{"guid", "g"}, {"name", "n"}}},
        {"g,n,dpup:h0.1,dpdown:h0.4,lefttrigger:a2,righttrigger:a5,leftx:a0,rightstick:b10",
         {{"guid", "g"},
          {"name", "n"},
          {"dpup", "h0.1"},
          {"dpdown", "h0.4"},
          {"lefttrigger", "a2"},
          {"righttrigger", "a5"},
          {"leftx", "a0"},
          {"rightstick", "b10"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const GamepadMappingPtr mapping = ParseGamepadMapping(EngineString(c.text));
        ASSERT_TRUE(mapping);
        EXPECT_EQ(Fields(*mapping), c.fields);
    }
}

TEST(GamepadMappingTest, FewerThanThreePartsAreAnErrorWithTheText)
{
    for (const char* text : {"g,n", "g,n,", ",,g,,,n", "", ","})
    {
        SCOPED_TRACE(text);
        EngineMessageCapture capture;
        EXPECT_FALSE(ParseGamepadMapping(EngineString(text)));
        ASSERT_EQ(capture.Messages().size(), 1u);
        // The log appends the (empty) stack trace after a line feed.
        const std::string& message = capture.Messages()[0].text;
        EXPECT_EQ(message.substr(0, message.find('\n')),
                  std::string("Error parsing SDL gamepad configuration string '") + text + "'");
        EXPECT_NE(capture.Messages()[0].mode & kLogModeError, 0);
    }
}

TEST(GamepadMappingTest, WritingGivesEveryFieldAndReadsBackTheSame)
{
    const GamepadMappingPtr mapping = ParseGamepadMapping(EngineString("g,n,a:b0,b:b1"));
    ASSERT_TRUE(mapping);
    EXPECT_EQ(S(WriteGamepadMapping(*mapping)),
              "g,n,leftx:,lefty:,lefttrigger:,rightx:,righty:,righttrigger:,dpdown:,dpup:,dpleft:,dpright:,a:b0,b:b1,"
              "x:,y:,leftshoulder:,rightshoulder:,back:,guide:,start:,leftstick:,rightstick:,");

    GamepadMapping full;
    for (size_t i = 0; i < kGamepadMappingFieldCount; ++i)
        GamepadMappingField(full, i) = EngineString(("v" + std::to_string(i)).c_str());
    const GamepadMappingPtr again = ParseGamepadMapping(WriteGamepadMapping(full));
    ASSERT_TRUE(again);
    EXPECT_EQ(Fields(*again), Fields(full));
}

TEST(GamepadMappingTest, JSONMembersBecomeTextsByTheirKind)
{
    const char* json = R"({"guid":"030000005e0400008e02000000000000","name":true,"a":12,"b":-3.5,)"
                       R"("x":null,"y":[1,"b3"],"leftx":{"a":"b0"},"righty":false,"back":"b\u0036",)"
                       R"("start":1e2,"guide":"first","guide":"second","unknown":"b9"})";
    GamepadMapping mapping;
    GamepadMappingField(mapping, 22) = EngineString("stale");
    ASSERT_TRUE(ReadGamepadMappingJSON(EngineString(json), mapping));
    const FieldMap expected = {{"guid", "030000005e0400008e02000000000000"},
                               {"name", "true"},
                               {"a", "12"},
                               {"b", "-3.500000"},
                               {"righty", "false"},
                               {"back", "b6"},
                               {"start", "100.000000"},
                               {"guide", "first"}};
    EXPECT_EQ(Fields(mapping), expected);
}

TEST(GamepadMappingTest, TextThatIsNoJSONObjectIsAnError)
{
    for (const char* json : {"", "[]", "\"a\"", "{\"a\":\"b0\"", "{\"a\":\"b0\"} trailing", "{a:1}"})
    {
        SCOPED_TRACE(json);
        EngineMessageCapture capture;
        GamepadMapping mapping;
        EXPECT_FALSE(ReadGamepadMappingJSON(EngineString(json), mapping));
        EXPECT_EQ(capture.CountStartingWith("Error parsing SDL gamepad configuration JSON"), 1);
    }
}
} // namespace
