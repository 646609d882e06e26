#include "Runtime/GfxDevice/GfxStereoState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/StereoGlobalsSink.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class RecordingSink final : public StereoGlobalsSink
{
public:
    struct Write
    {
        int buffer;
        uint32_t offset;
        float values[16];
        int count;
    };

    void ApplyViewport(const RectInt& rect) override { viewports.push_back(rect); }
    void SetScissorRects(const RectInt rects[2]) override
    {
        scissorPairs.push_back(rects[0]);
        scissorPairs.push_back(rects[1]);
    }
    void ApplyScissorRect(const RectInt& rect) override { appliedScissors.push_back(rect); }
    void SetActiveEye(int, bool) override {}
    void ReservedHook() override {}
    void RestoreGlobals(int buffer, const void* globals) override
    {
        restoredBuffer = buffer;
        std::memcpy(&restored, globals, sizeof(restored));
    }
    void WriteMatrix(int buffer, uint32_t offset, const Matrix4x4f& m) override
    {
        Write w{buffer, offset, {}, 16};
        std::memcpy(w.values, m.GetPtr(), sizeof(float) * 16);
        writes.push_back(w);
    }
    void WriteVector(int buffer, uint32_t offset, const Vector4f& v) override
    {
        writes.push_back(Write{buffer, offset, {v.x, v.y, v.z, v.w}, 4});
    }
    void StereoDrawHook() override {}

    const Write* Find(int buffer, uint32_t offset) const
    {
        for (const Write& w : writes)
            if (w.buffer == buffer && w.offset == offset)
                return &w;
        return nullptr;
    }

    std::vector<Write> writes;
    std::vector<RectInt> viewports;
    std::vector<RectInt> scissorPairs;
    std::vector<RectInt> appliedScissors;
    int restoredBuffer = -1;
    StereoGlobals restored;
};

class StereoDevice : public StubGfxDevice
{
public:
    explicit StereoDevice(StereoGlobalsSink* sink) { m_Stereo.Init(sink, this); }
    void SetSinglePassStereoValue(int mode) { m_Context.singlePassStereo = mode; }
};

Matrix4x4f Numbered(float start)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = start + static_cast<float>(i);
    return m;
}

bool SameBytes(const StereoGlobals& a, const StereoGlobals& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

class GfxStereoStateTest : public testing::Test
{
protected:
    void SetUp() override { ResetGraphicsCaps(); }
    void TearDown() override { ResetGraphicsCaps(); }
    RecordingSink sink;
    StereoDevice device{&sink};
    GfxStereoState& state = device.GetStereoState();
};
} // namespace

TEST_F(GfxStereoStateTest, CameraToWorldWritesTheMatrixAndTheCameraPosition)
{
    const Matrix4x4f m = Numbered(1.0f);
    device.SetStereoMatrix(0, kStereoCameraToWorld, m);
    const RecordingSink::Write* matrix = sink.Find(1, 896);
    ASSERT_NE(nullptr, matrix);
    EXPECT_EQ(0, std::memcmp(matrix->values, m.GetPtr(), sizeof(float) * 16));
    const RecordingSink::Write* position = sink.Find(1, 1024);
    ASSERT_NE(nullptr, position);
    ASSERT_EQ(4, position->count);
    EXPECT_EQ(m[12], position->values[0]);
    EXPECT_EQ(m[13], position->values[1]);
    EXPECT_EQ(m[14], position->values[2]);
    EXPECT_EQ(1.0f, position->values[3]);
    Matrix4x4f out;
    device.GetStereoMatrix(0, kStereoCameraToWorld, out);
    EXPECT_EQ(m, out);
}

TEST_F(GfxStereoStateTest, MonoViewTouchesTheCombinedBufferAndEyeZeroOnly)
{
    const StereoGlobals eyesBefore = state.GetEyeGlobals();
    const Matrix4x4f view = Matrix4x4f::identity;
    Matrix4x4f translated = view;
    translated[12] = 3.0f;
    device.SetStereoMatrix(2, kStereoView, translated);

    ASSERT_FALSE(sink.writes.empty());
    for (const RecordingSink::Write& w : sink.writes)
        EXPECT_EQ(0, w.buffer);
    EXPECT_NE(nullptr, sink.Find(0, 128));
    EXPECT_NE(nullptr, sink.Find(0, 256));
    EXPECT_NE(nullptr, sink.Find(0, 384));
    EXPECT_EQ(-3.0f, state.GetMonoGlobals().inverseView[0][12]);
    EXPECT_TRUE(SameBytes(eyesBefore, state.GetEyeGlobals()));

    Matrix4x4f out;
    device.GetStereoMatrix(2, kStereoView, out);
    EXPECT_EQ(translated, out);
    device.GetStereoMatrix(1, kStereoView, out);
    EXPECT_EQ(Matrix4x4f::identity, out);
}

TEST_F(GfxStereoStateTest, UnsupportedKindsReportAndChangeNothing)
{
    orvix::test::LogMessageRecorder recorder;
    const StereoGlobals eyesBefore = state.GetEyeGlobals();
    device.SetStereoMatrix(1, kStereoViewProjection, Numbered(5.0f));
    EXPECT_EQ(1u, recorder.CountContaining("Trying to set an unsupported stereo matrix."));
    EXPECT_EQ(1u, recorder.CountContaining("Invalid param to SetStereoMatrix()"));
    EXPECT_TRUE(sink.writes.empty());
    EXPECT_TRUE(SameBytes(eyesBefore, state.GetEyeGlobals()));
    Matrix4x4f out;
    device.GetStereoMatrix(1, kStereoViewProjection, out);
    EXPECT_EQ(Matrix4x4f::identity, out);

    Matrix4x4f untouched = Numbered(7.0f);
    device.GetStereoMatrix(0, 2, untouched);
    EXPECT_EQ(1u, recorder.CountContaining("Trying to get an unsupported stereo matrix."));
    EXPECT_EQ(Numbered(7.0f), untouched);
}

TEST_F(GfxStereoStateTest, ProjectionIsStoredAsGivenAndAdjustedForTheDevice)
{
    Matrix4x4f projection = Matrix4x4f::identity;
    projection.Get(2, 2) = -2.0f;
    projection.Get(2, 3) = -3.0f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(3, 3) = 0.0f;
    device.SetStereoMatrix(1, kStereoProjection, projection);
    Matrix4x4f out;
    device.GetStereoMatrix(1, kStereoProjection, out);
    EXPECT_EQ(projection, out);
    // Clip depth remapped to 0..w: z row = 0.5 z + 0.5 w.
    const Matrix4x4f& adjusted = state.GetEyeGlobals().deviceProjection[1];
    EXPECT_FLOAT_EQ(-1.5f, adjusted.Get(2, 2));
    EXPECT_FLOAT_EQ(-1.5f, adjusted.Get(2, 3));
    EXPECT_FLOAT_EQ(1.0f, adjusted.Get(1, 1));
    EXPECT_NE(nullptr, sink.Find(1, 64));
}

TEST_F(GfxStereoStateTest, ViewportsApplyOnlyForTheActiveEyeInSinglePassMode)
{
    const RectInt rect(1, 2, 30, 40);
    device.SetSinglePassStereoValue(1);
    state.SetActiveEye(1);
    device.SetStereoViewport(1, rect, false);
    ASSERT_EQ(1u, sink.viewports.size());
    EXPECT_EQ(rect, sink.viewports[0]);
    device.SetStereoViewport(0, rect, false);
    device.SetStereoViewport(1, rect, true);
    EXPECT_EQ(1u, sink.viewports.size());
    EXPECT_EQ(rect, state.GetEyeViewport(0));

    // Eyes other than 0 and 1 store nothing.
    device.SetStereoViewport(2, RectInt(9, 9, 9, 9), false);
    device.SetStereoViewport(-1, RectInt(9, 9, 9, 9), false);
    EXPECT_EQ(rect, state.GetEyeViewport(0));
    EXPECT_EQ(rect, state.GetEyeViewport(1));
    EXPECT_EQ(1u, sink.viewports.size());
}

TEST_F(GfxStereoStateTest, ScissorRectsPassBothThenTheActiveEyes)
{
    const RectInt rects[2] = {RectInt(0, 0, 10, 10), RectInt(5, 5, 20, 20)};
    state.SetActiveEye(1);
    device.SetStereoScissorRects(rects);
    ASSERT_EQ(2u, sink.scissorPairs.size());
    ASSERT_EQ(1u, sink.appliedScissors.size());
    EXPECT_EQ(rects[1], sink.appliedScissors[0]);
}

TEST_F(GfxStereoStateTest, SaveAndRestoreBringBackTheEyeBuffer)
{
    device.SetStereoMatrix(0, kStereoWorldToCamera, Numbered(1.0f));
    const StereoGlobals saved = state.GetEyeGlobals();
    device.SaveStereoMatrices();
    EXPECT_TRUE(state.AreMatricesSaved());
    device.SetStereoMatrix(0, kStereoWorldToCamera, Numbered(50.0f));
    device.RestoreStereoMatrices();
    EXPECT_FALSE(state.AreMatricesSaved());
    EXPECT_TRUE(SameBytes(saved, state.GetEyeGlobals()));
    EXPECT_EQ(1, sink.restoredBuffer);
    EXPECT_TRUE(SameBytes(saved, sink.restored));
}

TEST(GfxStereoStateDefaultsTest, ANewDeviceStartsMonoWithBothEyesTargeted)
{
    StubGfxDevice device;
    EXPECT_EQ(2, device.GetStereoState().GetActiveEye());
    EXPECT_EQ(3, device.GetStereoTargetEyeMask());
    // The default sink takes every change without effect.
    device.SetStereoMatrix(0, kStereoView, Numbered(1.0f));
    Matrix4x4f out;
    device.GetStereoMatrix(0, kStereoView, out);
    EXPECT_EQ(Numbered(1.0f), out);
}
