#pragma once
// The constant buffers of stereo rendering: each buffer's property name and
// its size in bytes. The names are registered by a runtime entry that runs
// after the default ones, not at static time.
#include <cstdint>

#include "Runtime/Rendering/FastPropertyName.h"

struct StereoConstantBuffer
{
    FastPropertyName name;
    int32_t size;
};

inline constexpr int kStereoConstantBufferCount = 8;
// Globals, globals of both eyes, eye index, left and right eye indices, the
// eye index pair, the pair for both eyes, draw-call information.
extern StereoConstantBuffer g_StereoConstantBuffers[kStereoConstantBufferCount];
