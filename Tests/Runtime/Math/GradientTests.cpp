#include "Runtime/Math/Gradient.h"

#include "Tests/Runtime/Math/TransferTestVisitors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const ColorRGBA kRed(1, 0, 0, 1);
const ColorRGBA kBlue(0, 0, 1, 1);

void ExpectColor(const ColorRGBA& actual, const ColorRGBA& expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r) << what;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << what;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << what;
    EXPECT_FLOAT_EQ(actual.a, expected.a) << what;
}

Gradient RedToBlue(int mode)
{
    Gradient g;
    GradientColorKey keys[2] = {{kRed, 0.0f}, {kBlue, 1.0f}};
    g.SetColorKeys(keys, 2);
    g.SetMode(mode);
    return g;
}

TEST(Gradient, DefaultIsOpaqueWhiteEverywhere)
{
    Gradient g;
    for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()})
        ExpectColor(g.Evaluate(t), ColorRGBA(1, 1, 1, 1), "default");
}

TEST(Gradient, BlendAndFixedModes)
{
    struct Case
    {
        int mode;
        float t;
        ColorRGBA expected;
    } cases[] = {
        {Gradient::kModeBlend, 0.5f, ColorRGBA(0.5f, 0, 0.5f, 1)},
        {Gradient::kModeBlend, 0.0f, kRed},
        {Gradient::kModeBlend, 1.0f, kBlue},
        {Gradient::kModeFixed, 0.5f, kBlue},
        {Gradient::kModeFixed, 0.0f, kRed},
        {7, 0.5f, kBlue}, // any non-zero mode steps
    };
    for (const Case& c : cases)
        ExpectColor(RedToBlue(c.mode).Evaluate(c.t), c.expected, "mode/t");
}

TEST(Gradient, TimeEncoding)
{
    EXPECT_EQ(Gradient::EncodeTime(0.5f), 32768);
    EXPECT_FLOAT_EQ(Gradient::DecodeTime(32768), 0.50000763f);
    EXPECT_EQ(Gradient::EncodeTime(-3.0f), 0);
    EXPECT_EQ(Gradient::EncodeTime(3.0f), 65535);
}

TEST(Gradient, KeysAreSortedStably)
{
    Gradient g;
    GradientColorKey keys[3] = {{kRed, 0.8f}, {kBlue, 0.2f}, {ColorRGBA(0, 1, 0, 1), 0.2f}};
    g.SetColorKeys(keys, 3);
    ASSERT_EQ(g.GetNumColorKeys(), 3);
    EXPECT_EQ(g.GetColorTime(0), Gradient::EncodeTime(0.2f));
    EXPECT_EQ(g.GetKey(0).b, 1.0f) << "equal times keep their given order";
    EXPECT_EQ(g.GetKey(1).g, 1.0f);
    EXPECT_EQ(g.GetKey(2).r, 1.0f);
    EXPECT_EQ(g.GetKey(0).a, 1.0f) << "alpha keys are not moved by colour sorting";
}

TEST(Gradient, EvaluationClampsToTheKeyRange)
{
    Gradient g;
    GradientColorKey keys[2] = {{kRed, 0.3f}, {kBlue, 0.7f}};
    g.SetColorKeys(keys, 2);
    ExpectColor(g.Evaluate(0.0f), kRed, "before the first key");
    ExpectColor(g.Evaluate(1.0f), kBlue, "after the last key");
}

TEST(Gradient, OneOrNoKeysCoverTheWholeRange)
{
    Gradient g;
    GradientColorKey one = {kRed, 0.4f};
    g.SetColorKeys(&one, 1);
    EXPECT_EQ(g.GetNumColorKeys(), 2);
    ExpectColor(g.Evaluate(0.0f), kRed, "t=0");
    ExpectColor(g.Evaluate(1.0f), kRed, "t=1");
    GradientAlphaKey alpha = {0.25f, 0.9f};
    g.SetAlphaKeys(&alpha, 1);
    EXPECT_FLOAT_EQ(g.Evaluate(0.0f).a, 0.25f);
    g.SetColorKeys(nullptr, 0);
    ExpectColor(g.Evaluate(0.6f), ColorRGBA(1, 0, 0, 0.25f), "no keys keep key 0");
}

TEST(Gradient, MoreThanEightKeysAreCut)
{
    GradientColorKey keys[10];
    for (int i = 0; i < 10; ++i)
        keys[i] = {ColorRGBA(float(i) / 10.0f, 0, 0, 1), 1.0f - float(i) / 10.0f};
    Gradient g;
    g.SetColorKeys(keys, 10);
    EXPECT_EQ(g.GetNumColorKeys(), 8);
    EXPECT_FLOAT_EQ(g.GetKey(0).r, 0.7f);
}

TEST(Gradient, ConstantColorAndRepair)
{
    Gradient g;
    g.SetConstantColor(ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f));
    // Fewer than two keys evaluate as white and opaque until repaired.
    ExpectColor(g.Evaluate(0.5f), ColorRGBA(1, 1, 1, 1), "short lists");
    g.EnsureTwoColorKeys();
    g.EnsureTwoAlphaKeys();
    ExpectColor(g.Evaluate(0.5f), ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f), "repaired");
}

TEST(Gradient, BuildOptimizedDefault)
{
    OptimizedGradient out;
    Gradient().BuildOptimized(out);
    EXPECT_EQ(out.count, 3);
    const float times[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(out.times[k], times[k]) << k;
        EXPECT_EQ(out.colors[k], 0xFFFFFFFFu) << k;
    }
    EXPECT_EQ(out.reciprocals[1], 1.0f);
    EXPECT_EQ(out.reciprocals[2], std::numeric_limits<float>::infinity());
}

TEST(Gradient, BuildOptimizedFixedDefault)
{
    Gradient g;
    g.SetMode(Gradient::kModeFixed);
    OptimizedGradient out;
    g.BuildOptimized(out);
    EXPECT_EQ(out.count, 3);
    EXPECT_FLOAT_EQ(out.times[0], -1.0f / 65535.0f);
    EXPECT_FLOAT_EQ(out.times[1], 1.0f - 1.0f / 65535.0f);
    EXPECT_EQ(out.times[2], 1.0f);
}

TEST(Gradient, BuildOptimizedSixteenTimes)
{
    GradientColorKey colors[8];
    GradientAlphaKey alphas[8];
    for (int i = 0; i < 8; ++i)
    {
        colors[i] = {ColorRGBA(1, 0, 0, 1), float(i) / 16.0f};
        alphas[i] = {1.0f, (float(i) + 0.5f) / 16.0f};
    }
    Gradient g;
    g.SetKeys(colors, 8, alphas, 8);
    OptimizedGradient out;
    g.BuildOptimized(out);
    EXPECT_EQ(out.count, 16);
    for (int k = 1; k < 15; ++k)
        EXPECT_LT(out.times[k - 1], out.times[k]);
    EXPECT_EQ(out.times[15], 1.0f) << "the largest time is replaced by 1";
    EXPECT_FLOAT_EQ(out.reciprocals[15], 1.0f / (1.0f - out.times[14]));
}

TEST(Gradient, BuildOptimizedWithoutKeys)
{
    Gradient g;
    std::vector<uint8_t> bytes;
    {
        transfer_test::StreamWriteTransfer writer;
        g.Transfer(writer);
        bytes = writer.bytes;
    }
    // Counts live at offsets 8*16 + 2*16 + 4 and + 5.
    bytes[164] = 0;
    bytes[165] = 0;
    transfer_test::StreamReadTransfer reader(bytes.data(), bytes.size());
    g.Transfer(reader);
    ASSERT_FALSE(reader.failed);
    OptimizedGradient out;
    g.BuildOptimized(out);
    EXPECT_EQ(out.count, 1);
    EXPECT_EQ(out.times[0], 1.0f);
    EXPECT_EQ(out.colors[0], 0xFFFFFFFFu);
}

TEST(Gradient, TransferLayout)
{
    transfer_test::RecordingTransfer recorder;
    Gradient g;
    g.Transfer(recorder);
    ASSERT_EQ(recorder.lines.size(), 1u + 8u * 5u + 8u + 8u + 3u + 1u);
    EXPECT_EQ(recorder.lines[0], "version 2");
    EXPECT_EQ(recorder.lines[1], "key0 : ColorRGBA");
    EXPECT_EQ(recorder.lines[2], "  r : float");
    EXPECT_EQ(recorder.lines[5], "  a : float");
    EXPECT_EQ(recorder.lines[36], "key7 : ColorRGBA");
    EXPECT_EQ(recorder.lines[41], "ctime0 : UInt16");
    EXPECT_EQ(recorder.lines[49], "atime0 : UInt16");
    EXPECT_EQ(recorder.lines[57], "m_Mode : int");
    EXPECT_EQ(recorder.lines[58], "m_NumColorKeys : UInt8");
    EXPECT_EQ(recorder.lines[59], "m_NumAlphaKeys : UInt8");
    EXPECT_EQ(recorder.lines[60], "align");
}

TEST(Gradient, StreamRoundTrip)
{
    Gradient g = RedToBlue(Gradient::kModeFixed);
    transfer_test::StreamWriteTransfer writer;
    g.Transfer(writer);
    EXPECT_EQ(writer.bytes.size(), 168u);
    Gradient read;
    transfer_test::StreamReadTransfer reader(writer.bytes.data(), writer.bytes.size());
    read.Transfer(reader);
    EXPECT_FALSE(reader.failed);
    EXPECT_EQ(read.GetMode(), Gradient::kModeFixed);
    ExpectColor(read.Evaluate(0.5f), kBlue, "read back");
}

// Mended fault: key counts are bytes from the file; they must not let
// evaluation walk past the eight keys.
TEST(Gradient, ReadCountsAreClampedToEight)
{
    Gradient g;
    transfer_test::StreamWriteTransfer writer;
    g.Transfer(writer);
    writer.bytes[164] = 255;
    writer.bytes[165] = 200;
    Gradient read;
    transfer_test::StreamReadTransfer reader(writer.bytes.data(), writer.bytes.size());
    read.Transfer(reader);
    EXPECT_EQ(read.GetNumColorKeys(), 8);
    EXPECT_EQ(read.GetNumAlphaKeys(), 8);
    read.Evaluate(0.5f);
    OptimizedGradient out;
    read.BuildOptimized(out);
    EXPECT_LE(out.count, 16);
}

TEST(Gradient, VersionOneReadsByteColourKeys)
{
    // A version 1 stream: eight 32-bit byte colours, then the rest as today.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 8; ++i)
    {
        const uint8_t key[4] = {255, 51, 0, 255};
        bytes.insert(bytes.end(), key, key + 4);
    }
    Gradient defaults;
    transfer_test::StreamWriteTransfer writer;
    defaults.Transfer(writer);
    bytes.insert(bytes.end(), writer.bytes.begin() + 8 * 16, writer.bytes.end());
    Gradient read;
    transfer_test::StreamReadTransfer reader(bytes.data(), bytes.size(), 1);
    read.Transfer(reader);
    EXPECT_FALSE(reader.failed);
    ExpectColor(read.Evaluate(0.5f), ColorRGBA(1.0f, 0.2f, 0.0f, 1.0f), "byte keys");
}
} // namespace
