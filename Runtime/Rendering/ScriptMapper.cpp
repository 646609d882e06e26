#include "Runtime/Rendering/ScriptMapper.h"

#include <cstring>

#include "Runtime/Core/RegisteredStatic.h"

namespace
{
RegisteredStaticObjectHolder<ScriptMapper> g_ScriptMapper(kMemShader, "Shader", "ScriptMapper");
} // namespace

bool ScriptMapper::AddShader(const char* name, Shader* shader)
{
    for (Entry& entry : m_Shaders)
    {
        if (std::strcmp(entry.name.c_str(), name) == 0)
        {
            entry.shader = shader;
            return true;
        }
    }
    return m_Shaders.push_back(Entry{EngineString(name), shader});
}

void ScriptMapper::RemoveShader(const Shader* shader)
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Shaders.size(); ++i)
    {
        if (m_Shaders[i].shader == shader)
            continue;
        if (kept != i)
            m_Shaders[kept] = m_Shaders[i];
        ++kept;
    }
    while (m_Shaders.size() > kept)
        m_Shaders.pop_back();
}

Shader* ScriptMapper::FindShader(const char* name) const
{
    for (const Entry& entry : m_Shaders)
    {
        if (std::strcmp(entry.name.c_str(), name) == 0)
            return entry.shader;
    }
    return nullptr;
}

ScriptMapper* GetScriptMapper()
{
    return g_ScriptMapper.Get();
}
