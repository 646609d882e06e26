#pragma once
// A shader as the materials see it so far: the passes of its active
// sub-shader. Its programs, properties and fallbacks come with the shader
// runtime.
#include <cstdint>

class Shader
{
public:
    explicit Shader(int32_t activeSubShaderPassCount = 1)
        : m_ActivePassCount(activeSubShaderPassCount < 0 ? 0 : activeSubShaderPassCount)
    {
    }

    int32_t GetActiveSubShaderPassCount() const { return m_ActivePassCount; }

private:
    int32_t m_ActivePassCount;
};
