#pragma once
// The device object of one compiled program, the parameters that travel with
// a creation request, and the check the shader code runs before it asks.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

class EngineString;
struct ShaderPropertyNameSet;

// The serialized "m_GpuProgramType" of a compiled program.
enum ShaderGpuProgramTypeValue : int32_t
{
    kShaderGpuProgramUnknown = 0,
    kShaderGpuProgramRetired = 1,
    kShaderGpuProgramGLFirst = 2,
    kShaderGpuProgramGLLast = 8,
    kShaderGpuProgramSPIRV = 25,
    kShaderGpuProgramTypeCount = 26,
};

inline constexpr int kGpuProgramInputBindingCount = 8;

class GpuProgram
{
public:
    GpuProgram();
    virtual ~GpuProgram() = default;
    virtual bool IsSupported() const { return !m_NotSupported; }

    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // Which stages the program covers; the OpenGL program links all of them (6).
    int32_t GetKind() const { return m_Kind; }
    int32_t* GetInputBindings() { return m_InputBindings; }
    const int32_t* GetInputBindings() const { return m_InputBindings; }

protected:
    int32_t m_Kind = -1;
    bool m_NotSupported = false;
    bool m_DeviceFlag = false;
    int32_t m_DeviceValue = 1;
    int32_t m_InputBindings[kGpuProgramInputBindingCount];
};

// Stands in for SPIR-V code too short to hold a module; it is usable and draws
// nothing.
class EmptyGpuProgram : public GpuProgram
{
};

struct GpuProgramCreateParams
{
    // Made by the device that compiles the program; the caller takes it.
    GpuProgramReflection* reflection;
    int32_t deviceResult;
    ShaderPropertyNameSet* nameSet;
    const EngineString* shaderName;
    int32_t inputBindings[kGpuProgramInputBindingCount];
    // A re-created program starts from its variant's earlier reflection.
    GpuProgramReflection presetReflection;
    uint8_t programKey[32];
    int32_t typeInfo;
};

void InitGpuProgramCreateParams(GpuProgramCreateParams& params);
// Frees the owned reflection, if any, and the embedded one's arrays.
void DestroyGpuProgramCreateParams(GpuProgramCreateParams& params);

// The base creation of every API device: the program for the real device's
// renderer, or null. Unrecognised types are reported.
GpuProgram* CreateGpuProgramForRenderer(int32_t renderer, ShaderGpuProgramType type, const uint8_t* code,
                                        size_t codeSize, GpuProgramCreateParams& params);

enum GpuProgramTypeVerdict : int32_t
{
    kGpuProgramTypeUsable = 0,
    kGpuProgramTypeSkip = 1,
};
// For the calling thread's device. Unrecognised types pass: creation reports them.
int32_t IsGpuProgramTypeUsable(ShaderGpuProgramType type);
// The same for a renderer and the capabilities' program list.
int32_t IsGpuProgramTypeUsableForRenderer(int32_t renderer, ShaderGpuProgramType type);
