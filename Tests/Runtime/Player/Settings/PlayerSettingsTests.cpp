#include "Runtime/Player/Settings/PlayerSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/FieldRenameRegistry.h"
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

// Stored forms written by hand, as the layout's table gives them.
struct StoredStream
{
    Bytes bytes;
    void Int(int32_t value) { Raw(&value, 4); }
    void Float(float value) { Raw(&value, 4); }
    void Bools(std::initializer_list<int> values)
    {
        for (int value : values)
            bytes.push_back(static_cast<uint8_t>(value));
    }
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
    void NullReference()
    {
        Int(0);
        const int64_t pathID = 0;
        Raw(&pathID, 8);
    }
};

// A fresh object's stream, field by field from the layout's table.
Bytes DefaultPlayerSettingsStream()
{
    StoredStream s;
    for (int i = 0; i < 4; ++i)
        s.Int(0);
    s.Bools({0, 0});
    s.Align();
    s.Int(4);
    s.Int(2);
    s.Bools({0});
    s.Align();
    s.Int(60);
    s.String("");
    s.String("");
    s.NullReference();
    s.Float(0.0f);
    s.Float(0.0f);
    // The splash screen.
    for (float c : {35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f})
        s.Float(c);
    s.Bools({1, 1});
    s.Align();
    s.Float(1.0f);
    s.Int(1);
    s.Int(1);
    s.Int(0);
    for (int i = 0; i < 4; ++i)
        s.Float(1.0f);
    for (int r = 0; r < 2; ++r)
        for (float v : {0.0f, 0.0f, 1.0f, 1.0f})
            s.Float(v);
    s.Int(0);
    s.NullReference();
    s.NullReference();
    s.NullReference();
    // After the splash screen.
    s.NullReference();
    for (int value : {1024, 768, 960, 600, 0, 0})
        s.Int(value);
    s.Bools({1});
    s.Align();
    s.Int(6);
    for (int i = 0; i < 6; ++i)
        s.Int(1);
    for (int value : {-1, -1, -1, 0, 1})
        s.Int(value);
    s.Bools({1, 1, 1, 1, 1, 1, 1, 0, 0});
    s.Align();
    s.Int(0);
    s.Bools({1, 1, 1, 0, 0, 0, 0, 0});
    s.Int(0);
    s.Bools({0, 1, 1, 0, 0, 0, 0});
    s.Align();
    s.String("public.app-category.games");
    s.Bools({0, 0, 0, 0, 0, 0, 0, 1, 1});
    s.Align();
    for (int value : {0, 2, 1, 0})
        s.Int(value);
    s.Bools({0});
    s.Align();
    s.Bools({0});
    s.Align();
    s.Bools({0});
    s.Align();
    s.Bools({0, 0, 1, 0});
    for (int value : {0, 0, 3, 0, 1})
        s.Int(value);
    s.Bools({0});
    s.Align();
    for (int value : {0, 0, 0})
        s.Int(value);
    s.Bools({1});
    s.Align();
    s.Int(0);
    s.Int(1);
    s.Bools({0, 0, 0, 0, 0, 1});
    s.Align();
    s.Int(0);
    s.Bools({1, 1, 1, 1, 1});
    s.Align();
    s.String("1.0");
    s.Int(0);
    s.Int(0);
    s.Bools({0});
    s.Align();
    s.Bools({1, 0, 0});
    s.Align();
    // VR settings: cardboard, daydream, hololens, oculus.
    s.Int(0);
    s.Bools({0});
    s.Align();
    s.Int(0);
    s.Bools({0, 0, 0});
    s.Align();
    s.Int(0);
    s.Int(1);
    s.Int(1);
    s.Bools({0});
    s.Align();
    s.Bools({0, 0});
    s.Align();
    s.Bools({0});
    s.Align();
    s.Bools({0});
    s.Align();
    s.Int(1);
    s.Int(0);
    s.Int(0);
    s.Int(0);
    s.Int(1);
    s.Float(2.1f);
    s.String("");
    s.String("");
    s.String("");
    s.Bools({0, 0, 0});
    return s.bytes;
}

Bytes Write(PlayerSettings& settings)
{
    return orvix::test::WriteStoredForm(settings);
}

void ReadBinary(PlayerSettings& target, const Bytes& stored)
{
    dynamic_array<uint8_t> bytes = ToArray(stored);
    stored_read::ReadBinary(target, bytes, 0, kMemBaseObject);
}

// A stored layout of the test's own: a few fields under the class's root,
// some under their old names, at a chosen layout version.
struct OldLayout
{
    int32_t version = 14;
    int32_t oldWebWidth = 1111;
    bool oldHardwareStatistics = false;
    std::string oldBundleVersion = "7.7";
    bool oldIPodMusic = true;
    int32_t oldStereoPath = 2;
    int32_t macFullscreenMode = 0;
    ColorRGBA splashColor = kLegacySplashBackgroundColor;
    int32_t colorSpace = 7;
    int32_t pixelDensity = 0;
    bool withStackTraces = false;

    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(oldWebWidth, "defaultWebScreenWidth");
        transfer.Transfer(oldHardwareStatistics, "enableHWStatistics");
        transfer.Align();
        EngineString bundle(oldBundleVersion.c_str(), oldBundleVersion.size(), kMemString);
        transfer.Transfer(bundle, "iPhoneBundleVersion");
        transfer.Transfer(oldIPodMusic, "Override IPod Music");
        transfer.Align();
        transfer.Transfer(oldStereoPath, "singlePassStereoRendering");
        transfer.Transfer(macFullscreenMode, "macFullscreenMode");
        transfer.Transfer(splashColor, "m_SplashScreenBackgroundColor");
        transfer.Transfer(colorSpace, "m_ActiveColorSpace");
        transfer.Transfer(pixelDensity, "targetPixelDensity");
    }
};

void ReadConverting(PlayerSettings& target, OldLayout& stored)
{
    TypeTree tree;
    orvix::test::BuildStoredTree(stored, "PlayerSettings", tree);
    dynamic_array<uint8_t> bytes = ToArray(orvix::test::WriteStoredForm(stored));
    stored_read::ReadSafe(target, tree, "PlayerSettings", bytes, 0);
}

class PlayerSettingsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The class hook registers the old field names, as the engine's start does.
        static const bool s_Registered = [] {
            if (GetTypeRegistry() == nullptr)
                TypeRegistry::CreateGlobal();
            if (GetGlobalFieldRenameRegistry() == nullptr)
                CreateGlobalFieldRenameRegistry();
            RegisterPlayerSettingsClass();
            GetTypeRegistry()->CallInitializeCallbacks();
            return true;
        }();
        (void)s_Registered;
    }
};

TEST_F(PlayerSettingsTest, AFreshObjectWritesTheGoldenStreamAndReadsItBack)
{
    PlayerSettings settings;
    const Bytes written = Write(settings);
    const Bytes golden = DefaultPlayerSettingsStream();
    ASSERT_EQ(written.size(), golden.size());
    for (size_t i = 0; i < golden.size(); ++i)
        ASSERT_EQ(written[i], golden[i]) << "at byte " << i;

    PlayerSettings changed;
    changed.companyName = EngineString("Orvix Demo");
    changed.defaultScreenWidth = 800;
    changed.m_SupportedAspectRatios[kAspectOthers] = false;
    changed.vrSettings.daydream.maximumSupportedHeadTracking = 9;
    changed.disableOldInputManagerSupport = true;
    ReadBinary(changed, golden);
    EXPECT_EQ(Write(changed), golden);
}

TEST_F(PlayerSettingsTest, TheBinaryReaderTakesThePaddingByteAfterMultithreadedRendering)
{
    PlayerSettings source;
    source.m_MTRendering = false;
    source.m_StackTraceTypes[3] = 2;
    source.disableDepthAndStencilBuffers = true;
    source.cloudProjectId = EngineString("project");
    Bytes stored = Write(source);
    // The flag sits after the 4-byte aligned block that ends with the active colour space.
    const Bytes golden = DefaultPlayerSettingsStream();
    size_t flag = 0;
    for (size_t i = 0; i < stored.size(); ++i)
        if (stored[i] != golden[i])
        {
            flag = i;
            break;
        }
    ASSERT_NE(flag, 0u);
    stored[flag + 1] = 1;

    PlayerSettings target;
    ReadBinary(target, stored);
    EXPECT_FALSE(target.m_MTRendering);
    EXPECT_TRUE(target.mobileMTRenderingBaked);
    EXPECT_EQ(target.m_StackTraceTypes.size(), 6u);
    EXPECT_EQ(target.m_StackTraceTypes[3], 2);
    EXPECT_TRUE(target.disableDepthAndStencilBuffers);
    EXPECT_STREQ(target.cloudProjectId.c_str(), "project");
}

TEST_F(PlayerSettingsTest, TheConvertingReaderTakesOldFieldNames)
{
    OldLayout stored;
    PlayerSettings target;
    ReadConverting(target, stored);
    EXPECT_EQ(target.defaultScreenWidthWeb, 1111);
    EXPECT_FALSE(target.submitAnalytics);
    EXPECT_STREQ(target.bundleVersion.c_str(), "7.7");
    EXPECT_TRUE(target.muteOtherAudioSources);
    EXPECT_EQ(target.m_StereoRenderingPath, 2);
    // Fields the data lacks keep the defaults.
    EXPECT_EQ(target.m_StackTraceTypes.size(), 6u);
    EXPECT_EQ(target.defaultScreenHeightWeb, 600);
}

TEST_F(PlayerSettingsTest, MacFullscreenModeZeroBecomesOneInEveryTransfer)
{
    OldLayout stored;
    PlayerSettings converted;
    ReadConverting(converted, stored);
    EXPECT_EQ(converted.macFullscreenMode, 1);

    PlayerSettings written;
    written.macFullscreenMode = 0;
    const Bytes bytes = Write(written);
    EXPECT_EQ(written.macFullscreenMode, 1);
    PlayerSettings reread;
    reread.macFullscreenMode = 5;
    // The stream carries the 0 that was written; reading it gives 1 again.
    Bytes zero = bytes;
    PlayerSettings probe;
    probe.macFullscreenMode = 77;
    const Bytes marked = Write(probe);
    size_t at = 0;
    for (size_t i = 0; i + 4 <= marked.size(); ++i)
        if (marked[i] == 77 && marked[i + 1] == 0 && marked[i + 2] == 0 && marked[i + 3] == 0)
            at = i;
    ASSERT_NE(at, 0u);
    EXPECT_EQ(zero[at], 0);
    ReadBinary(reread, zero);
    EXPECT_EQ(reread.macFullscreenMode, 1);
}

TEST(SplashBackgroundColorTest, TheDefaultAndTheLegacyColoursHoldTheirByteValues)
{
    const struct
    {
        const char* name;
        const ColorRGBA& color;
        float r, g, b, a;
    } cases[] = {
        {"default", kDefaultSplashBackgroundColor, 35, 31, 32, 255},
        {"legacy", kLegacySplashBackgroundColor, 34, 44, 54, 255},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.color.r, c.r / 255.0f);
        EXPECT_EQ(c.color.g, c.g / 255.0f);
        EXPECT_EQ(c.color.b, c.b / 255.0f);
        EXPECT_EQ(c.color.a, c.a / 255.0f);
    }
}

TEST_F(PlayerSettingsTest, TheOldSplashColourIsUpgradedOnlyInOldLayouts)
{
    const ColorRGBA oneOff(34.0f / 255.0f, 44.0f / 255.0f, 55.0f / 255.0f, 1.0f);
    struct Case
    {
        int32_t version;
        ColorRGBA stored;
        ColorRGBA expected;
    } cases[] = {
        {12, kLegacySplashBackgroundColor, kDefaultSplashBackgroundColor},
        {11, kLegacySplashBackgroundColor, kDefaultSplashBackgroundColor},
        {13, kLegacySplashBackgroundColor, kLegacySplashBackgroundColor},
        {14, kLegacySplashBackgroundColor, kLegacySplashBackgroundColor},
        {12, oneOff, oneOff},
    };
    for (const Case& c : cases)
    {
        OldLayout stored;
        stored.version = c.version;
        stored.splashColor = c.stored;
        PlayerSettings target;
        ReadConverting(target, stored);
        EXPECT_TRUE(target.splashScreen.m_SplashScreenBackgroundColor == c.expected) << c.version;
    }
}

TEST_F(PlayerSettingsTest, CheckConsistencyBringsStoredValuesIntoRange)
{
    OldLayout stored;
    PlayerSettings target;
    ReadConverting(target, stored);
    target.xboxOnePresentImmediateThreshold = 500;
    target.CheckConsistency();
    EXPECT_EQ(target.m_ActiveColorSpace, 1);
    EXPECT_EQ(target.targetPixelDensity, 30);
    EXPECT_EQ(target.xboxOnePresentImmediateThreshold, 100u);
    target.targetPixelDensity = 5000;
    target.m_ActiveColorSpace = -3;
    target.CheckConsistency();
    EXPECT_EQ(target.targetPixelDensity, 1000);
    EXPECT_EQ(target.m_ActiveColorSpace, 0);
}

TEST_F(PlayerSettingsTest, ResetKeepsExistingStackTraceModesAndRebuildsTheContainers)
{
    PlayerSettings settings;
    settings.m_StackTraceTypes.clear();
    settings.m_StackTraceTypes.push_back(2);
    settings.m_StackTraceTypes.push_back(2);
    settings.m_ColorGamuts.push_back(3);
    settings.m_ColorGamuts.push_back(4);
    settings.companyName = EngineString("Co");
    settings.splashScreen.m_SplashScreenLogos.push_back(SplashScreenLogo());
    settings.Reset();
    const int32_t expected[] = {2, 2, 1, 1, 1, 1};
    ASSERT_EQ(settings.m_StackTraceTypes.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(settings.m_StackTraceTypes[i], expected[i]);
    ASSERT_EQ(settings.m_ColorGamuts.size(), 1u);
    EXPECT_EQ(settings.m_ColorGamuts[0], 0);
    EXPECT_TRUE(settings.splashScreen.m_SplashScreenLogos.empty());
    EXPECT_STREQ(settings.companyName.c_str(), "Co");
}

TEST_F(PlayerSettingsTest, AspectRatiosThatMatchNeverFallBackToOthers)
{
    struct Case
    {
        int32_t width, height;
        std::vector<AspectRatioIndex> disabled;
        bool expected;
    } cases[] = {
        {1024, 768, {}, true},
        {1024, 768, {kAspect4by3}, false},
        {1280, 800, {kAspect16by10}, false},
        {1920, 1080, {}, true},
        {1000, 800, {kAspect5by4}, false},
        {2560, 1080, {}, true},
        {2560, 1080, {kAspectOthers}, false},
        {0, 768, {kAspectOthers}, false},
        {1024, 0, {}, true},
    };
    for (const Case& c : cases)
    {
        PlayerSettings settings;
        for (AspectRatioIndex index : c.disabled)
            settings.m_SupportedAspectRatios[index] = false;
        EXPECT_EQ(settings.IsAspectRatioEnabled(c.width, c.height), c.expected) << c.width << "x" << c.height;
    }
}

TEST_F(PlayerSettingsTest, OrientationsOutOfRangeAndTheLastAllowedOne)
{
    PlayerSettings settings;
    {
        orvix::test::LogCapture log;
        EXPECT_FALSE(settings.GetAutorotationAllowed(4));
        EXPECT_TRUE(log.Contains("orientation out of range"));
    }
    {
        orvix::test::LogCapture log;
        settings.SetAutorotationAllowed(7, false);
        EXPECT_TRUE(log.Contains("orientation out of range, ignoring"));
    }
    for (int32_t orientation : {1, 2, 3})
        settings.SetAutorotationAllowed(orientation, false);
    {
        orvix::test::LogCapture log;
        settings.SetAutorotationAllowed(0, false);
        EXPECT_TRUE(log.Contains("all orientations are disabled for auto-rotation. Enabling Portrait"));
        EXPECT_TRUE(settings.GetAutorotationAllowed(0));
    }
    settings.defaultScreenOrientation = 0;
    {
        orvix::test::LogCapture log;
        settings.SetAutorotationAllowed(0, false);
        EXPECT_FALSE(log.Contains("all orientations"));
        EXPECT_FALSE(settings.GetAutorotationAllowed(0));
    }
}

TEST_F(PlayerSettingsTest, DeprecatedMacFullscreenModeAndStackTraceSetter)
{
    PlayerSettings settings;
    {
        orvix::test::LogCapture log;
        settings.SetMacFullscreenMode(0);
        EXPECT_TRUE(log.Contains("MacFullscreenMode.CaptureDisplay is deprecated and no longer supported. Will use "
                                 "MacFullscreenMode.FullscreenWindow instead."));
    }
    EXPECT_EQ(settings.macFullscreenMode, 1);
    settings.SetMacFullscreenMode(3);
    EXPECT_EQ(settings.macFullscreenMode, 3);
    settings.SetStackTraceType(3, 0);
    EXPECT_EQ(settings.GetStackTraceType(3), 0);
    settings.SetStackTraceType(3, 1);
}

TEST_F(PlayerSettingsTest, TruncatedStreamsStayInsideTheirBytes)
{
    const Bytes golden = DefaultPlayerSettingsStream();
    for (size_t length : {size_t(0), size_t(3), size_t(50), golden.size() / 2, golden.size() - 1})
    {
        Bytes cut(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(length));
        PlayerSettings target;
        orvix::test::LogCapture log;
        ReadBinary(target, cut);
        EXPECT_TRUE(log.Contains("out of bounds")) << length;
    }
    // A huge stack-trace count in place of the six.
    PlayerSettings probe;
    probe.m_StackTraceTypes[0] = 0x5A5A5A5A;
    Bytes marked = Write(probe);
    for (size_t i = 0; i + 8 <= marked.size(); ++i)
        if (marked[i + 4] == 0x5A && marked[i + 5] == 0x5A && marked[i + 6] == 0x5A && marked[i + 7] == 0x5A)
        {
            const int32_t huge = 0x7fffffff;
            std::memcpy(&marked[i], &huge, 4);
            break;
        }
    PlayerSettings target;
    orvix::test::LogCapture log;
    ReadBinary(target, marked);
    target.CheckConsistency();
    EXPECT_EQ(target.m_StackTraceTypes.size(), 6u);
}
} // namespace
