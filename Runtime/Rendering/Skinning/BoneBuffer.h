#pragma once
// The device buffer of a skinned mesh's bone matrices (one 4x4 float matrix
// a bone), kept by the renderer and resized when its bone count changes.
#include <cstdint>

struct DeviceBuffer;
struct SkinPoseData;

struct BoneBufferHolder
{
    // The count the buffer was made for.
    int32_t boneCount = 0;
    DeviceBuffer* buffer = nullptr;
};

inline constexpr uint32_t kBoneMatrixBytes = 64;
inline constexpr uint32_t kBoneBufferTarget = 4;

// Makes sure the holder's buffer fits skinInfo's bone count on the calling
// thread's device, then uploads the poses through it.
void UpdateBoneBuffer(BoneBufferHolder& holder, SkinPoseData* skinInfo);
// Deletes the buffer, if any; the bone count stays.
void ReleaseBoneBuffer(BoneBufferHolder& holder);
