#include <gtest/gtest.h>

#include <string>

#include "Modules/JSONSerialize/JSONSerializeReader.h"
#include "Modules/JSONSerialize/JSONSerializeWriter.h"

namespace
{
std::string Printed(const JSONSerializeWriter& writer, bool pretty)
{
    EngineString text;
    EXPECT_TRUE(writer.OutputToString(text, pretty));
    return std::string(text.c_str(), text.size());
}

// A device description as the input back ends write theirs.
void WriteDescriptor(JSONSerializeWriter& writer)
{
    writer.WriteString("interface", EngineString("SDL"));
    writer.WriteString("type", EngineString("Mouse"));
    writer.WriteString("product", EngineString("Pad \"2\"\\\n"));
    writer.WriteInt("numButtons", 255);
    writer.WriteBool("hasVerticalScrollWheel", true);
    writer.WriteInt("offset", -9000000000LL);
}

TEST(JSONSerializeWriterTest, MembersArePrintedInCallOrderCompactOrIndented)
{
    JSONSerializeWriter writer;
    WriteDescriptor(writer);
    EXPECT_EQ(Printed(writer, false), "{\"interface\":\"SDL\",\"type\":\"Mouse\",\"product\":\"Pad \\\"2\\\"\\\\\\n\","
                                      "\"numButtons\":255,\"hasVerticalScrollWheel\":true,\"offset\":-9000000000}");
    EXPECT_EQ(Printed(writer, true), "{\n"
                                     "    \"interface\": \"SDL\",\n"
                                     "    \"type\": \"Mouse\",\n"
                                     "    \"product\": \"Pad \\\"2\\\"\\\\\\n\",\n"
                                     "    \"numButtons\": 255,\n"
                                     "    \"hasVerticalScrollWheel\": true,\n"
                                     "    \"offset\": -9000000000\n"
                                     "}");
}

TEST(JSONSerializeWriterTest, ARootNameHoldsTheFieldsAndEmptyDocumentsPrintAsAnEmptyObject)
{
    JSONSerializeWriter named(7, "device");
    named.WriteBool("attached", false);
    EXPECT_EQ(Printed(named, false), "{\"device\":{\"attached\":false}}");
    EXPECT_EQ(named.GetFlags(), 7u);
    const JSONSerializeWriter empty;
    EXPECT_EQ(Printed(empty, false), "{}");
}

// The strings are copied: the caller's text may go at once; a NUL byte and
// control bytes are escaped, not cut off.
TEST(JSONSerializeWriterTest, StringsAreCopiedWithEveryByte)
{
    JSONSerializeWriter writer;
    {
        EngineString passing(std::string("a\0b\x01", 4).c_str(), 4);
        writer.WriteString("bytes", passing);
        passing = EngineString("changed");
    }
    EXPECT_EQ(Printed(writer, false), "{\"bytes\":\"a\\u0000b\\u0001\"}");

    JSONSerializeReader reader;
    const std::string printed = Printed(writer, false);
    ASSERT_TRUE(reader.Parse(printed.data(), printed.size()));
    const EngineString back = reader.GetRoot().FindMember("bytes").GetString();
    EXPECT_EQ(std::string(back.c_str(), back.size()), std::string("a\0b\x01", 4));
}

TEST(JSONSerializeReaderTest, MembersAreFoundByNameWithTheirTypes)
{
    JSONSerializeReader reader;
    const std::string text = " {\"guid\":\"030000\",\"on\":true,\"n\":-12,\"big\":18446744073709551615,"
                             "\"r\":0.25,\"list\":[1],\"inner\":{\"x\":1},\"none\":null,\"guid\":\"second\"} \n";
    ASSERT_TRUE(reader.Parse(text.data(), text.size()));
    const JSONValue root = reader.GetRoot();
    ASSERT_TRUE(root.IsObject());
    EXPECT_STREQ(root.FindMember("guid").GetString().c_str(), "030000") << "the first of a repeated name";
    EXPECT_TRUE(root.FindMember("on").GetBool());
    EXPECT_EQ(root.FindMember("n").GetInt64(), -12);
    EXPECT_STREQ(root.FindMember("big").GetIntegerText().c_str(), "18446744073709551615");
    EXPECT_TRUE(root.FindMember("r").IsNumber());
    EXPECT_FALSE(root.FindMember("r").IsInteger());
    EXPECT_EQ(root.FindMember("r").GetDouble(), 0.25);
    EXPECT_TRUE(root.FindMember("inner").FindMember("x").IsInteger());
    EXPECT_TRUE(root.FindMember("missing").IsNull());
    EXPECT_TRUE(root.FindMember("list").FindMember("x").IsNull()) << "an array has no members";
    EXPECT_TRUE(root.FindMember("guid").FindMember("x").IsNull()) << "nor has a string";
    EXPECT_FALSE(root.FindMember("none").IsNull()) << "a JSON null is a member that exists";
    EXPECT_STREQ(root.FindMember("n").GetString().c_str(), "") << "another type gives the empty value";
    EXPECT_TRUE(JSONValue().FindMember("x").IsNull());
}

TEST(JSONSerializeReaderTest, TextsThatAreNotOneJSONValueAreRefused)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"truncated", "{\"a\":\"b"},
        {"trailing text", "{} x"},
        {"two values", "{}{}"},
        {"bad escape", "[\"\\q\"]"},
        {"raw control byte", std::string("[\"a\x01\"]")},
        {"NUL after the value", std::string("{}\0", 3)},
        {"text after a NUL", std::string("{} \0{}", 6)},
        {"NUL inside a string", std::string("[\"a\0b\"]", 7)},
        {"unclosed nesting", std::string(100000, '[')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        JSONSerializeReader reader;
        EXPECT_FALSE(reader.Parse(c.text.data(), c.text.size()));
        EXPECT_TRUE(reader.GetRoot().IsNull());
    }
    // Deep nesting that closes is read without recursion.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    JSONSerializeReader reader;
    EXPECT_TRUE(reader.Parse(deep.data(), deep.size()));
    EXPECT_FALSE(reader.Parse(nullptr, 0));
}
} // namespace
