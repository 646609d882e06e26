#include "Runtime/Rendering/StereoShaderGlobals.h"

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

StereoConstantBuffer g_StereoConstantBuffers[kStereoConstantBufferCount];

namespace
{
struct StereoBufferDefinition
{
    const char* name;
    int32_t size;
};

constexpr StereoBufferDefinition kDefinitions[kStereoConstantBufferCount] = {
    {"OrvixStereoGlobals", 1088},       {"OrvixStereoGlobals_LeftRight", 1088},
    {"OrvixStereoEyeIndex", 16},        {"OrvixEyeIndex_Left", 16},
    {"OrvixEyeIndex_Right", 16},        {"OrvixStereoEyeIndices", 32},
    {"OrvixStereoEyeIndices_LeftRight", 32}, {"OrvixDrawCallInfo", 16},
};

void RegisterStereoConstantBuffers(void*)
{
    for (int i = 0; i < kStereoConstantBufferCount; ++i)
    {
        g_StereoConstantBuffers[i].name.Init(kDefinitions[i].name);
        g_StereoConstantBuffers[i].size = kDefinitions[i].size;
    }
}

const RegisterRuntimeInitializeAndCleanup s_StereoBuffersRegistration(&RegisterStereoConstantBuffers, nullptr, 1);
} // namespace
