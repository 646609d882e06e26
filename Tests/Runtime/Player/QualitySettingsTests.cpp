#include "Runtime/Player/QualitySettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Rendering/LODManager.h"
#include "Runtime/Rendering/Texture/TextureSettings.h"
#include "Runtime/Rendering/Texture/AsyncUploadManager.h"
#include "Tests/Support/SerializedFileWriter/FixtureAsset.h"
#include "Tests/Runtime/Player/TemporaryHome.h"
#include "Tests/Support/StoredForms.h"

namespace
{
using Bytes = orvix::test::StoredBytes;

using orvix::test::WriteStoredForm;

dynamic_array<uint8_t> ToArray(const Bytes& stored)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (uint8_t b : stored)
        bytes.push_back(b);
    return bytes;
}

void ReadBinary(QualitySettings& target, const Bytes& stored)
{
    dynamic_array<uint8_t> bytes = ToArray(stored);
    stored_read::ReadBinary(target, bytes, 0, kMemBaseObject);
}

// The reader with conversion over the stored form the source writes.
template<class Source> void ReadSafe(QualitySettings& target, Source& source)
{
    TypeTree tree;
    orvix::test::BuildStoredTree(source, "QualitySettings", tree);
    dynamic_array<uint8_t> bytes = ToArray(WriteStoredForm(source));
    stored_read::ReadSafe(target, tree, "QualitySettings", bytes, 0);
}

void Append(Bytes& out, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}
void AppendInt(Bytes& out, int32_t value)
{
    Append(out, &value, 4);
}
void AppendFloat(Bytes& out, float value)
{
    Append(out, &value, 4);
}

// The current layout with a number of new levels.
struct StoredLevels
{
    int32_t count;
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.SetVersion(kQualitySettingsVersion);
        int32_t current = 0;
        transfer.Transfer(current, "m_CurrentQuality");
        dynamic_array<QualitySetting> levels(kMemTempAlloc);
        for (int32_t i = 0; i < count; ++i)
            levels.push_back(QualitySetting());
        transfer.Transfer(levels, "m_QualitySettings");
        int32_t stripped = 0;
        transfer.Transfer(stripped, "m_StrippedMaximumLODLevel");
    }
};

class QualitySettingsTest : public ::testing::Test
{
protected:
    static void SetLevelCount(QualitySettings& settings, int32_t levelCount)
    {
        // Reading a stored form with fewer levels is the way to shorten the list.
        StoredLevels stored{levelCount};
        ReadBinary(settings, WriteStoredForm(stored));
    }

    orvix::test::TemporaryHome m_Home;
};

TEST_F(QualitySettingsTest, ResetGivesTheSixDefaultLevelsWithUltraCurrent)
{
    QualitySettings settings(kMemBaseObject, kObjectCreateNormal);
    EXPECT_EQ(settings.GetLevelCount(), 0) << "the factory makes no levels";
    settings.Reset();
    ASSERT_EQ(settings.GetLevelCount(), 6);
    const char* names[] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    const int32_t lights[] = {0, 0, 1, 2, 3, 4};
    const float distances[] = {15, 20, 20, 40, 70, 150};
    const int32_t budgets[] = {4, 16, 64, 256, 1024, 4096};
    for (int32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(names[i]);
        const QualitySetting& level = settings.GetLevel(i);
        EXPECT_STREQ(level.name.c_str(), names[i]);
        EXPECT_EQ(level.pixelLightCount, lights[i]);
        EXPECT_EQ(level.shadowDistance, distances[i]);
        EXPECT_EQ(level.particleRaycastBudget, budgets[i]);
        EXPECT_EQ(level.shadowProjection, 1);
        EXPECT_EQ(level.shadowCascade2Split, 1.0f / 3.0f);
    }
    EXPECT_EQ(settings.GetCurrentIndex(), 5);
    EXPECT_STREQ(settings.GetCurrent().name.c_str(), "Ultra");
}

TEST_F(QualitySettingsTest, SetCurrentIndexClampsAndSavesTheChoice)
{
    QualitySettings settings(kMemBaseObject, kObjectCreateNormal);
    settings.Reset();
    const struct
    {
        int32_t index;
        int32_t current;
    } cases[] = {{-3, 0}, {99, 5}, {2, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        settings.SetCurrentIndex(c.index, false);
        EXPECT_EQ(settings.GetCurrentIndex(), c.current);
        EXPECT_EQ(PlayerPrefsStore::GetInt(kQualityPreferenceKey, -100), c.current);
    }
    EXPECT_TRUE(settings.SetCurrentByName(EngineString("Very High"), false));
    EXPECT_EQ(settings.GetCurrentIndex(), 4);
    EXPECT_FALSE(settings.SetCurrentByName(EngineString("very high"), false)) << "names match byte for byte";
    EXPECT_EQ(settings.GetCurrentIndex(), 4);
}

TEST_F(QualitySettingsTest, TheSavedChoiceIsTakenAtLoadWithinTheLevels)
{
    const struct
    {
        int32_t saved;
        int32_t levels;
        int32_t current;
    } cases[] = {{12, 4, 3}, {-2, 4, 0}, {1, 4, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.saved);
        QualitySettings settings(kMemBaseObject, kObjectCreateNormal);
        SetLevelCount(settings, c.levels);
        ASSERT_EQ(settings.GetLevelCount(), c.levels);
        PlayerPrefsStore::SetInt(kQualityPreferenceKey, c.saved);
        settings.AwakeAfterLoad(3);
        EXPECT_EQ(settings.GetCurrentIndex(), c.current);
    }
}

TEST_F(QualitySettingsTest, VSyncCountSevenStoresFour)
{
    QualitySettings settings(kMemBaseObject, kObjectCreateNormal);
    settings.Reset();
    settings.SetVSyncCount(7);
    EXPECT_EQ(settings.GetCurrent().vSyncCount, 4);
    settings.SetVSyncCount(0);
    EXPECT_EQ(settings.GetCurrent().vSyncCount, 0);
    EXPECT_EQ(settings.GetLevel(0).vSyncCount, 0) << "only the current level changes";
}

TEST_F(QualitySettingsTest, TheConsistencyPassBringsFieldsIntoTheirRanges)
{
    const struct
    {
        int32_t antiAliasing, expectedAntiAliasing;
        int32_t cascades, expectedCascades;
        float lodBias, expectedLodBias;
    } cases[] = {
        {1, 0, 0, 1, 0.0f, 0.01f}, {3, 2, 3, 2, 0.5f, 0.5f}, {5, 4, 9, 4, 0.01f, 0.01f}, {16, 8, 2, 2, -1.0f, 0.01f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.antiAliasing);
        QualitySetting level;
        level.antiAliasing = c.antiAliasing;
        level.shadowCascades = c.cascades;
        level.lodBias = c.lodBias;
        level.vSyncCount = -2;
        level.textureQuality = 11;
        level.blendWeights = 3;
        level.shadows = 7;
        MakeQualitySettingConsistent(level);
        EXPECT_EQ(level.antiAliasing, c.expectedAntiAliasing);
        EXPECT_EQ(level.shadowCascades, c.expectedCascades);
        EXPECT_EQ(level.lodBias, c.expectedLodBias);
        EXPECT_EQ(level.vSyncCount, 0);
        EXPECT_EQ(level.textureQuality, 10);
        EXPECT_EQ(level.blendWeights, 2);
        EXPECT_EQ(level.shadows, 2);
    }
}

TEST_F(QualitySettingsTest, AManagerWithoutLevelsGetsTheDefaultHigh)
{
    QualitySettings settings(kMemBaseObject, kObjectCreateNormal);
    EXPECT_STREQ(settings.GetCurrent().name.c_str(), "High") << "answered before the pass as well";
    settings.CheckConsistency();
    ASSERT_EQ(settings.GetLevelCount(), 1);
    EXPECT_STREQ(settings.GetLevel(0).name.c_str(), "High");
    EXPECT_EQ(settings.GetLevel(0).shadowDistance, 40.0f);
    EXPECT_EQ(settings.GetCurrentIndex(), 0);
}

// The stored layout, field by field: "vSyncCount" comes after the four bools.
TEST_F(QualitySettingsTest, TheStoredFormIsVersionFive)
{
    QualitySettings settings(kMemBaseObject, kObjectCreateNormal);
    SetLevelCount(settings, 1);
    QualitySettings written(kMemBaseObject, kObjectCreateNormal);
    Bytes expected;
    AppendInt(expected, 0);
    AppendInt(expected, 1);
    AppendInt(expected, 8);
    Append(expected, "Very Low", 8);
    for (int32_t value : {0, 0, 0, 1, 1})
        AppendInt(expected, value);
    for (float value : {15.0f, 3.0f, 1.0f / 3.0f, 1.0f / 15.0f, 0.2f, 7.0f / 15.0f})
        AppendFloat(expected, value);
    for (int32_t value : {0, 1, 1, 0, 0})
        AppendInt(expected, value);
    const uint8_t bools[4] = {0, 0, 0, 0};
    Append(expected, bools, 4);
    AppendInt(expected, 0);
    AppendFloat(expected, 0.3f);
    for (int32_t value : {0, 4, 2, 4})
        AppendInt(expected, value);
    AppendFloat(expected, 1.0f);
    AppendInt(expected, 0);
    EXPECT_EQ(WriteStoredForm(settings), expected);

    settings.SetVSyncCount(3);
    ReadBinary(written, WriteStoredForm(settings));
    ASSERT_EQ(written.GetLevelCount(), 1);
    EXPECT_EQ(written.GetLevel(0).vSyncCount, 3);

    QualitySettings reread(kMemBaseObject, kObjectCreateNormal);
    ReadSafe(reread, settings);
    ASSERT_EQ(reread.GetLevelCount(), 1);
    EXPECT_EQ(reread.GetLevel(0).vSyncCount, 3);
}

// Version 4 kept the current level in per-platform defaults.
struct StoredVersionFour
{
    bool withStandalone = true;
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.SetVersion(4);
        int32_t current = 0;
        transfer.Transfer(current, "m_CurrentQuality");
        dynamic_array<QualitySetting> levels(kMemTempAlloc);
        for (int32_t i = 0; i < 6; ++i)
        {
            QualitySetting level;
            level.name = EngineString(("Old " + std::to_string(i)).c_str());
            level.pixelLightCount = 20 + i;
            levels.push_back(level);
        }
        transfer.Transfer(levels, "m_QualitySettings");
        if (withStandalone)
        {
            int32_t standalone = 1;
            transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        }
        int32_t mobile = 2;
        int32_t editor = 4;
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(editor, "m_EditorQuality");
        int32_t stripped = 2;
        transfer.Transfer(stripped, "m_StrippedMaximumLODLevel");
    }
};

TEST_F(QualitySettingsTest, VersionFourLevelsGetTheNewNamesAndTheStandaloneLevel)
{
    for (bool withStandalone : {true, false})
    {
        SCOPED_TRACE(withStandalone);
        StoredVersionFour stored{withStandalone};
        QualitySettings settings(kMemBaseObject, kObjectCreateNormal);
        ReadSafe(settings, stored);
        ASSERT_EQ(settings.GetLevelCount(), 6);
        EXPECT_STREQ(settings.GetLevel(0).name.c_str(), "Very Low");
        EXPECT_STREQ(settings.GetLevel(5).name.c_str(), "Ultra");
        EXPECT_EQ(settings.GetLevel(5).pixelLightCount, 25) << "only the names change";
        EXPECT_EQ(settings.GetCurrentIndex(), withStandalone ? 1 : 3);
        EXPECT_EQ(settings.GetStrippedMaximumLODLevel(), 2);
    }
}

// A level of version 1: an on/off "syncToVBL" instead of the count.
struct StoredLevelVersionOne
{
    static const char* GetTypeString() { return "QualitySetting"; }
    bool syncToVBL = true;
    int32_t pixelLightCount = 7;
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.SetVersion(1);
        EngineString name("Named");
        transfer.Transfer(name, "name");
        transfer.Transfer(pixelLightCount, "pixelLightCount");
        transfer.Transfer(syncToVBL, "syncToVBL");
        transfer.Align();
    }
};

// Version 2 and older kept six named levels.
struct StoredVersionTwo
{
    bool syncToVBL = true;
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.SetVersion(2);
        int32_t current = 0;
        transfer.Transfer(current, "m_CurrentQuality");
        int32_t standalone = 4;
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        const char* fields[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
        for (int32_t i = 0; i < 6; ++i)
        {
            StoredLevelVersionOne level;
            level.pixelLightCount = 10 + i;
            level.syncToVBL = syncToVBL && i % 2 == 0;
            transfer.Transfer(level, fields[i]);
        }
    }
};

TEST_F(QualitySettingsTest, VersionTwoNamedLevelsOverwriteTheDefaultLevels)
{
    StoredVersionTwo stored;
    QualitySettings settings(kMemBaseObject, kObjectCreateNormal);
    ReadSafe(settings, stored);
    ASSERT_EQ(settings.GetLevelCount(), 6);
    for (int32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const QualitySetting& level = settings.GetLevel(i);
        EXPECT_EQ(level.pixelLightCount, 10 + i);
        EXPECT_EQ(level.shadowProjection, 0);
        EXPECT_EQ(level.vSyncCount, i % 2 == 0 ? 1 : 0) << "from syncToVBL";
    }
    EXPECT_EQ(settings.GetLevel(5).shadowDistance, 150.0f) << "fields not stored keep the default level's";
    EXPECT_EQ(settings.GetCurrentIndex(), 4);
}

TEST_F(QualitySettingsTest, CorruptCountsLeaveAConsistentManager)
{
    QualitySettings settings(kMemBaseObject, kObjectCreateNormal);
    SetLevelCount(settings, 2);
    Bytes bytes = WriteStoredForm(settings);
    // The level count becomes huge: the reader refuses it before sizing.
    const int32_t huge = 0x7fffffff;
    std::memcpy(bytes.data() + 4, &huge, 4);
    QualitySettings read(kMemBaseObject, kObjectCreateNormal);
    ReadBinary(read, bytes);
    read.CheckConsistency();
    EXPECT_GE(read.GetLevelCount(), 1);
    EXPECT_GE(read.GetCurrentIndex(), 0);
    EXPECT_LT(read.GetCurrentIndex(), read.GetLevelCount());
}

TEST_F(QualitySettingsTest, WithoutAManagerTheShadowDistanceIsTheDefaultHighLevels)
{
    ASSERT_EQ(QualitySettingsInstance(), nullptr) << "no manager in slot 11";
    EXPECT_EQ(GetCurrentShadowDistance(), 40.0f);
}
// Two levels whose upload fields differ; the second is current.
struct StoredUploadLevels
{
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.SetVersion(kQualitySettingsVersion);
        int32_t current = 1;
        transfer.Transfer(current, "m_CurrentQuality");
        dynamic_array<QualitySetting> levels(kMemTempAlloc);
        levels.push_back(QualitySetting());
        levels.push_back(QualitySetting());
        levels[1].asyncUploadTimeSlice = 7;
        levels[1].asyncUploadBufferSize = 64;
        transfer.Transfer(levels, "m_QualitySettings");
        int32_t stripped = 0;
        transfer.Transfer(stripped, "m_StrippedMaximumLODLevel");
    }
};

void RegisterQualityManagerClasses()
{
    RegisterGameManagerClasses();
    RegisterQualitySettingsClass();
}

TEST_F(QualitySettingsTest, TheUploadStepTakesTheCurrentLevelsSliceAndBuffer)
{
    SetUpFixtureWorld(&RegisterQualityManagerClasses);
    const AsyncUploadSettings before = GetCurrentAsyncUploadSettings();
    EXPECT_EQ(before.timeSliceMs, 2) << "the default level's until the managers load";
    EXPECT_EQ(before.bufferSizeMB, 4);

    auto* settings = static_cast<QualitySettings*>(ProduceObject(
        QualitySettings::GetClassType(), QualitySettings::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    ASSERT_NE(settings, nullptr);
    StoredUploadLevels stored;
    ReadBinary(*settings, WriteStoredForm(stored));
    SetGameManagerByIndex(kQualitySettingsManager, settings);
    settings->SetCurrentIndex(1, false);
    const AsyncUploadSettings current = GetCurrentAsyncUploadSettings();
    EXPECT_EQ(current.timeSliceMs, 7);
    EXPECT_EQ(current.bufferSizeMB, 64);
    settings->SetCurrentIndex(0, false);
    EXPECT_EQ(GetCurrentAsyncUploadSettings().timeSliceMs, 2);

    SetGameManagerByIndex(kQualitySettingsManager, nullptr);
    DestroySingleObject(settings);
    TearDownFixtureWorld();
}

TEST_F(QualitySettingsTest, MakingALevelCurrentAppliesItsTextureAndLevelOfDetailSettings)
{
    QualitySettings settings(kMemBaseObject, kObjectCreateNormal);
    settings.Reset();
    const struct
    {
        int32_t index;
        int32_t anisotropic;
        int32_t textureLimit;
        float lodBias;
    } cases[] = {{0, 0, 1, 0.3f}, {2, 1, 0, 0.7f}, {4, 2, 0, 1.5f}, {0, 0, 1, 0.3f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        settings.SetCurrentIndex(c.index, false);
        EXPECT_EQ(GetGlobalAnisotropicMode(), c.anisotropic);
        EXPECT_EQ(GetMasterTextureLimit(), c.textureLimit);
        ASSERT_NE(GetLODManager(), nullptr);
        EXPECT_EQ(GetLODManager()->GetLODBias(), c.lodBias);
        EXPECT_EQ(GetLODManager()->GetMaximumLOD(), 0);
    }
}

// One level with a maximum LOD level of 0 and a stripped maximum of 2.
struct StoredStrippedLevel
{
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.SetVersion(kQualitySettingsVersion);
        int32_t current = 0;
        transfer.Transfer(current, "m_CurrentQuality");
        dynamic_array<QualitySetting> levels(kMemTempAlloc);
        levels.push_back(QualitySetting());
        transfer.Transfer(levels, "m_QualitySettings");
        int32_t stripped = 2;
        transfer.Transfer(stripped, "m_StrippedMaximumLODLevel");
    }
};

TEST_F(QualitySettingsTest, WhilePlayingTheMaximumLODLevelIsAtLeastTheStrippedLevel)
{
    QualitySettings settings(kMemBaseObject, kObjectCreateNormal);
    StoredStrippedLevel stored;
    ReadBinary(settings, WriteStoredForm(stored));
    ASSERT_EQ(settings.GetStrippedMaximumLODLevel(), 2);
    const bool wasPlaying = IsPlayModeActive();
    for (bool playing : {true, false})
    {
        SCOPED_TRACE(playing);
        SetPlayModeActive(playing);
        settings.ApplySettings();
        EXPECT_EQ(GetLODManager()->GetMaximumLOD(), playing ? 2 : 0);
    }
    SetPlayModeActive(wasPlaying);
}

TEST_F(QualitySettingsTest, AnExpensiveChangeMakesTheScreenRequestItsResolutionAgain)
{
    QualitySettings settings(kMemBaseObject, kObjectCreateNormal);
    settings.Reset();
    settings.SetCurrentIndex(3, false);
    settings.ApplyExpensiveChanges(); // without a screen manager there is nothing to ask
    const struct
    {
        const char* name;
        int32_t to;
        bool expensive;
        bool requested;
    } cases[] = {
        // High to Very High differ in anti-aliasing; Medium and High share it and vsync.
        {"anti-aliasing, expensive", 4, true, true},
        {"anti-aliasing, cheap", 3, false, false},
        {"same anti-aliasing and vsync", 2, true, false},
        {"vsync, expensive", 1, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CreateScreenManager();
        ScreenManagerLinux* screen = GetScreenManagerPtr();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->InitializeHeadless());
        settings.SetCurrentIndex(c.to, c.expensive);
        EXPECT_EQ(screen->GetRequestedWidth() != -1, c.requested);
        if (c.requested)
        {
            EXPECT_EQ(screen->GetRequestedWidth(), 640) << "the request keeps the current screen";
            EXPECT_EQ(screen->GetRequestedHeight(), 480);
            EXPECT_EQ(screen->GetRequestedFullscreen(), 0);
        }
        ReleaseScreenManager();
    }
}
} // namespace
