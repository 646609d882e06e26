#include "Runtime/Assets/ApplicationFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::TemporaryFolder;

EngineString E(const std::string& text)
{
    return EngineString(text.data(), text.size());
}

std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void MakeFolders(const std::string& path)
{
    ASSERT_TRUE(CreateDirectoryRecursive(E(path))) << path;
}

// The settings the folder names are read from, installed for one test.
class CompanyProductTest : public ::testing::Test
{
protected:
    void SetUp() override { SetPlayerSettingsInstance(&m_Settings); }
    void TearDown() override { SetPlayerSettingsInstance(nullptr); }

    void SetNames(const std::string& company, const std::string& product)
    {
        m_Settings.companyName = E(company);
        m_Settings.productName = E(product);
    }

    PlayerSettings m_Settings;
};

struct SchemeCase
{
    const char* company;
    const char* product;
    int32_t scheme;
    const char* folder;
    const char* name;
};

TEST_F(CompanyProductTest, SchemesReplaceTheirCharactersWithUnderscores)
{
    const SchemeCase cases[] = {
        {"Acme, Inc.", "My Game 2", 3, "Acme, Inc_/My Game 2", "Acme, Inc__My Game 2"},
        {"Acme, Inc.", "My Game 2", 2, "Acme, Inc_/My Game 2", "Acme, Inc__My Game 2"},
        {"Acme, Inc.", "My Game 2", 1, "Acme_ Inc_/My Game 2", "Acme_ Inc__My Game 2"},
        // The character after a non-alphanumeric one is replaced, not the one itself.
        {"Acme, Inc.", "My Game 2", 0, "Acme,_Inc./My Game 2", "Acme,_Inc._My Game 2"},
        {"a.b", "x", 0, "a._/x", "a.__x"},
        // One character is never changed by the shifted rule.
        {"c", "?", 0, "c/?", "c_?"},
        // Scheme 2 keeps the product as it is; scheme 3 replaces the same twelve bytes in both.
        {"a*b", "p:q|r", 2, "a_b/p:q|r", "a_b_p:q|r"},
        {"a*b", "p:q|r", 3, "a_b/p_q_r", "a_b_p_q_r"},
        {"<>\"%?\\", "x", 3, "______/x", "_______x"},
        // Bytes of 0x80 and above are neither letters nor white space.
        {"\xc3\xa9t\xc3\xa9", "x", 1, "__t__/x", "__t___x"},
        {"\xc3\xa9t\xc3\xa9", "x", 3, "\xc3\xa9t\xc3\xa9/x", "\xc3\xa9t\xc3\xa9_x"},
        {"\xc3\xa9tz", "x", 0, "\xc3__z/x", "\xc3__z_x"},
        {"a\tb", "x", 1, "a\tb/x", "a\tb_x"},
    };
    for (const SchemeCase& c : cases)
    {
        SetNames(c.company, c.product);
        EXPECT_EQ(S(GetCompanyProductFolder(c.scheme)), c.folder) << c.company << " scheme " << c.scheme;
        EXPECT_EQ(S(GetCompanyProductName(c.scheme)), c.name) << c.company << " scheme " << c.scheme;
    }
}

TEST_F(CompanyProductTest, NulIsReplacedByTheForbiddenRuleAndKeepsTheLength)
{
    SetNames(std::string("a\0b", 3), "p");
    EXPECT_EQ(S(GetCompanyProductName(3)), "a_b_p");
    EXPECT_EQ(S(GetCompanyProductName(1)), "a_b_p");
    EXPECT_EQ(S(GetCompanyProductName(0)), std::string("a\0_", 3) + "_p");
}

TEST_F(CompanyProductTest, FindTakesTheFirstSchemeWhoseFolderExists)
{
    SetNames("Acme, Inc.", "My Game 2");
    TemporaryFolder folder;
    EngineString out;

    EXPECT_FALSE(FindCompanyProductFolder(E(folder.Path()), out));
    EXPECT_EQ(S(out), folder.PathOf("Acme, Inc_/My Game 2"));
    EXPECT_FALSE(IsFolder(folder.PathOf("Acme, Inc_"))) << "finding creates nothing";

    MakeFolders(folder.PathOf("Acme_ Inc_/My Game 2"));
    EXPECT_TRUE(FindCompanyProductFolder(E(folder.Path()), out));
    EXPECT_EQ(S(out), folder.PathOf("Acme_ Inc_/My Game 2"));

    MakeFolders(folder.PathOf("Acme,_Inc./My Game 2"));
    EXPECT_TRUE(FindCompanyProductFolder(E(folder.Path()), out));
    EXPECT_EQ(S(out), folder.PathOf("Acme,_Inc./My Game 2")) << "scheme 0 comes first";
}

TEST_F(CompanyProductTest, FindOrCreateMakesOnlySchemeThreeFolders)
{
    SetNames("Acme, Inc.", "My Game 2");
    TemporaryFolder folder;
    const std::string base = folder.PathOf("config");

    EXPECT_EQ(S(FindOrCreateCompanyProductFolder(E(base))), base + "/Acme, Inc_/My Game 2");
    EXPECT_TRUE(IsFolder(base + "/Acme, Inc_/My Game 2"));
    EXPECT_FALSE(IsFolder(base + "/Acme_ Inc_"));

    EXPECT_TRUE(FindOrCreateCompanyProductFolder(EngineString()).empty()) << "no config folder: no path";
}

TEST_F(CompanyProductTest, FindOrCreateFailsWhenAFileBlocksTheFolder)
{
    SetNames("Acme", "Game");
    TemporaryFolder folder;
    folder.WriteFile("Acme", "not a folder");
    EXPECT_TRUE(FindOrCreateCompanyProductFolder(E(folder.Path())).empty());
}

// The user folders are computed once per process, so one configuration
// and cache folder serves every test of this suite.
class UserFoldersTest : public CompanyProductTest
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder = std::make_unique<TemporaryFolder>();
        setenv("XDG_CONFIG_HOME", s_Folder->PathOf("config").c_str(), 1);
        setenv("XDG_CACHE_HOME", s_Folder->PathOf("cache").c_str(), 1);
    }
    static void TearDownTestSuite() { s_Folder.reset(); }

    static std::unique_ptr<TemporaryFolder> s_Folder;
};

std::unique_ptr<TemporaryFolder> UserFoldersTest::s_Folder;

TEST_F(UserFoldersTest, PersistentDataPathCreatesSchemeThreeOnlyWhenNoSchemeFolderExists)
{
    const std::string config = s_Folder->PathOf("config/orvix3d");

    SetNames("Acme, Inc.", "My Game 2");
    EXPECT_EQ(S(GetPersistentDataPath()), config + "/Acme, Inc_/My Game 2");
    EXPECT_TRUE(IsFolder(config + "/Acme, Inc_/My Game 2"));
    EXPECT_EQ(S(GetPersistentDataPath()), config + "/Acme, Inc_/My Game 2") << "found the second time";

    SetNames("Old, Co", "Game");
    MakeFolders(config + "/Old_ Co/Game");
    EXPECT_EQ(S(GetPersistentDataPath()), config + "/Old_ Co/Game");
    EXPECT_FALSE(IsFolder(config + "/Old, Co")) << "the scheme-1 folder is used, nothing is created";
}

TEST_F(UserFoldersTest, CachingFolderNameLooksForOlderSchemesUnderTheUserCacheFolder)
{
    const std::string cache = s_Folder->PathOf("cache/orvix3d");
    SetNames("Acme, Inc.", "My Game 2");
    EXPECT_EQ(S(GetCachingFolderName()), "Acme, Inc__My Game 2");

    MakeFolders(cache + "/Acme_ Inc__My Game 2");
    EXPECT_EQ(S(GetCachingFolderName()), "Acme_ Inc__My Game 2");

    MakeFolders(cache + "/Acme,_Inc._My Game 2");
    EXPECT_EQ(S(GetCachingFolderName()), "Acme,_Inc._My Game 2");
}

TEST_F(UserFoldersTest, TemporaryCachePathIsFoundUnderTheUserCacheFolder)
{
    const std::string cache = s_Folder->PathOf("cache/orvix3d");
    SetNames("Tmp.Co", "P");
    EXPECT_EQ(S(GetTemporaryCachePath()), cache + "/Tmp_Co/P");
    MakeFolders(cache + "/Tmp._o/P");
    EXPECT_EQ(S(GetTemporaryCachePath()), cache + "/Tmp._o/P");
}

TEST_F(UserFoldersTest, TemporaryCachePathCreatesTheCurrentSchemeOnlyWhenNoneExists)
{
    const std::string cache = s_Folder->PathOf("cache/orvix3d");
    SetNames("Cache, Co.", "Game");
    EXPECT_EQ(S(GetTemporaryCachePath()), cache + "/Cache, Co_/Game");
    EXPECT_TRUE(IsFolder(cache + "/Cache, Co_/Game"));

    SetNames("Older, Co", "Game");
    MakeFolders(cache + "/Older_ Co/Game");
    EXPECT_EQ(S(GetTemporaryCachePath()), cache + "/Older_ Co/Game");
    EXPECT_FALSE(IsFolder(cache + "/Older, Co")) << "the earlier scheme's folder is used as it is";

    // A file where the folder would go: no usable folder.
    s_Folder->WriteFile("cache/orvix3d/Blocked", "a file");
    SetNames("Blocked", "Game");
    EXPECT_TRUE(GetTemporaryCachePath().empty());
}

// The user cache folder is computed once per process: a process of its own
// (started afresh, not forked from one that may have computed it) runs
// without XDG_CACHE_HOME.
TEST_F(CompanyProductTest, WithoutTheCacheVariableTheTemporaryCacheIsUnderTheHomeCache)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TemporaryFolder home;
    SetNames("Acme", "Game");
    const std::string expected = home.PathOf(".cache/orvix3d/Acme/Game");
    EXPECT_EXIT(
        {
            unsetenv("XDG_CACHE_HOME");
            setenv("HOME", home.Path().c_str(), 1);
            const bool made = S(GetTemporaryCachePath()) == expected && IsFolder(expected);
            std::exit(made ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// Names from the game's data never lead out of the base folder.
TEST_F(CompanyProductTest, NoSchemeKeepsASeparatorOrAParentStep)
{
    const std::pair<const char*, const char*> names[] = {{"..", ".."}, {"/etc", "../x"}, {"a", "/"}, {".", "p/q"}};
    for (const auto& [company, product] : names)
    {
        SetNames(company, product);
        for (int32_t scheme = 0; scheme <= kCompanyProductCreationScheme; ++scheme)
        {
            const std::string folder = S(GetCompanyProductFolder(scheme));
            SCOPED_TRACE(std::string(company) + " " + product + " scheme " + std::to_string(scheme) + ": " + folder);
            EXPECT_EQ(std::count(folder.begin(), folder.end(), '/'), 1);
            const std::string first = folder.substr(0, folder.find('/'));
            const std::string second = folder.substr(folder.find('/') + 1);
            for (const std::string& part : {first, second})
            {
                EXPECT_NE(part, "..");
                EXPECT_NE(part, ".");
            }
        }
    }
}

TEST(ApplicationFolders, StreamingAssetsIsInsideTheDataFolder)
{
    EXPECT_EQ(S(GetStreamingAssetsPath()), S(JoinPath(GetDataPath(), EngineString("StreamingAssets"))));
}
} // namespace
