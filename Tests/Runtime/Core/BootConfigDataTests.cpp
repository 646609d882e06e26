#include "Runtime/Core/BootConfigData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/Runtime/Core/AllocationFailure.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using Values = std::vector<std::string>;

Values ValuesOf(const BootConfigData& data, const char* key)
{
    Values values;
    for (size_t i = 0; const char* value = data.GetValue(key, i); ++i)
        values.emplace_back(value);
    return values;
}

Values KeysOf(const BootConfigData& data)
{
    Values keys;
    for (size_t i = 0; const char* key = data.GetKey(i); ++i)
        keys.emplace_back(key);
    return keys;
}

void ParseText(BootConfigData& data, const std::string& text, std::vector<const char*> arguments = {})
{
    arguments.insert(arguments.begin(), "player");
    data.InitFromText(arguments.data(), static_cast<int32_t>(arguments.size()), text.data(), text.size());
}

struct KeyValues
{
    const char* key;
    Values values;
};

struct TextCase
{
    const char* name;
    std::string text;
    Values keys;
    std::vector<KeyValues> expected;
};

TEST(BootConfigDataTest, TheTextSyntaxGivesKeysAndValuesInOrder)
{
    const TextCase cases[] = {
        {"inner blanks kept, trailing dropped", "name = a  b \t\nnext=1\n", {"name", "next"},
         {{"name", {"a  b"}}, {"next", {"1"}}}},
        {"inner blanks kept, trailing dropped (CRLF)", "name = a  b \t\r\nnext=1\r\n", {"name", "next"},
         {{"name", {"a  b"}}, {"next", {"1"}}}},
        {"blanks inside a key stay", "my key =v\n", {"my key"}, {{"my key", {"v"}}}},
        {"equals signs inside a value stay", "path=a=b=\n", {"path"}, {{"path", {"a=b="}}}},
        {"no comments", "# note=1\n", {"# note"}, {{"# note", {"1"}}}},
        {"a key-only line takes the next line", "single\nother=1\n", {"single"}, {{"single", {"other=1"}}, {"other", {}}}},
        {"a key-only line before CRLF gets an empty value", "single\r\nother=1\r\n", {"single", "other"},
         {{"single", {""}}, {"other", {"1"}}}},
        {"a key alone on the last line with a break", "a=1\nlast\n", {"a", "last"}, {{"last", {""}}}},
        {"a key alone at the very end has no value", "a=1\nlast", {"a", "last"}, {{"last", {}}}},
        {"a repeated key keeps its values", "a=1\nA=2\nb=3\na=4\n", {"a", "b"}, {{"a", {"1", "2", "4"}}, {"b", {"3"}}}},
        {"empty text", "", {}, {}},
        {"white space only", " \n\r\n\t\v\f", {}, {}},
        {"no final newline", "a=1\nb=two", {"a", "b"}, {{"b", {"two"}}}},
        {"an empty value is a value", "a=\n", {"a"}, {{"a", {""}}}},
        {"the text ends at a NUL", std::string("a=1\0b=2\n", 8), {"a"}, {{"a", {"1"}}, {"b", {}}}},
        {"several empty lines at the end", "a=1\n\n\n\n", {"a"}, {{"a", {"1"}}}},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BootConfigData data;
        ParseText(data, c.text);
        EXPECT_EQ(KeysOf(data), c.keys);
        for (const KeyValues& expected : c.expected)
        {
            SCOPED_TRACE(expected.key);
            EXPECT_EQ(ValuesOf(data, expected.key), expected.values);
            EXPECT_EQ(data.GetValueCount(expected.key), expected.values.size());
        }
    }
}

struct CommandLineCase
{
    const char* name;
    std::string text;
    std::vector<const char*> arguments;
    std::vector<KeyValues> expected;
};

TEST(BootConfigDataTest, TheCommandLineIsMergedAfterTheText)
{
    const CommandLineCase cases[] = {
        {"an option replaces the file's values", "a=1\na=2\n", {"-a", "3"}, {{"a", {"3"}}}},
        {"an option without value leaves the key without values", "a=1\n", {"-a"}, {{"a", {}}}},
        {"arguments before the first option go to the empty key", "", {"x", "y", "-k", "v"},
         {{"", {"x", "y"}}, {"k", {"v"}}}},
        {"a negative number and a lone dash are values", "", {"-screen-width", "-5", "-"},
         {{"screen-width", {"-5", "-"}}}},
        {"options ignore case against the file", "Screen-Width=800\n", {"-SCREEN-WIDTH", "1024"},
         {{"screen-width", {"1024"}}}},
        {"several values", "", {"-k", "a", "b"}, {{"k", {"a", "b"}}}},
        {"merged after a key left open at the end", "open", {"-k", "v"}, {{"open", {}}, {"k", {"v"}}}},
    };
    for (const CommandLineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BootConfigData data;
        ParseText(data, c.text, c.arguments);
        for (const KeyValues& expected : c.expected)
        {
            SCOPED_TRACE(expected.key);
            EXPECT_TRUE(data.HasKey(expected.key));
            EXPECT_EQ(ValuesOf(data, expected.key), expected.values);
        }
    }
}

TEST(BootConfigDataTest, KeysIgnoreCaseOverTheirWholeLength)
{
    BootConfigData data;
    ParseText(data, "Single-Instance=1\nmono=x\n");
    EXPECT_TRUE(data.HasKey("single-instance"));
    EXPECT_TRUE(data.HasKey("SINGLE-INSTANCE"));
    EXPECT_FALSE(data.HasKey("single-instanc"));
    EXPECT_FALSE(data.HasKey("mono-codegen"));
    EXPECT_FALSE(data.HasKey(nullptr));
    EXPECT_EQ(data.GetValue(nullptr, 0), nullptr);
    EXPECT_EQ(data.GetKeyCount(), 2u);
}

TEST(BootConfigDataTest, AppendSetAndGetValues)
{
    BootConfigData data;
    data.Append(nullptr, 0, "v", 1);
    EXPECT_EQ(data.GetKeyCount(), 0u);
    data.Append("k", 1, nullptr, 0);
    EXPECT_TRUE(data.HasKey("k"));
    EXPECT_EQ(data.GetValueCount("k"), 0u);
    data.Append("k", 1, "a", 1);
    data.Append("K", 1, "bc", 2);
    const char* out[4] = {};
    EXPECT_EQ(data.GetValues("k", out, 4), 2u);
    EXPECT_STREQ(out[0], "a");
    EXPECT_STREQ(out[1], "bc");
    EXPECT_EQ(data.GetValues("k", out, 1), 1u);
    EXPECT_EQ(data.GetValues("k", out, 0), 0u);
    EXPECT_EQ(data.GetValues("missing", out, 4), 0u);
    data.Set("k", 1, "z", 1);
    EXPECT_EQ(ValuesOf(data, "k"), Values{"z"});
    data.Set("k", 1, nullptr, 0);
    EXPECT_TRUE(data.HasKey("k"));
    EXPECT_EQ(data.GetValueCount("k"), 0u);
    EXPECT_EQ(data.GetKey(1), nullptr);
}

// Far more keys than the store is made for still read back in order, and in
// time: the lookups must not walk the list.
TEST(BootConfigDataTest, ManyKeysAreFoundAndKeepTheirOrder)
{
    std::string text;
    constexpr int kCount = 200000;
    for (int i = 0; i < kCount; ++i)
        text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    BootConfigData data;
    ParseText(data, text);
    ASSERT_EQ(data.GetKeyCount(), size_t(kCount));
    for (int i : {0, 1, 63, 64, 12345, kCount - 1})
    {
        const std::string key = "KEY" + std::to_string(i);
        ASSERT_STREQ(data.GetValue(key.c_str(), 0), std::to_string(i).c_str());
    }
    EXPECT_STREQ(data.GetKey(kCount - 1), ("key" + std::to_string(kCount - 1)).c_str());
}

TEST(BootConfigDataTest, TheWriterGivesOneLinePerValue)
{
    const orvix::test::TemporaryFolder folder;
    BootConfigData data;
    data.Append("a", 1, "1", 1);
    data.Append("a", 1, "2", 1);
    data.Append("b", 1, nullptr, 0);
    const std::string path = folder.PathOf("boot.config");
    ASSERT_TRUE(data.WriteToFile(path.c_str()));
    EXPECT_EQ(orvix::test::TemporaryFolder::ReadFile(path), "a=1\na=2\nb=\n");
    EXPECT_FALSE(data.WriteToFile(folder.PathOf("missing/boot.config").c_str()));
}

// The stack and the heap buffer read the same bytes.
TEST(BootConfigDataTest, FilesOnEitherSideOfTheStackBufferReadAlike)
{
    const orvix::test::TemporaryFolder folder;
    for (size_t size : {size_t(1998), size_t(1999), size_t(3 << 20)})
    {
        SCOPED_TRACE(size);
        std::string text = "first=1\nlast=";
        text += std::string(size - text.size(), 'x');
        const std::string path = folder.WriteFile("boot.config", text);
        BootConfigData data;
        const char* arguments[] = {"player", "-extra"};
        ASSERT_TRUE(data.InitFromFile(arguments, 2, path.c_str()));
        EXPECT_STREQ(data.GetValue("first", 0), "1");
        ASSERT_NE(data.GetValue("last", 0), nullptr);
        EXPECT_EQ(std::string(data.GetValue("last", 0)).size(), size - 13);
        EXPECT_TRUE(data.HasKey("extra"));
    }
}

TEST(BootConfigDataTest, FilesThatCannotBeReadLeaveTheStoreAlone)
{
    const orvix::test::TemporaryFolder folder;
    BootConfigData data;
    const char* arguments[] = {"player", "-k"};
    EXPECT_FALSE(data.InitFromFile(arguments, 2, folder.PathOf("missing").c_str()));
    // A folder opens, but is no file: nothing is read and no buffer is asked for.
    {
        orvix::test::EngineMessageCapture capture;
        EXPECT_FALSE(data.InitFromFile(arguments, 2, folder.Path().c_str()));
        EXPECT_TRUE(capture.ConsoleLines().empty());
        EXPECT_TRUE(capture.Messages().empty());
    }
    EXPECT_FALSE(data.InitFromFile(arguments, 2, nullptr));
    EXPECT_EQ(data.GetKeyCount(), 0u);
}

TEST(BootConfigDataTest, AHeapBufferThatCannotBeHadLeavesTheStoreAlone)
{
    const orvix::test::TemporaryFolder folder;
    const std::string path = folder.WriteFile("boot.config", "a=" + std::string(5000, 'x'));
    BootConfigData data;
    const char* arguments[] = {"player"};
    {
        ScopedAllocationFailure failure;
        EXPECT_FALSE(data.InitFromFile(arguments, 1, path.c_str()));
    }
    EXPECT_EQ(data.GetKeyCount(), 0u);
}

TEST(BootConfigDataTest, TheGlobalStoreAnswersTheGlobalReaders)
{
    const orvix::test::TemporaryFolder folder;
    folder.WriteFile("boot.config", "mono-codegen=AOTGEN\nwait-for-native-debugger=yes\ncount=12\nbad=x\n");
    const char* arguments[] = {"player", "-single-instance"};
    GetBootConfig().Clear();
    ASSERT_TRUE(InitBootConfigFromFileFormatted(arguments, 2, "%s/%s", folder.Path().c_str(), "boot.config"));
    EXPECT_FALSE(InitBootConfigFromFileFormatted(arguments, 2, "%s/%s", folder.Path().c_str(), "none"));
    EXPECT_TRUE(BootConfigValueIs("mono-codegen", "aotgen"));
    EXPECT_FALSE(BootConfigValueIs("mono-codegen", "aot"));
    EXPECT_FALSE(BootConfigValueIs("single-instance", ""));
    EXPECT_TRUE(HasBootConfigKey("single-instance"));
    EXPECT_STREQ(GetBootConfigValue("count"), "12");

    EXPECT_TRUE(BootConfigParameter<bool>("wait-for-native-debugger", false).Get());
    EXPECT_TRUE(BootConfigParameter<bool>("single-instance", false).Get()) << "a key without values reads as true";
    EXPECT_FALSE(BootConfigParameter<bool>("missing", false).Get());
    EXPECT_EQ(BootConfigParameter<int32_t>("count", 3).Get(), 12);
    EXPECT_EQ(BootConfigParameter<int32_t>("bad", 3).Get(), 3);
    EXPECT_EQ(BootConfigParameter<int32_t>("single-instance", 3).Get(), 3);
    EXPECT_EQ(BootConfigParameter<uint64_t>("count", 3).Get(), 12u);
    EXPECT_EQ(BootConfigParameter<int64_t>("missing", -4).Get(), -4);
    GetBootConfig().Clear();
}

TEST(BootConfigDataTest, BoolOptionsReadTheirWordsInAnyCase)
{
    const struct
    {
        const char* text;
        bool defaultValue;
        bool expected;
    } cases[] = {
        {"true", false, true}, {"YES", false, true},  {"1", false, true},    {"False", true, false},
        {"no", true, false},   {"0", true, false},    {"maybe", true, true}, {"maybe", false, false},
        {"", true, true},      {"10", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        BootConfigData data;
        data.Append("flag", 4, c.text, std::char_traits<char>::length(c.text));
        EXPECT_EQ(BootConfigParameter<bool>("flag", c.defaultValue, data).Get(), c.expected);
    }
}
} // namespace
