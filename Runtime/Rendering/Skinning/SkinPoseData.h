#pragma once
// The GPU-skinning record of a skinned-mesh renderer, as far as the device
// side reads it: the bones whose matrices a pose upload carries.
#include <cstdint>

struct SkinPoseData
{
    int32_t boneCount = 0;
};
