#include "Runtime/GfxDevice/MatrixStack.h"

#include <gtest/gtest.h>

#include "Tests/Support/LogCapture.h"

namespace
{
Matrix4x4f Filled(float value)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = value + static_cast<float>(i);
    return m;
}
} // namespace

TEST(MatrixStackTest, APushedValueComesBackAfterTheMatchingPop)
{
    MatrixStack stack;
    const Matrix4x4f a = Filled(1.0f);
    const Matrix4x4f b = Filled(100.0f);
    stack.PushValue(a);
    stack.PushValue(b);
    stack.Pop();
    EXPECT_EQ(b, stack.Top());
    stack.Pop();
    EXPECT_EQ(a, stack.Top());
    EXPECT_EQ(1, stack.GetCount());
}

TEST(MatrixStackTest, FullAndEmptyStacksReportAndStayUnchanged)
{
    orvix::test::LogMessageRecorder recorder;
    MatrixStack stack;
    stack.Pop();
    EXPECT_EQ(1u, recorder.CountContaining("Matrix stack empty"));
    EXPECT_EQ(1, stack.GetCount());
    EXPECT_EQ(Matrix4x4f::identity, stack.Top());

    for (int i = 0; i < 15; ++i)
        stack.PushValue(Filled(static_cast<float>(i)));
    EXPECT_EQ(0u, recorder.CountContaining("Matrix stack full depth reached"));
    stack.PushValue(Filled(99.0f));
    EXPECT_EQ(1u, recorder.CountContaining("Matrix stack full depth reached"));
    EXPECT_EQ(16, stack.GetCount());
    // The last value held is the fifteenth push.
    stack.Pop();
    EXPECT_EQ(Filled(14.0f), stack.Top());
}

TEST(MatrixStackTest, TheThreeProcessStacksStartWithTheIdentity)
{
    for (MatrixStack* stack : {&GetWorldMatrixStack(), &GetViewMatrixStack(), &GetProjectionMatrixStack()})
    {
        EXPECT_EQ(1, stack->GetCount());
        EXPECT_EQ(Matrix4x4f::identity, stack->Top());
    }
    EXPECT_NE(&GetWorldMatrixStack(), &GetViewMatrixStack());
}
