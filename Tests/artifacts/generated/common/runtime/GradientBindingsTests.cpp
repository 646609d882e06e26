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
