#include "Runtime/GfxDevice/ShaderCompilerExtensions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/Support/EngineMessageCapture.h"

namespace
{
using orvix::test::EngineMessageCapture;

// What the next configured plug-in declares.
struct Declaration
{
    std::vector<const char*> keywords;
    uint32_t programTypes = 0;
    uint32_t stages = 0;
};
Declaration g_Declaration;
std::vector<uint32_t> g_Events;

void DeclaringPlugin(uint32_t event, void* data)
{
    g_Events.push_back(event);
    auto* config = static_cast<ShaderCompilerExtensionConfigInterface*>(data);
    for (const char* keyword : g_Declaration.keywords)
        config->ReserveKeyword(keyword);
    config->AddProgramTypes(g_Declaration.programTypes);
    config->AddShaderStages(g_Declaration.stages);
}

class ShaderCompilerExtensionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KeywordRegistry::Clear();
        DestroyShaderCompilerExtensions(nullptr);
        CreateShaderCompilerExtensions(nullptr);
        g_Declaration = Declaration();
        g_Events.clear();
    }
    void TearDown() override
    {
        DestroyShaderCompilerExtensions(nullptr);
        CreateShaderCompilerExtensions(nullptr);
        KeywordRegistry::Clear();
    }
    int handles[3] = {};
};

TEST_F(ShaderCompilerExtensionsTest, OnlyPluginsReservingAKeywordAreAddedAndCombined)
{
    const struct
    {
        Declaration declaration;
        bool added;
    } plugins[] = {
        {{{}, 0xFFFFFFFFu, 0x3Fu}, false},
        {{{nullptr}, 0x1u, 0x1u}, false},
        {{{"_PLUGIN_A", nullptr}, 1u << 3, 1u << 0}, true},
        {{{"_PLUGIN_B", "_PLUGIN_A"}, 1u << 7, 1u << 4}, true},
    };
    size_t expectedCount = 0;
    for (size_t i = 0; i < std::size(plugins); ++i)
    {
        SCOPED_TRACE(i);
        g_Declaration = plugins[i].declaration;
        AddShaderCompilerExtension(&handles[i % 3], &DeclaringPlugin);
        EXPECT_EQ(g_Events.back(), kShaderCompilerExtConfigureEvent);
        expectedCount += plugins[i].added ? 1 : 0;
        ASSERT_EQ(GetShaderCompilerExtensionCount(), expectedCount);
    }
    EXPECT_EQ(g_Events.size(), std::size(plugins));
    EXPECT_EQ(GetShaderCompilerExtensions()[0].programTypeMask, 1u << 3);
    EXPECT_EQ(GetShaderCompilerExtensions()[1].shaderStageMask, 1u << 4);

    // The combined declarations hold only what the added plug-ins declared.
    const ShaderCompilerExtensionConfig& combined = GetCombinedShaderCompilerExtensions();
    EXPECT_EQ(combined.programTypeMask, (1u << 3) | (1u << 7));
    EXPECT_EQ(combined.shaderStageMask, (1u << 0) | (1u << 4));
    EXPECT_EQ(GetPluginKeywords().Count(), 2);

    const struct
    {
        uint32_t value;
        bool programType;
        bool stage;
    } asks[] = {{3, true, false}, {7, true, false},  {35, true, false}, {0, false, true},
                {4, false, true}, {1, false, false}, {31, false, false}};
    for (const auto& ask : asks)
    {
        SCOPED_TRACE(ask.value);
        EXPECT_EQ(AnyPluginHandlesProgramType(ask.value), ask.programType);
        EXPECT_EQ(AnyPluginHandlesShaderStage(ask.value), ask.stage);
    }
}

TEST_F(ShaderCompilerExtensionsTest, AVariantUsesPluginKeywordsWhenItSharesOne)
{
    g_Declaration.keywords = {"_PLUGIN_ONLY"};
    const int other = KeywordRegistry::Create("_NOT_A_PLUGIN_KEYWORD");
    AddShaderCompilerExtension(&handles[0], &DeclaringPlugin);
    const int pluginKeyword = KeywordRegistry::Find("_PLUGIN_ONLY");
    ASSERT_GE(pluginKeyword, 0);

    KeywordBitSet none;
    KeywordBitSet unrelated;
    unrelated.Set(other);
    KeywordBitSet both = unrelated;
    both.Set(pluginKeyword);
    EXPECT_FALSE(UsesPluginKeywords(none));
    EXPECT_FALSE(UsesPluginKeywords(unrelated));
    EXPECT_TRUE(UsesPluginKeywords(both));
}

TEST_F(ShaderCompilerExtensionsTest, AKeywordBeyondTheRegistryLimitSetsTheLastBit)
{
    std::vector<std::string> names;
    for (int i = 0; i < kMaxShaderKeywords; ++i)
        names.push_back("_FILLER_" + std::to_string(i));
    for (const std::string& name : names)
        KeywordRegistry::Create(name.c_str());
    EngineMessageCapture capture;
    g_Declaration.keywords = {"_ONE_TOO_MANY"};
    AddShaderCompilerExtension(&handles[0], &DeclaringPlugin);

    ASSERT_EQ(GetShaderCompilerExtensionCount(), 1u);
    EXPECT_EQ(GetPluginKeywords().Count(), 1);
    EXPECT_TRUE(GetPluginKeywords().IsSet(255));
    EXPECT_EQ(capture.CountStartingWith(
                  "Maximum number (256) of shader keywords exceeded, keyword _ONE_TOO_MANY will be ignored."),
              1);
}

TEST_F(ShaderCompilerExtensionsTest, APluginWithoutAnEventFunctionIsIgnored)
{
    AddShaderCompilerExtension(&handles[0], nullptr);
    EXPECT_EQ(GetShaderCompilerExtensionCount(), 0u);
}
} // namespace
