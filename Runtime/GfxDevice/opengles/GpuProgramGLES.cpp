#include "Runtime/GfxDevice/opengles/GpuProgramGLES.h"

#include <utility>

#include "Runtime/GfxDevice/GlslStageBlocks.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// All stages in one linked program.
constexpr int32_t kLinkedProgramKind = 6;
} // namespace

const char* const GpuProgramGLES::kStageNames[kStageCount] = {"VERTEX", "FRAGMENT", "GEOMETRY", "HULL", "DOMAIN"};

GpuProgramGLES::GpuProgramGLES(const uint8_t* code, size_t codeSize, GpuProgramCreateParams&)
    : m_StageSources{EngineString(kMemGfxDevice), EngineString(kMemGfxDevice), EngineString(kMemGfxDevice),
                     EngineString(kMemGfxDevice), EngineString(kMemGfxDevice)},
      m_SharedSource(kMemGfxDevice)
{
    m_Kind = kLinkedProgramKind;
    m_NotSupported = true;
    EngineString rest(reinterpret_cast<const char*>(code), codeSize, kMemGfxDevice);
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        EngineString remainder(kMemGfxDevice);
        ExtractDefineBlocks(m_StageSources[stage], kStageNames[stage], rest, &remainder);
        rest = std::move(remainder);
    }
    m_SharedSource = std::move(rest);
}

GpuProgram* CreateGpuProgramGLES(const uint8_t* code, size_t codeSize, GpuProgramCreateParams& params)
{
    return new (kMemGfxDevice, 16, __FILE__, __LINE__) GpuProgramGLES(code, codeSize, params);
}
