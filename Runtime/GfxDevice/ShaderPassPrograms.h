#pragma once
// The programs a shader pass binds: one entry per shader stage, each its
// program and the program's parameter layout, either of which may be null.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GpuProgram;
class GpuProgramReflection;

struct ShaderPassStage
{
    const GpuProgramReflection* layout = nullptr;
    GpuProgram* program = nullptr;
};

struct ShaderPassPrograms
{
    ShaderPassStage stages[kShaderTypeCount];
};
