#pragma once
// Plug-ins that extend the shader compiler: each declares, when it is
// configured, the shader keywords, program types and shader stages it cares
// about. The shader runtime asks the combined declarations when it creates
// programs and looks up variants. Entries are only appended, one per plug-in
// load.
#include <cstddef>
#include <cstdint>

#include "Runtime/Rendering/ShaderKeywords.h"

// What a plug-in sees of its configuration object. The slot order (the two
// destructors, then the three operations) is the plug-in's binary interface.
class ShaderCompilerExtensionConfigInterface
{
public:
    virtual ~ShaderCompilerExtensionConfigInterface() = default;
    virtual void ReserveKeyword(const char* name) = 0;
    virtual void AddProgramTypes(uint32_t mask) = 0;
    virtual void AddShaderStages(uint32_t mask) = 0;
};

class ShaderCompilerExtensionConfig : public ShaderCompilerExtensionConfigInterface
{
public:
    // The keyword is registered with the keyword registry; a null name is ignored.
    void ReserveKeyword(const char* name) override;
    void AddProgramTypes(uint32_t mask) override { programTypeMask |= mask; }
    void AddShaderStages(uint32_t mask) override { shaderStageMask |= mask; }

    // ORs another configuration's keywords and masks into this one.
    void Combine(const ShaderCompilerExtensionConfig& other);

    KeywordBitSet keywords;
    uint32_t programTypeMask = 0;
    uint32_t shaderStageMask = 0;
};

using ShaderCompilerExtEventFunction = void (*)(uint32_t event, void* data);

struct ShaderCompilerExtensionEntry
{
    void* pluginHandle;
    ShaderCompilerExtEventFunction eventFunction;
    uint32_t programTypeMask;
    uint32_t shaderStageMask;
};

// The only event the engine sends a shader-compiler extension: its data is
// the ShaderCompilerExtensionConfigInterface to fill.
inline constexpr uint32_t kShaderCompilerExtConfigureEvent = 4;

// Configures the plug-in through its event function; a plug-in that reserves
// no keyword is not added, whatever masks it declares.
void AddShaderCompilerExtension(void* pluginHandle, ShaderCompilerExtEventFunction eventFunction);
const ShaderCompilerExtensionEntry* GetShaderCompilerExtensions();
size_t GetShaderCompilerExtensionCount();
const ShaderCompilerExtensionConfig& GetCombinedShaderCompilerExtensions();
const KeywordBitSet& GetPluginKeywords();

bool UsesPluginKeywords(const KeywordBitSet& keywords);
bool AnyPluginHandlesProgramType(uint32_t programType);
// The stage number (0 to 5) of one of a pass's programs.
bool AnyPluginHandlesShaderStage(uint32_t stage);

void CreateShaderCompilerExtensions(void* userData);
void DestroyShaderCompilerExtensions(void* userData);
