#include "artifacts/generated/common/runtime/GradientBindings.gen.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
GradientColorKey Key(float r, float g, float b, float time)
{
    return GradientColorKey{ColorRGBA(r, g, b, 0.25f), time};
}

bool SameGradient(const Gradient& a, const Gradient& b)
{
    if (a.GetNumColorKeys() != b.GetNumColorKeys() || a.GetNumAlphaKeys() != b.GetNumAlphaKeys())
        return false;
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        if (!(a.GetKey(i) == b.GetKey(i)) || a.GetColorTime(i) != b.GetColorTime(i) ||
            a.GetAlphaTime(i) != b.GetAlphaTime(i))
            return false;
    }
    return true;
}

TEST(GradientBindings, RejectedArraysLogAndChangeNothing)
{
    GradientColorKey nine[9];
    for (int i = 0; i < 9; ++i)
        nine[i] = Key(1, 0, 0, float(i) / 8.0f);
    struct Case
    {
        const GradientColorKey* elements;
        int length;
        bool isNull;
        const char* message;
    } cases[] = {
        {nine, 9, false, "Max number of color keys is 8 (given 9)"},
        {nullptr, 0, true, "SetKeys: Invalid input ColorKey array"},
    };
    for (const Case& c : cases)
    {
        orvix::test::LogMessageRecorder recorder;
        Gradient gradient;
        const Gradient before = gradient;
        GradientBindings::SetColorKeysFromManaged(gradient, c.elements, c.length, c.isNull);
        EXPECT_EQ(recorder.CountContaining(c.message), 1u) << c.message;
        EXPECT_TRUE(SameGradient(gradient, before)) << c.message;
        auto messages = recorder.Messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0].mode, kLogModeError);
    }

    orvix::test::LogMessageRecorder recorder;
    Gradient gradient;
    GradientAlphaKey alphas[9] = {};
    GradientBindings::SetAlphaKeysFromManaged(gradient, alphas, 9, false);
    EXPECT_EQ(recorder.CountContaining("Max number of alpha keys is 8 (given 9)"), 1u);
    GradientBindings::SetAlphaKeysFromManaged(gradient, nullptr, 0, true);
    EXPECT_EQ(recorder.CountContaining("SetKeys: Invalid input AlphaKey array"), 1u);
    // SetKeys stops at the first failing array.
    GradientColorKey one = Key(0, 1, 0, 0.5f);
    GradientBindings::SetKeysFromManaged(gradient, &one, 1, false, nullptr, 0, true);
    EXPECT_TRUE(SameGradient(gradient, Gradient())) << "nothing set when the alpha array fails";
}

TEST(GradientBindings, OneKeyCoversTheRange)
{
    Gradient gradient;
    GradientColorKey one = Key(0.2f, 0.4f, 0.6f, 0.4f);
    GradientBindings::SetColorKeysFromManaged(gradient, &one, 1, false);
    for (float t : {0.0f, 1.0f})
    {
        ColorRGBA c = gradient.Evaluate(t);
        EXPECT_FLOAT_EQ(c.r, 0.2f);
        EXPECT_FLOAT_EQ(c.b, 0.6f);
    }
}

TEST(GradientBindings, KeysComeBackSortedWithOpaqueColours)
{
    Gradient gradient;
    GradientColorKey keys[2] = {Key(1, 0, 0, 0.8f), Key(0, 0, 1, 0.2f)};
    GradientBindings::SetColorKeysFromManaged(gradient, keys, 2, false);
    GradientAlphaKey alphas[2] = {{0.25f, 0.0f}, {0.5f, 1.0f}};
    GradientBindings::SetAlphaKeysFromManaged(gradient, alphas, 2, false);
    GradientColorKey out[8];
    ASSERT_EQ(GradientBindings::GetColorKeysForManaged(gradient, out), 2);
    EXPECT_EQ(out[0].color, ColorRGBA(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(out[0].time, Gradient::DecodeTime(Gradient::EncodeTime(0.2f)));
    EXPECT_EQ(out[1].color.a, 1.0f) << "alpha always reported as 1";
    GradientAlphaKey outAlpha[8];
    ASSERT_EQ(GradientBindings::GetAlphaKeysForManaged(gradient, outAlpha), 2);
    EXPECT_EQ(outAlpha[1].alpha, 0.5f);
    EXPECT_EQ(outAlpha[1].time, 1.0f);
}
} // namespace

namespace
{
// Mended fault: Cleanup now clears the managed object's pointer.
TEST(GradientBindings, CleanupClearsTheManagedPointer)
{
    ScriptingWrapper wrapper{};
    GradientBindings::Init(&wrapper);
    Gradient* gradient = GradientBindings::GetNativeGradient(&wrapper);
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->Evaluate(0.3f), ColorRGBA(1, 1, 1, 1));
    GradientBindings::Cleanup(&wrapper);
    EXPECT_EQ(wrapper.cachedNativePointer, nullptr);
    EXPECT_EQ(GradientBindings::GetNativeGradient(&wrapper), nullptr);
    GradientBindings::Cleanup(&wrapper);
    GradientBindings::Cleanup(nullptr);
}
} // namespace

#include <functional>
#include <vector>

#include "Tests/artifacts/generated/common/runtime/FakeScriptingRuntime.h"

namespace
{
using orvix::test::FakeScriptingRuntime;
namespace Calls = GradientBindings;

class GradientInternalCalls : public ::testing::Test
{
protected:
    void SetUp() override { Calls::Init(&self); }
    void TearDown() override { Calls::Cleanup(&self); }
    Gradient& Native() { return *Calls::GetNativeGradient(&self); }
    FakeScriptingRuntime runtime;
    ScriptingWrapper self{};
};

TEST_F(GradientInternalCalls, EveryCallChecksForAMissingGradient)
{
    ColorRGBA colour(0.5f, 0.5f, 0.5f, 0.5f);
    const struct
    {
        const char* name;
        std::function<void(ScriptingWrapper*)> call;
    } cases[] = {
        {"get_mode", [](ScriptingWrapper* s) { Calls::get_mode(s); }},
        {"set_mode", [](ScriptingWrapper* s) { Calls::set_mode(s, 1); }},
        {"get_colorKeys", [](ScriptingWrapper* s) { EXPECT_EQ(Calls::get_colorKeys(s), nullptr); }},
        {"get_alphaKeys", [](ScriptingWrapper* s) { EXPECT_EQ(Calls::get_alphaKeys(s), nullptr); }},
        {"set_colorKeys",
         [&](ScriptingWrapper* s) { Calls::set_colorKeys(s, runtime.MakeArray(std::vector<GradientColorKey>(2))); }},
        {"set_alphaKeys",
         [&](ScriptingWrapper* s) { Calls::set_alphaKeys(s, runtime.MakeArray(std::vector<GradientAlphaKey>(2))); }},
        {"SetKeys",
         [&](ScriptingWrapper* s) {
             Calls::SetKeys(s, runtime.MakeArray(std::vector<GradientColorKey>(2)),
                            runtime.MakeArray(std::vector<GradientAlphaKey>(2)));
         }},
        {"INTERNAL_CALL_Evaluate", [&](ScriptingWrapper* s) { Calls::INTERNAL_CALL_Evaluate(s, 0.5f, &colour); }},
    };
    ScriptingWrapper cleanedUp{};
    Calls::Init(&cleanedUp);
    Calls::Cleanup(&cleanedUp);
    for (const auto& c : cases)
    {
        for (ScriptingWrapper* target : {static_cast<ScriptingWrapper*>(nullptr), &cleanedUp})
        {
            runtime.ClearRaised();
            c.call(target);
            ASSERT_EQ(runtime.Raised().size(), 1u) << c.name;
            EXPECT_EQ(runtime.Raised()[0].type, "NullReferenceException") << c.name;
            EXPECT_EQ(runtime.Raised()[0].message, "GetRef") << c.name;
        }
    }
    EXPECT_EQ(colour.r, 0.5f) << "nothing written without a gradient";
}

TEST_F(GradientInternalCalls, ArraysAreConvertedBeforeThePointerIsTaken)
{
    orvix::test::LogCapture capture;
    orvix::test::LogMessageRecorder messages;
    Calls::set_colorKeys(nullptr, nullptr);
    Calls::set_alphaKeys(nullptr, runtime.MakeArray(std::vector<GradientAlphaKey>(9)));
    EXPECT_TRUE(runtime.Raised().empty()) << "a failed conversion stops before the null check";
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, "SetKeys: Invalid input ColorKey array");
    EXPECT_EQ(messages.Messages()[1].text, "Max number of alpha keys is 8 (given 9)");

    const Gradient before = Native();
    Calls::set_colorKeys(&self, runtime.MakeArray(std::vector<GradientColorKey>(9)));
    Calls::SetKeys(&self, runtime.MakeArray(std::vector<GradientColorKey>(2)), nullptr);
    EXPECT_TRUE(SameGradient(Native(), before));
    EXPECT_EQ(messages.Messages().back().text, "SetKeys: Invalid input AlphaKey array");
}

TEST_F(GradientInternalCalls, KeysAndEvaluationThroughManagedArrays)
{
    Calls::set_colorKeys(&self, runtime.MakeArray(std::vector<GradientColorKey>{Key(0, 0, 1, 1), Key(1, 0, 0, 0)}));
    Calls::set_alphaKeys(&self, runtime.MakeArray(std::vector<GradientAlphaKey>{{0.25f, 0.5f}, {0.75f, 0.0f}}));

    ColorRGBA colour;
    Calls::INTERNAL_CALL_Evaluate(&self, 0.5f, &colour);
    EXPECT_NEAR(colour.r, 0.5f, 1e-4f);
    EXPECT_EQ(colour.g, 0.0f);
    EXPECT_NEAR(colour.b, 0.5f, 1e-4f);
    EXPECT_NEAR(colour.a, 0.25f, 1e-4f) << "0.5 is stored one step past 32767.5";
    Calls::set_mode(&self, 1);
    EXPECT_EQ(Calls::get_mode(&self), 1);
    Calls::INTERNAL_CALL_Evaluate(&self, 0.5f, &colour);
    EXPECT_EQ(colour.b, 1.0f) << "fixed mode steps to the next key";

    const std::vector<GradientColorKey> colours =
        FakeScriptingRuntime::ReadArray<GradientColorKey>(Calls::get_colorKeys(&self));
    EXPECT_EQ(runtime.Created().back().elementClass, FakeScriptingRuntime::ColorKeyClass());
    EXPECT_EQ(runtime.Created().back().elementSize, 20);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0].color, ColorRGBA(1, 0, 0, 1)) << "sorted, alpha 1";
    EXPECT_EQ(colours[1].time, 1.0f);
    const std::vector<GradientAlphaKey> alphas =
        FakeScriptingRuntime::ReadArray<GradientAlphaKey>(Calls::get_alphaKeys(&self));
    EXPECT_EQ(runtime.Created().back().elementClass, FakeScriptingRuntime::AlphaKeyClass());
    EXPECT_EQ(runtime.Created().back().elementSize, 8);
    ASSERT_EQ(alphas.size(), 2u);
    EXPECT_EQ(alphas[0].alpha, 0.75f);
    EXPECT_FLOAT_EQ(alphas[1].time, 0.50000763f);
    EXPECT_TRUE(runtime.Raised().empty());
}
} // namespace
