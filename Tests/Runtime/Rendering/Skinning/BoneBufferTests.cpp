#include "Runtime/Rendering/Skinning/BoneBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/Rendering/Skinning/SkinPoseData.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"
#include "Tests/Support/NullGfxDeviceFixture.h"

namespace
{
struct RecordedBuffer : DeviceBuffer
{
};

// Keeps what the bone buffer asked of it: the descriptions it created, the
// buffers it deleted and the pose uploads with their buffer.
class BoneRecordingDevice : public StubGfxDevice
{
public:
    DeviceBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags) override
    {
        created.push_back(desc);
        createdWithData.push_back(initialData != nullptr);
        createdFlags.push_back(flags);
        if (refuseCreation)
            return nullptr;
        RecordedBuffer* buffer = new RecordedBuffer();
        buffer->desc = desc;
        live.push_back(buffer);
        return buffer;
    }
    void DeleteBuffer(DeviceBuffer* buffer) override
    {
        deletedSizes.push_back(buffer->desc.size);
        std::erase(live, buffer);
        delete static_cast<RecordedBuffer*>(buffer);
    }
    void UpdateSkinBonePoses(DeviceBuffer* buffer, SkinPoseData* poses) override
    {
        uploads.push_back({buffer, poses});
    }
    ~BoneRecordingDevice() override
    {
        for (DeviceBuffer* buffer : live)
            delete static_cast<RecordedBuffer*>(buffer);
    }

    struct Upload
    {
        DeviceBuffer* buffer;
        SkinPoseData* poses;
    };
    std::vector<GfxBufferDesc> created;
    std::vector<bool> createdWithData;
    std::vector<uint32_t> createdFlags;
    std::vector<uint64_t> deletedSizes;
    std::vector<Upload> uploads;
    std::vector<DeviceBuffer*> live;
    bool refuseCreation = false;
};

class BoneBufferTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }
    BoneRecordingDevice device;
};

TEST_F(BoneBufferTest, TheSameCountTwiceMakesOneBufferAndUploadsTwice)
{
    BoneBufferHolder holder;
    SkinPoseData skin;
    skin.boneCount = 20;
    UpdateBoneBuffer(holder, &skin);
    UpdateBoneBuffer(holder, &skin);
    ASSERT_EQ(device.created.size(), 1u);
    const GfxBufferDesc& desc = device.created[0];
    EXPECT_EQ(desc.size, 1280u);
    EXPECT_EQ(desc.target, 4u);
    EXPECT_EQ(desc.usage, 0u);
    EXPECT_EQ(desc.flags, 0u);
    EXPECT_EQ(desc.stride, 64u);
    EXPECT_NE(desc.bufferID, 0u);
    EXPECT_FALSE(device.createdWithData[0]);
    EXPECT_EQ(device.createdFlags[0], 0u);
    ASSERT_EQ(device.uploads.size(), 2u);
    for (const auto& upload : device.uploads)
    {
        EXPECT_EQ(upload.buffer, holder.buffer);
        EXPECT_EQ(upload.poses, &skin);
    }
    EXPECT_TRUE(device.deletedSizes.empty());
    ReleaseBoneBuffer(holder);
}

TEST_F(BoneBufferTest, ABoneCountChangeReplacesTheBuffer)
{
    BoneBufferHolder holder;
    SkinPoseData skin;
    skin.boneCount = 20;
    UpdateBoneBuffer(holder, &skin);
    const uint32_t firstID = device.created[0].bufferID;
    skin.boneCount = 21;
    UpdateBoneBuffer(holder, &skin);
    ASSERT_EQ(device.created.size(), 2u);
    EXPECT_EQ(device.deletedSizes, (std::vector<uint64_t>{1280}));
    EXPECT_EQ(device.created[1].size, 1344u);
    EXPECT_NE(device.created[1].bufferID, firstID) << "a new buffer takes a new identifier";
    EXPECT_EQ(holder.boneCount, 21);
    ASSERT_EQ(device.live.size(), 1u);
    EXPECT_EQ(holder.buffer, device.live[0]);
    EXPECT_EQ(device.uploads.back().buffer, holder.buffer);
    ReleaseBoneBuffer(holder);
}

TEST_F(BoneBufferTest, ReleaseDeletesOnceAndKeepsTheCount)
{
    BoneBufferHolder holder;
    ReleaseBoneBuffer(holder);
    EXPECT_TRUE(device.deletedSizes.empty()) << "nothing to release";

    SkinPoseData skin;
    skin.boneCount = 3;
    UpdateBoneBuffer(holder, &skin);
    ReleaseBoneBuffer(holder);
    ReleaseBoneBuffer(holder);
    EXPECT_EQ(device.deletedSizes, (std::vector<uint64_t>{192}));
    EXPECT_EQ(holder.buffer, nullptr);
    EXPECT_EQ(holder.boneCount, 3);
    EXPECT_TRUE(device.live.empty());

    UpdateBoneBuffer(holder, &skin);
    EXPECT_EQ(device.created.size(), 2u) << "a released buffer is made again on the next update";
    ReleaseBoneBuffer(holder);
}

TEST_F(BoneBufferTest, ARefusedBufferUploadsNothingAndIsAskedForAgain)
{
    BoneBufferHolder holder;
    SkinPoseData skin;
    skin.boneCount = 8;
    device.refuseCreation = true;
    UpdateBoneBuffer(holder, &skin);
    EXPECT_EQ(holder.buffer, nullptr);
    EXPECT_TRUE(device.uploads.empty());
    device.refuseCreation = false;
    UpdateBoneBuffer(holder, &skin);
    EXPECT_EQ(device.created.size(), 2u);
    EXPECT_NE(holder.buffer, nullptr);
    EXPECT_EQ(device.uploads.size(), 1u);
    UpdateBoneBuffer(holder, nullptr);
    EXPECT_EQ(device.uploads.size(), 1u) << "no skin record, nothing to upload";
    ReleaseBoneBuffer(holder);
}

// Through the device the player starts with "-nographics", directly and
// through the recording client with and without its worker thread.
using BoneBufferOnStartedDevice = orvix::test::NullGfxDeviceInModeFixture;

TEST_P(BoneBufferOnStartedDevice, BuffersFollowTheBoneCount)
{
    BoneBufferHolder holder;
    SkinPoseData skin;
    const struct
    {
        int32_t bones;
        uint64_t bytes;
    } steps[] = {{20, 1280}, {20, 1280}, {21, 1344}, {1, 64}};
    for (const auto& step : steps)
    {
        skin.boneCount = step.bones;
        UpdateBoneBuffer(holder, &skin);
        ASSERT_NE(holder.buffer, nullptr);
        EXPECT_EQ(holder.buffer->desc.size, step.bytes);
        EXPECT_EQ(holder.buffer->desc.target, 4u);
        EXPECT_EQ(holder.buffer->desc.stride, 64u);
    }
    ReleaseBoneBuffer(holder);
    EXPECT_EQ(holder.buffer, nullptr);
    device->FinishRendering();
}

INSTANTIATE_TEST_SUITE_P(Modes, BoneBufferOnStartedDevice,
                         testing::Values(kGfxThreadingModeDirect, kGfxThreadingModeNonThreaded,
                                         kGfxThreadingModeThreaded));
} // namespace
