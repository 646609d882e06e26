#include "Runtime/Rendering/Skinning/BoneBuffer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/Skinning/SkinPoseData.h"

namespace
{
void DeleteHeldBuffer(BoneBufferHolder& holder)
{
    if (holder.buffer == nullptr)
        return;
    // The buffer may outlive the thread's own device (a graphics job's), so
    // it goes back through whichever device the thread reaches.
    if (GfxDevice* device = GetGfxDeviceForThread())
        device->DeleteBuffer(holder.buffer);
    holder.buffer = nullptr;
}
} // namespace

void UpdateBoneBuffer(BoneBufferHolder& holder, SkinPoseData* skinInfo)
{
    if (skinInfo == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const int32_t boneCount = skinInfo->boneCount < 0 ? 0 : skinInfo->boneCount;
    if (holder.buffer == nullptr || holder.boneCount != boneCount)
    {
        DeleteHeldBuffer(holder);
        GfxDevice* real = GetRealGfxDevice();
        GfxBufferDesc desc;
        desc.size = uint64_t(boneCount) * kBoneMatrixBytes;
        desc.target = kBoneBufferTarget;
        desc.stride = kBoneMatrixBytes;
        desc.bufferID = real != nullptr ? real->CreateBufferID() : device.CreateBufferID();
        holder.buffer = device.CreateBuffer(desc, nullptr, 0);
        holder.boneCount = boneCount;
        if (holder.buffer == nullptr)
            return;
    }
    device.UpdateSkinBonePoses(holder.buffer, skinInfo);
}

void ReleaseBoneBuffer(BoneBufferHolder& holder)
{
    DeleteHeldBuffer(holder);
}
