#include "Runtime/Player/BootConfig.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/EngineString.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
class BootConfigTest : public ::testing::Test
{
protected:
    void TearDown() override { ClearBootConfig(); }
    void Parse(const std::string& text) { ParseBootConfig(text.data(), text.size()); }
};

TEST_F(BootConfigTest, KeysKeepTheirValuesInOrder)
{
    Parse("scripting-runtime-version=latest\r\n"
          "  gfx-enable-jobs = 1 \n"
          "mono-codegen=aotgen\n"
          "mono-codegen=jit\n"
          "no equals sign\n"
          "=value without key\n"
          "empty=\n"
          "last=no newline");
    struct Case
    {
        const char* key;
        size_t index;
        const char* value;
    };
    const Case cases[] = {
        {"scripting-runtime-version", 0, "latest"},
        {"gfx-enable-jobs", 0, "1"},
        {"mono-codegen", 0, "aotgen"},
        {"mono-codegen", 1, "jit"},
        {"mono-codegen", 2, nullptr},
        {"empty", 0, ""},
        {"last", 0, "no newline"},
        {"no equals sign", 0, nullptr},
        {"", 0, nullptr},
        {"missing", 0, nullptr},
        {nullptr, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key != nullptr ? c.key : "(null)") + " " + std::to_string(c.index));
        const char* value = GetBootConfigValue(c.key, c.index);
        if (c.value == nullptr)
            EXPECT_EQ(value, nullptr);
        else
            EXPECT_STREQ(value, c.value);
    }
    EXPECT_TRUE(BootConfigHasValue("mono-codegen", "jit"));
    EXPECT_TRUE(BootConfigHasValue("mono-codegen", "aotgen"));
    EXPECT_FALSE(BootConfigHasValue("mono-codegen", "aot"));
    EXPECT_FALSE(BootConfigHasValue(nullptr, "x"));
}

TEST_F(BootConfigTest, AFileReplacesTheOptionsAndNoFileLeavesNone)
{
    const orvix::test::TemporaryFolder folder;
    Parse("stale=1\n");
    EXPECT_FALSE(LoadBootConfig(EngineString(folder.Path().c_str())));
    EXPECT_EQ(GetBootConfigValue("stale", 0), nullptr);

    folder.WriteFile("boot.config", "scripting-runtime-version=legacy\n");
    EXPECT_TRUE(LoadBootConfig(EngineString(folder.Path().c_str())));
    EXPECT_STREQ(GetBootConfigValue("scripting-runtime-version", 0), "legacy");
}

// Bytes that are not text still give lines and never read past the end.
TEST_F(BootConfigTest, BinaryInputIsReadWithinItsLength)
{
    const std::string bytes("a=\0b\n\xFF\xFE=\x01\n=\n\n", 13);
    Parse(bytes);
    const char* value = GetBootConfigValue("a", 0);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(value), "") << "the value ends at the embedded NUL when read as text";
    EXPECT_STREQ(GetBootConfigValue("\xFF\xFE", 0), "\x01");
    Parse(std::string());
    EXPECT_EQ(GetBootConfigValue("a", 0), nullptr);
}
} // namespace
