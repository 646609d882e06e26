#include "Runtime/GfxDevice/ShaderCompilerExtensions.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
using ShaderCompilerExtensionList = dynamic_array<ShaderCompilerExtensionEntry>;

// Written only while plug-ins load on the main thread; read by the shader
// runtime afterwards, so neither has a lock.
ShaderCompilerExtensionList* g_ShaderCompilerExtensions = nullptr;
ShaderCompilerExtensionConfig* g_CombinedShaderCompilerExtensions = nullptr;

ShaderCompilerExtensionList& GetCompilerExtensionList()
{
    if (g_ShaderCompilerExtensions == nullptr)
        CreateShaderCompilerExtensions(nullptr);
    return *g_ShaderCompilerExtensions;
}

ShaderCompilerExtensionConfig& GetCombined()
{
    if (g_CombinedShaderCompilerExtensions == nullptr)
        CreateShaderCompilerExtensions(nullptr);
    return *g_CombinedShaderCompilerExtensions;
}

bool AnyEntryHasBit(uint32_t ShaderCompilerExtensionEntry::*mask, uint32_t bit)
{
    const ShaderCompilerExtensionList& list = GetCompilerExtensionList();
    for (size_t i = 0; i < list.size(); ++i)
    {
        if ((list[i].*mask >> (bit & 31u)) & 1u)
            return true;
    }
    return false;
}

RegisterRuntimeInitializeAndCleanup g_RegisterShaderCompilerExtensions(&CreateShaderCompilerExtensions,
                                                                       &DestroyShaderCompilerExtensions, 0);
} // namespace

void ShaderCompilerExtensionConfig::ReserveKeyword(const char* name)
{
    if (name == nullptr)
        return;
    keywords.Set(KeywordRegistry::Create(name));
}

void ShaderCompilerExtensionConfig::Combine(const ShaderCompilerExtensionConfig& other)
{
    keywords.Add(other.keywords);
    programTypeMask |= other.programTypeMask;
    shaderStageMask |= other.shaderStageMask;
}

void CreateShaderCompilerExtensions(void*)
{
    if (g_ShaderCompilerExtensions == nullptr)
        g_ShaderCompilerExtensions = new (kMemShader, alignof(ShaderCompilerExtensionList), __FILE__, __LINE__)
            ShaderCompilerExtensionList(kMemShader);
    if (g_CombinedShaderCompilerExtensions == nullptr)
        g_CombinedShaderCompilerExtensions = new (kMemShader, alignof(ShaderCompilerExtensionConfig), __FILE__,
                                                  __LINE__) ShaderCompilerExtensionConfig();
}

void DestroyShaderCompilerExtensions(void*)
{
    DeleteLabelled(g_ShaderCompilerExtensions, kMemShader);
    g_ShaderCompilerExtensions = nullptr;
    DeleteLabelled(g_CombinedShaderCompilerExtensions, kMemShader);
    g_CombinedShaderCompilerExtensions = nullptr;
}

void AddShaderCompilerExtension(void* pluginHandle, ShaderCompilerExtEventFunction eventFunction)
{
    if (eventFunction == nullptr)
        return;
    ShaderCompilerExtensionConfig config;
    eventFunction(kShaderCompilerExtConfigureEvent, static_cast<ShaderCompilerExtensionConfigInterface*>(&config));
    if (config.keywords.Count() == 0)
        return;
    GetCompilerExtensionList().push_back(
        ShaderCompilerExtensionEntry{pluginHandle, eventFunction, config.programTypeMask, config.shaderStageMask});
    GetCombined().Combine(config);
}

const ShaderCompilerExtensionEntry* GetShaderCompilerExtensions()
{
    return GetCompilerExtensionList().data();
}

size_t GetShaderCompilerExtensionCount()
{
    return GetCompilerExtensionList().size();
}

const ShaderCompilerExtensionConfig& GetCombinedShaderCompilerExtensions()
{
    return GetCombined();
}

const KeywordBitSet& GetPluginKeywords()
{
    return GetCombined().keywords;
}

bool UsesPluginKeywords(const KeywordBitSet& keywords)
{
    return keywords.Intersects(GetPluginKeywords());
}

bool AnyPluginHandlesProgramType(uint32_t programType)
{
    return AnyEntryHasBit(&ShaderCompilerExtensionEntry::programTypeMask, programType);
}

bool AnyPluginHandlesShaderStage(uint32_t stage)
{
    return AnyEntryHasBit(&ShaderCompilerExtensionEntry::shaderStageMask, stage);
}
