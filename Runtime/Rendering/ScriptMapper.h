#pragma once
// The lookup of loaded shaders by their names, for engine code that asks for
// a shader of its own by name.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"

class Shader;

class ScriptMapper
{
public:
    // A later registration under the same name replaces the earlier one.
    // False when memory is exhausted.
    bool AddShader(const char* name, Shader* shader);
    // Forgets every name the shader is registered under.
    void RemoveShader(const Shader* shader);
    // The shader registered under exactly that name, or null.
    Shader* FindShader(const char* name) const;

private:
    struct Entry
    {
        EngineString name;
        Shader* shader;
    };
    dynamic_array<Entry> m_Shaders{kMemShader};
};

// Lives between runtime initialisation and clean-up; null only when memory
// is exhausted.
ScriptMapper* GetScriptMapper();
