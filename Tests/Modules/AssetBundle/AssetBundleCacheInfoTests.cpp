#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundleCacheInfo.h"
#include "Runtime/Core/EngineString.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::TemporaryFolder;

std::vector<std::string> Strings(const EngineStringVector& names)
{
    std::vector<std::string> out;
    for (const EngineString& name : names)
        out.emplace_back(name.c_str(), name.size());
    return out;
}

EngineStringVector Names(std::initializer_list<const char*> names)
{
    EngineStringVector out;
    for (const char* name : names)
        out.emplace_back(name);
    return out;
}

TEST(VersionInfoTest, AVersionStoredAtATenDigitTimeHasTheTwentyThreeByteInfo)
{
    TemporaryFolder folder;
    EXPECT_EQ(WriteVersionInfo(EngineString(folder.Path().c_str()), Names({"__data"}), 1700000000), 23);
    EXPECT_EQ(TemporaryFolder::ReadFile(folder.PathOf("__info")), "-1\n1700000000\n1\n__data\n");
}

TEST(VersionInfoTest, TimesPast2038AreWrittenAndReadInFull)
{
    TemporaryFolder folder;
    const EngineString path(folder.Path().c_str());
    const int64_t time = 4102444800; // 2100-01-01
    ASSERT_GT(WriteVersionInfo(path, Names({"__data", "extra"}), time), 0);
    EXPECT_EQ(TemporaryFolder::ReadFile(folder.PathOf("__info")), "-1\n4102444800\n2\n__data\nextra\n");
    int64_t read = 0;
    EngineStringVector files;
    ASSERT_TRUE(ReadVersionInfo(path, &read, &files));
    EXPECT_EQ(read, time);
    EXPECT_EQ(Strings(files), (std::vector<std::string>{"__data", "extra"}));
}

TEST(VersionInfoTest, AFailedWriteAnswersZero)
{
    TemporaryFolder folder;
    EXPECT_EQ(WriteVersionInfo(EngineString(folder.PathOf("missing/folder").c_str()), Names({"__data"}), 5), 0);
}

struct InfoCase
{
    const char* description;
    std::string text;
    bool validWithFiles;
    bool validWithoutFiles;
    bool hasTime;
    int64_t time;
    std::vector<std::string> files;
};

const InfoCase kInfoCases[] = {
    {"the stored form", "-1\n1700000000\n1\n__data\n", true, true, true, 1700000000, {"__data"}},
    {"empty lines are skipped", "\n-1\n\n1700000000\n1\n\n__data", true, true, true, 1700000000, {"__data"}},
    {"a count of 2 with one name", "-1\n1700000000\n2\n__data\n", false, true, true, 1700000000, {}},
    {"a foreign first line", "5\n1700000000\n1\n__data\n", false, false, false, 0, {}},
    {"a count of 0 and nothing after it", "-1\n1700000000\n0\n", false, true, true, 1700000000, {}},
    {"a count of 0 and a line after it", "-1\n1700000000\n0\nx\n", true, true, true, 1700000000, {}},
    {"a negative count", "-1\n1700000000\n-3\n__data\n", false, true, true, 1700000000, {}},
    {"a count larger than the names present",
     "-1\n1700000000\n2147483647\n__data\n",
     false,
     true,
     true,
     1700000000,
     {}},
    {"a count beyond 32 bits", "-1\n1700000000\n99999999999999\n__data\n", false, true, true, 1700000000, {}},
    {"an empty file", "", false, false, false, 0, {}},
    {"only the marker", "-1\n", false, false, false, 0, {}},
    {"cut after the time", "-1\n1700000000", false, false, true, 1700000000, {}},
    {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false, false, false, 0, {}},
    {"text without numbers", "hello\nworld\n2\na\nb\n", false, false, false, 0, {}},
};

TEST(VersionInfoTest, ReadsOnlyWellFormedInfos)
{
    for (const InfoCase& c : kInfoCases)
    {
        TemporaryFolder folder;
        folder.WriteFile("__info", c.text);
        const EngineString path(folder.Path().c_str());
        int64_t time = -99;
        EngineStringVector files;
        EXPECT_EQ(ReadVersionInfo(path, &time, &files), c.validWithFiles) << c.description;
        if (c.validWithFiles)
        {
            EXPECT_EQ(Strings(files), c.files) << c.description;
        }
        EXPECT_EQ(ReadVersionInfo(path, nullptr, nullptr), c.validWithoutFiles) << c.description;
        int64_t onlyTime = -99;
        EXPECT_EQ(ReadVersionInfoTime(path, onlyTime), c.hasTime) << c.description;
        EXPECT_EQ(onlyTime, c.hasTime ? c.time : -99) << c.description;
    }
}

TEST(VersionInfoTest, AMissingInfoIsNotValid)
{
    TemporaryFolder folder;
    int64_t time = 0;
    EXPECT_FALSE(ReadVersionInfo(EngineString(folder.Path().c_str()), &time, nullptr));
    EXPECT_FALSE(ReadVersionInfoTime(EngineString(folder.Path().c_str()), time));
}

TEST(CacheHeaderTest, HoldsTheExpirationTimeTheFormatAndTheOldestTime)
{
    EXPECT_STREQ(FormatCacheHeader(1712960000, 0).c_str(), "1712960000\n1\n0\n");
    EXPECT_STREQ(FormatCacheHeader(4102444800, 1700000000).c_str(), "4102444800\n1\n1700000000\n");

    TemporaryFolder folder;
    const EngineString path(folder.Path().c_str());
    ASSERT_TRUE(WriteCacheHeaderFile(path, 4102444800, 7));
    int64_t expiration = 0;
    ASSERT_TRUE(ReadCacheHeader(path, expiration));
    EXPECT_EQ(expiration, 4102444800);
}

TEST(CacheHeaderTest, OnlyTheFirstLineIsReadAndAnEmptyHeaderGivesNothing)
{
    struct HeaderCase
    {
        std::string text;
        bool read;
        int64_t expiration;
    };
    const HeaderCase cases[] = {
        {"100\n1\n0\n", true, 100}, {"\n\n200", true, 200},    {"", false, -5},
        {"\n\n\n", false, -5},      {"junk\n1\n0\n", true, 0},
    };
    for (const HeaderCase& c : cases)
    {
        int64_t expiration = -5;
        EXPECT_EQ(ParseCacheHeader(c.text.data(), c.text.size(), expiration), c.read) << c.text;
        EXPECT_EQ(expiration, c.expiration) << c.text;
    }
}
} // namespace
