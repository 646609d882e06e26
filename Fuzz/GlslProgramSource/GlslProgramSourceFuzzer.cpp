// A GLSL program as it arrives from a shader asset: the stage sections are
// cut out one after another, as the OpenGL program does, and every line is
// also read as a uniform name. Cutting never grows the text, and a name
// either parses into parts of itself or reports an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Core/EngineString.h"
#include "Runtime/GfxDevice/GlslStageBlocks.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/GpuProgramGLES.h"

namespace
{
void CheckStages(const uint8_t* data, size_t size)
{
    EngineString rest(reinterpret_cast<const char*>(data), size);
    size_t total = 0;
    for (const char* stage : GpuProgramGLES::kStageNames)
    {
        EngineString body;
        EngineString remainder;
        ExtractDefineBlocks(body, stage, rest, &remainder);
        if (body.size() + remainder.size() > rest.size())
            std::abort();
        if (body.empty() && !(remainder == rest))
            std::abort();
        total += body.size();
        rest = remainder;
    }
    if (total + rest.size() > size)
        std::abort();

    GpuProgramCreateParams params;
    InitGpuProgramCreateParams(params);
    GpuProgramGLES program(data, size, params);
    if (program.IsSupported() || program.GetKind() != 6)
        std::abort();
    DestroyGpuProgramCreateParams(params);
}

void CheckNames(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string name = text.substr(start, end - start);
        EngineString structName;
        EngineString memberName;
        int32_t index = 0;
        EngineString error;
        const bool parsed = ParseStructArrayMemberName(name.c_str(), structName, memberName, index, error);
        if (!parsed && (!structName.empty() || !memberName.empty() || !error.empty()))
            std::abort();
        if (parsed && error.empty() && structName.size() + memberName.size() + 3 > std::strlen(name.c_str()))
            std::abort();
        start = end + 1;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckStages(data, size);
    CheckNames(data, size);
    return 0;
}
