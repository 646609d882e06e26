#pragma once
// The OpenGL program object: one linked program for every stage of its GLSL
// source.

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class GpuProgramGLES : public GpuProgram
{
public:
    static constexpr int kStageCount = 5;
    static const char* const kStageNames[kStageCount];

    // Splits the source into its stage sections. The program stays
    // unsupported until an OpenGL device builds it.
    GpuProgramGLES(const uint8_t* code, size_t codeSize, GpuProgramCreateParams& params);

    // In the order of kStageNames; empty for a stage the source lacks.
    const EngineString& GetStageSource(int stage) const { return m_StageSources[stage]; }
    // What every stage shares.
    const EngineString& GetSharedSource() const { return m_SharedSource; }

private:
    EngineString m_StageSources[kStageCount];
    EngineString m_SharedSource;
};

// Null only when memory is exhausted; an unbuildable program comes back
// unsupported.
GpuProgram* CreateGpuProgramGLES(const uint8_t* code, size_t codeSize, GpuProgramCreateParams& params);
