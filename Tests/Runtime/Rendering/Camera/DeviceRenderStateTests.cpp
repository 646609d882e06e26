#include "Runtime/Rendering/Camera/DeviceRenderState.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/Texture/RenderTexture.h"
#include "Tests/Support/NullGfxDeviceFixture.h"
#include "Tests/Support/ViewportKeepingNullDevice.h"

namespace
{
// The player's null device gives the capabilities; a null device that keeps
// its viewport and scissor is the calling thread's.
class DeviceRenderStateTest : public orvix::test::NullGfxDeviceFixture
{
protected:
    void SetUp() override
    {
        orvix::test::NullGfxDeviceFixture::SetUp();
        m_Created = device;
        SetGfxDevice(&keeper);
        device = &keeper;
    }
    void TearDown() override
    {
        SetGfxDevice(m_Created);
        device = m_Created;
        orvix::test::NullGfxDeviceFixture::TearDown();
    }
    orvix::test::ViewportKeepingNullDevice keeper;
    GfxDevice* m_Created = nullptr;
};

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
}

TEST_F(DeviceRenderStateTest, RestoringPutsBackTargetViewportScissorCameraAndMatrices)
{
    RenderTexture target(32, 16, 0, 0, 0);
    ASSERT_TRUE(RenderTexture::SetActive(&target, 0, -1, 0, 0));
    device->SetViewport(RectInt(1, 2, 30, 12));
    device->SetScissorRect(RectInt(3, 4, 5, 6));
    Matrix4x4f view;
    view.SetIdentity();
    view.GetPtr()[12] = 5.0f;
    Matrix4x4f projection;
    projection.SetPerspective(50.0f, 2.0f, 0.5f, 100.0f);
    device->SetViewMatrix(view);
    device->SetProjectionMatrix(projection);
    // Only the pointer is kept: a stand-in address will do.
    int cameraStandIn = 0;
    Camera* camera = reinterpret_cast<Camera*>(&cameraStandIn);
    SetCurrentCamera(camera);

    DeviceRenderState state;
    SaveDeviceRenderState(state);

    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    device->SetViewport(RectInt(0, 0, 640, 480));
    device->DisableScissor();
    Matrix4x4f other;
    other.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device->SetViewMatrix(other);
    device->SetProjectionMatrix(other);
    SetCurrentCamera(nullptr);

    RestoreDeviceRenderState(state);
    EXPECT_EQ(RenderTexture::GetActive(), &target);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), target.GetColorSurface());
    const RectInt viewport = device->GetViewport();
    EXPECT_EQ(viewport.x, 1);
    EXPECT_EQ(viewport.height, 12);
    EXPECT_TRUE(device->IsScissorEnabled());
    EXPECT_EQ(device->GetScissorRect().width, 5);
    EXPECT_TRUE(SameMatrix(device->GetViewMatrix(), view));
    EXPECT_TRUE(SameMatrix(device->GetProjectionMatrix(), projection));
    EXPECT_EQ(GetCurrentCamera(), camera);

    SetCurrentCamera(nullptr);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
}
} // namespace
