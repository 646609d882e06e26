#include "Runtime/Player/Settings/BuildSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredForms.h"

namespace
{
using Bytes = orvix::test::StoredBytes;

dynamic_array<uint8_t> ToArray(const Bytes& stored)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (uint8_t b : stored)
        bytes.push_back(b);
    return bytes;
}

void ReadBinary(BuildSettings& target, const Bytes& stored)
{
    dynamic_array<uint8_t> bytes = ToArray(stored);
    stored_read::ReadBinary(target, bytes, 0, kMemBaseObject);
}

void ReadSafe(BuildSettings& target, BuildSettings& source)
{
    TypeTree tree;
    orvix::test::BuildStoredTree(source, "BuildSettings", tree);
    dynamic_array<uint8_t> bytes = ToArray(orvix::test::WriteStoredForm(source));
    stored_read::ReadSafe(target, tree, "BuildSettings", bytes, 0);
}

Hash128 HashOf(uint64_t a, uint64_t b)
{
    Hash128 hash;
    hash.u64[0] = a;
    hash.u64[1] = b;
    return hash;
}

// Stored forms written by hand, as the table of the layout gives them.
struct StoredStream
{
    Bytes bytes;
    void Int(int32_t value) { Raw(&value, 4); }
    void Byte(uint8_t value) { bytes.push_back(value); }
    void Raw(const void* data, size_t size)
    {
        const uint8_t* begin = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
    }
    void Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    void String(const std::string& text)
    {
        Int(static_cast<int32_t>(text.size()));
        Raw(text.data(), text.size());
        Align();
    }
    void Strings(const std::vector<std::string>& texts)
    {
        Int(static_cast<int32_t>(texts.size()));
        for (const std::string& text : texts)
            String(text);
        Align();
    }
};

// A version-2 stream with the given scenes, version and class hashes.
Bytes StoredBuildSettings(const std::vector<std::string>& scenes, const std::string& version,
                          const std::vector<std::pair<int32_t, Hash128>>& classes = {})
{
    StoredStream s;
    s.Strings(scenes);
    s.Strings({"plugin"});
    s.Strings({});
    s.Strings({"tag"});
    for (uint32_t word : {1u, 2u, 3u, 4u})
        s.Int(static_cast<int32_t>(word));
    for (int i = 0; i < 14; ++i)
        s.Byte(i == 10 ? 0 : 1);
    s.Align();
    s.String(version);
    s.String("token");
    s.Int(static_cast<int32_t>(classes.size()));
    for (const auto& entry : classes)
    {
        s.Int(entry.first);
        s.Raw(entry.second.u64, 16);
    }
    s.Int(1);
    const Hash128 key = HashOf(5, 6);
    const Hash128 value = HashOf(7, 8);
    s.Raw(key.u64, 16);
    s.Raw(value.u64, 16);
    s.Int(2);
    s.Int(17);
    s.Int(21);
    return s.bytes;
}

TEST(BuildSettingsTest, SceneLookupsFollowNamesPathsAndStrippedPaths)
{
    BuildSettings settings;
    ReadBinary(settings, StoredBuildSettings({"Assets/A.orvix", "Assets/Sub/B.orvix"}, "5.0.0a1"));
    settings.AwakeAfterLoad(0);
    const struct
    {
        const char* name;
        int32_t index;
    } cases[] = {{"b", 1},  {"Sub/B", 1},          {"ASSETS/SUB/B.ORVIX", 1}, {"Assets/Sub/B", -1},
                 {"C", -1}, {"A", 0},              {"assets/a.orvix", 0},     {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(settings.GetSceneIndex(EngineString(c.name)), c.index) << c.name;
    ASSERT_EQ(settings.levelFileNames.size(), 2u);
    EXPECT_STREQ(settings.levelFileNames[0].c_str(), "level0");
    EXPECT_STREQ(settings.levelFileNames[1].c_str(), "level1");
    EXPECT_STREQ(settings.GetLevelFileNameForScene(EngineString("b")).c_str(), "level1");
    EXPECT_STREQ(settings.GetSceneName(1).c_str(), "B");
    EXPECT_TRUE(settings.GetSceneName(-1).empty());
    EXPECT_TRUE(settings.GetLevelFileName(2).empty());
    EXPECT_TRUE(settings.GetLevelFileNameForScene(EngineString("C")).empty());
}

TEST(BuildSettingsTest, TheFirstSceneInBuildOrderWinsABareName)
{
    BuildSettings settings;
    settings.scenes.push_back(EngineString("Assets/One/Main.orvix"));
    settings.scenes.push_back(EngineString("Assets/Two/Main.orvix"));
    EXPECT_EQ(settings.GetSceneIndex(EngineString("main")), 0);
    EXPECT_EQ(settings.GetSceneIndex(EngineString("Two/Main")), 1);
}

TEST(BuildSettingsTest, TheStreamIsReadFieldByFieldAndWrittenBackTheSame)
{
    const bool ownRegistry = GetTypeRegistry() == nullptr;
    if (ownRegistry)
        TypeRegistry::CreateGlobal();
    const Bytes stored = StoredBuildSettings({"Assets/A.orvix"}, "5.0.0a1", {{-1, HashOf(1, 2)}, {777, HashOf(3, 4)}});
    BuildSettings settings;
    ReadBinary(settings, stored);
    ASSERT_EQ(settings.scenes.size(), 1u);
    EXPECT_STREQ(settings.m_Version.c_str(), "5.0.0a1");
    EXPECT_STREQ(settings.m_AuthToken.c_str(), "token");
    EXPECT_EQ(settings.buildGUID, GUID(1, 2, 3, 4));
    EXPECT_FALSE(settings.enableDynamicBatching);
    EXPECT_TRUE(settings.hasClusterRendering);
    ASSERT_EQ(settings.graphicsAPIs.size(), 2u);
    EXPECT_EQ(settings.graphicsAPIs[1], 21);
    ASSERT_EQ(settings.runtimeClassHashes.size(), 2u);
    // The ID -1 is no class; an unregistered ID gets a placeholder record.
    EXPECT_EQ(FindTypeByPersistentTypeID(777), nullptr);
    const TypeRecord* placeholder = GetOrCreateTypeForPersistentTypeID(777);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(settings.GetRuntimeClassHash(placeholder), HashOf(3, 4));
    EXPECT_EQ(settings.GetRuntimeClassHash(nullptr), HashOf(1, 2));
    EXPECT_EQ(settings.GetScriptHash(HashOf(5, 6)), HashOf(7, 8));
    EXPECT_EQ(settings.GetScriptHash(HashOf(5, 7)), Hash128());

    // Written back: the null key is -1 again; entries in sorted order.
    const Bytes written = orvix::test::WriteStoredForm(settings);
    ASSERT_EQ(written.size(), stored.size());
    BuildSettings again;
    ReadBinary(again, written);
    EXPECT_EQ(orvix::test::WriteStoredForm(again), written);
    bool sawMinusOne = false;
    for (size_t at = 0; at + 4 <= written.size(); at += 4)
    {
        int32_t value = 0;
        std::memcpy(&value, written.data() + at, 4);
        sawMinusOne = sawMinusOne || value == -1;
    }
    EXPECT_TRUE(sawMinusOne);
    if (ownRegistry)
        TypeRegistry::Destroy();
}

TEST(BuildSettingsTest, TheReaderWithConversionTakesTheSameLayout)
{
    BuildSettings source;
    source.scenes.push_back(EngineString("Assets/A.orvix"));
    source.m_Version = EngineString("2017.1.0f3");
    source.isDebugBuild = false;
    source.buildGUID = GUID(9, 8, 7, 6);
    BuildSettings target;
    ReadSafe(target, source);
    ASSERT_EQ(target.scenes.size(), 1u);
    EXPECT_STREQ(target.m_Version.c_str(), "2017.1.0f3");
    EXPECT_FALSE(target.isDebugBuild);
    EXPECT_EQ(target.buildGUID, GUID(9, 8, 7, 6));
}

TEST(BuildSettingsTest, ScenePathsGetTheFolderAndTheExtensionTheyLack)
{
    const struct
    {
        const char* input;
        const char* expected;
    } cases[] = {
        {"assetsx", "Assets/assetsx.orvix"},
        {"assets/x", "assets/x.orvix"},
        {"Main", "Assets/Main.orvix"},
        {"assets/x.ORVIX", "assets/x.ORVIX"},
        {"Assets/Levels/Forest", "Assets/Levels/Forest.orvix"},
        {"Assets", "Assets/Assets.orvix"},
        {"", "Assets/.orvix"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(BuildSettings::MakeScenePath(EngineString(c.input)).c_str(), c.expected) << c.input;
    EXPECT_STREQ(BuildSettings::StripScenePath(EngineString("Assets/Levels/Main.orvix")).c_str(), "Levels/Main");
    EXPECT_STREQ(BuildSettings::StripScenePath(EngineString("Other/Main.orvix")).c_str(), "Other/Main");
}

TEST(BuildSettingsTest, ExpectedHashesMatchOnlyListedEntries)
{
    const bool ownRegistry = GetTypeRegistry() == nullptr;
    if (ownRegistry)
        TypeRegistry::CreateGlobal();
    BuildSettings settings;
    settings.SetExpectedClassHash(142, HashOf(7, 0));
    settings.SetExpectedScriptHash(HashOf(0, 3), HashOf(9, 0));
    EXPECT_TRUE(settings.MatchesExpectedClassHash(142, HashOf(7, 0)));
    EXPECT_FALSE(settings.MatchesExpectedClassHash(142, HashOf(9, 0)));
    // Unlisted: nothing matches, not even the all-zero hash.
    EXPECT_FALSE(settings.MatchesExpectedClassHash(1, Hash128()));
    EXPECT_TRUE(settings.MatchesExpectedScriptHash(HashOf(0, 3), HashOf(9, 0)));
    EXPECT_FALSE(settings.MatchesExpectedScriptHash(Hash128(), Hash128()));
    settings.SetExpectedClassHash(142, HashOf(9, 0));
    EXPECT_TRUE(settings.MatchesExpectedClassHash(142, HashOf(9, 0)));
    EXPECT_EQ(settings.runtimeClassHashes.size(), 1u);
    if (ownRegistry)
        TypeRegistry::Destroy();
}

TEST(BuildSettingsTest, AMissingSceneIsReportedOnlyByTheLoggingLookup)
{
    BuildSettings settings;
    orvix::test::LogCapture log;
    EXPECT_EQ(settings.GetSceneIndex(EngineString("X")), -1);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(settings.GetSceneIndexOrLogError(EngineString("X")), -1);
    EXPECT_TRUE(log.Contains("Level X couldn't be found because it has not been added to the build settings.\nTo add "
                             "a level to the build settings use the menu File->Build Settings..."))
        << log.Text();
}

TEST(BuildSettingsTest, TruncatedStreamsAndHugeCountsFailWithTheSerializersMessage)
{
    const Bytes whole = StoredBuildSettings({"Assets/A.orvix", "Assets/B.orvix"}, "5.0.0a1");
    for (size_t size : {size_t(0), size_t(3), size_t(9), size_t(40), whole.size() / 2, whole.size() - 1})
    {
        SCOPED_TRACE(size);
        orvix::test::LogCapture log;
        BuildSettings settings;
        ReadBinary(settings, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_LE(settings.scenes.size(), 2u);
        EXPECT_FALSE(log.Contains("Incompatible build settings.")) << "a short stream is not an old build";
    }
    Bytes huge = whole;
    const int32_t count = 0x7fffffff;
    std::memcpy(huge.data(), &count, 4);
    orvix::test::LogCapture log;
    BuildSettings settings;
    ReadBinary(settings, huge);
    EXPECT_TRUE(settings.scenes.empty());
    EXPECT_FALSE(log.Text().empty()) << "the refused count is reported";
}

TEST(BuildSettingsTest, TheOldestReadableVersionIsAccepted)
{
    orvix::test::LogCapture log;
    for (const char* version : {"5.0.0a1", "5.0.0f1", "2017.4.1f1"})
    {
        BuildSettings settings;
        ReadBinary(settings, StoredBuildSettings({}, version));
        EXPECT_STREQ(settings.m_Version.c_str(), version);
    }
    EXPECT_FALSE(log.Contains("Incompatible build settings."));
}

struct OldVersionCase
{
    const char* name;
    bool withVersion;
    const char* version;
};

class BuildSettingsDeathTest : public testing::TestWithParam<OldVersionCase>
{
};

TEST_P(BuildSettingsDeathTest, AnOlderOrMissingVersionEndsThePlayerWithCodeOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const OldVersionCase& c = GetParam();
    EXPECT_EXIT(
        {
            orvix::test::LogCapture::SendLogToStandardError();
            BuildSettings settings;
            if (c.withVersion)
            {
                ReadBinary(settings, StoredBuildSettings({"Assets/A.orvix"}, c.version));
            }
            else
            {
                // A stored layout without "m_Version" is judged on the default.
                BuildSettings source;
                TypeTree tree;
                TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
                builder.BeginField("Base", "BuildSettings", nullptr, 0);
                builder.EndField();
                dynamic_array<uint8_t> bytes(kMemTempAlloc);
                stored_read::ReadSafe(settings, tree, "BuildSettings", bytes, 0);
            }
            std::exit(0);
        },
        testing::ExitedWithCode(1), "Incompatible build settings.");
}

INSTANTIATE_TEST_SUITE_P(Versions, BuildSettingsDeathTest,
                         testing::Values(OldVersionCase{"major4", true, "4.6.0f1"},
                                         OldVersionCase{"alpha0", true, "5.0.0a0"},
                                         OldVersionCase{"none", false, ""}),
                         [](const testing::TestParamInfo<OldVersionCase>& info) { return info.param.name; });

TEST(BuildSettingsTest, TheManagerIsTheInstanceOnlyWhileItLives)
{
    SetBuildSettingsInstance(nullptr);
    {
        BuildSettings settings;
        EXPECT_EQ(BuildSettingsInstance(), nullptr);
        settings.AwakeAfterLoad(0);
        EXPECT_EQ(BuildSettingsInstance(), &settings);
        EXPECT_EQ(BuildSettingsInstanceOrNull(), &settings);
    }
    EXPECT_EQ(BuildSettingsInstance(), nullptr);
}
} // namespace
