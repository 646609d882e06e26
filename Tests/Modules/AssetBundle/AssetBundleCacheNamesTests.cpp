#include <gtest/gtest.h>

#include <string>

#include "Modules/AssetBundle/AssetBundleCacheNames.h"
#include "Platform/Linux/Sha1.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/Hash128.h"

namespace
{
Hash128 CountingHash()
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    Hash128 hash;
    hash.SetBytes(bytes);
    return hash;
}

std::string VersionFolder(const char* url, const char* name, const Hash128& hash)
{
    return GetCachedVersionFolder(EngineString(url), EngineString(name), hash).c_str();
}

struct FolderCase
{
    const char* url;
    const char* name;
    const char* folder;
};

TEST(CachedVersionFolderTest, NamesTheBundleFolderFromTheNameOrTheUrlsLastComponent)
{
    const FolderCase cases[] = {
        {"https://example.com/dl/Level1.Bundle?x=1", "", "Level1/000102030405060708090a0b0c0d0e0f"},
        {"https://example.com/dl/Level1.Bundle?x=1", "Level1.Bundle", "Level1/000102030405060708090a0b0c0d0e0f"},
        {"https://other.org/z/q.pak", "Level1.Bundle", "Level1/000102030405060708090a0b0c0d0e0f"},
        {"", "Level1.Bundle", "Level1/000102030405060708090a0b0c0d0e0f"},
        {"http://h/bundles/level1.pak?v=3", "", "level1/000102030405060708090a0b0c0d0e0f"},
        // Backslashes of a URL separate components; a query's dots are cut first.
        {"C:\\games\\dl\\Level2.bundle", "", "Level2/000102030405060708090a0b0c0d0e0f"},
        {"http://h/dl/Level3?v=1.2", "", "Level3/000102030405060708090a0b0c0d0e0f"},
        // A name with '/' gives nested folders; only its last extension goes.
        {"", "worlds/a.b/level.bundle", "worlds/a.b/level/000102030405060708090a0b0c0d0e0f"},
        {"", "plain", "plain/000102030405060708090a0b0c0d0e0f"},
    };
    for (const FolderCase& c : cases)
        EXPECT_EQ(VersionFolder(c.url, c.name, CountingHash()), c.folder) << c.url << " | " << c.name;
}

TEST(CachedVersionFolderTest, ANameThatCouldLeaveTheCacheFolderHasNoFolder)
{
    const FolderCase cases[] = {
        {"", "../victim.bundle", ""},
        {"", "..\\victim.bundle", ""},
        {"", "a\\..\\..\\victim", ""},
        {"", "a/..\\..\\victim", ""},
        {"", "\\etc\\passwd", ""},
        {"", "a\\\\b", ""},
        {"", "a/../../victim", ""},
        {"", "./here", ""},
        {"", "/etc/passwd", ""},
        {"", "a//b", ""},
        {"", "a/", ""},
        {"", "..", ""},
        {"", "a/..", ""},
        // The extension's removal can make a dot component.
        {"", "a/...bundle", ""},
        {"", ".bundle", ""},
        {"http://h/dl/..?x=1", "", ""},
        {"http://h/dl/...pak", "", ""},
        {"http://h/dl/", "", ""},
        {"http://h/dl/?x=1", "", ""},
    };
    for (const FolderCase& c : cases)
        EXPECT_EQ(VersionFolder(c.url, c.name, CountingHash()), c.folder) << c.url << " | " << c.name;
    const EngineString withNul("a\0b", 3);
    EXPECT_TRUE(GetCachedVersionFolder(EngineString(), withNul, CountingHash()).empty());
}

TEST(CachedVersionFolderTest, SafeNamesKeepDotsInsideComponents)
{
    const char* safe[] = {"a", "a/b", "a.b", "..a", "a..", "a/.hidden", "a b/c"};
    for (const char* name : safe)
        EXPECT_TRUE(IsSafeCacheBundleName(EngineString(name))) << name;
    const char* unsafe[] = {"",      ".",      "..",     "/a",     "a/",      "a//b",  "a/./b",
                            "a/../b", "../a",  "..\\a", "\\a",   "a\\",   "a\\..", "a\\.\\b"};
    for (const char* name : unsafe)
        EXPECT_FALSE(IsSafeCacheBundleName(EngineString(name))) << name;
}

TEST(LegacyCacheNameTest, IsTheDigestOfTheLastUrlComponentThenTheNonZeroHash)
{
    const std::string digest = ComputeSHA1Hex("Level1.Bundle", 13).c_str();
    ASSERT_EQ(digest.size(), 40u);
    const EngineString url("https://example.com/dl/Level1.Bundle?x=1");
    EXPECT_EQ(std::string(GetLegacyCacheName(url, CountingHash()).c_str()),
              digest + "000102030405060708090a0b0c0d0e0f");
    EXPECT_EQ(std::string(GetLegacyCacheName(url, Hash128()).c_str()), digest);
    EXPECT_EQ(std::string(GetLegacyCacheName(EngineString("Level1.Bundle"), Hash128()).c_str()), digest);
}
} // namespace
