#include "Runtime/GfxDevice/ParameterValueStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Rendering/FastPropertyName.h"
#include "Runtime/Rendering/ShaderValueBlock.h"

namespace
{
constexpr uint32_t kGroupSizes[3] = {4, 16, 64};
constexpr int32_t kMaxParamIndex = 32767;
constexpr int32_t kMaxCount = 65535;

enum ValueSource
{
    kSourceLocal = 0,
    kSourceGlobal = 1,
    kSourceBuiltin = 2,
    kSourceNoName = 3,
    kSourceDefault = 4,
};

struct Counts
{
    int32_t floats;
    int32_t vectors;
};

int32_t GroupOf(size_t index, const Counts& counts)
{
    if (index < size_t(counts.floats))
        return kShaderPropertyFloat;
    return index < size_t(counts.floats + counts.vectors) ? kShaderPropertyVector : kShaderPropertyMatrix;
}

uint32_t FullCount(const GpuValueParam& param)
{
    return param.arraySize <= 0 ? 1u : static_cast<uint32_t>(param.arraySize);
}

size_t Append(dynamic_array<uint8_t>& out, const void* data, size_t size)
{
    const size_t position = out.size();
    if (!out.resize_uninitialized(position + size))
        return position;
    if (data != nullptr)
        std::memcpy(out.data() + position, data, size);
    else
        std::memset(out.data() + position, 0, size);
    return position;
}

void AppendInt32(dynamic_array<uint8_t>& out, int32_t value)
{
    Append(out, &value, sizeof(value));
}

void AppendEntryHeader(dynamic_array<uint8_t>& out, size_t paramIndex, uint32_t count)
{
    const int16_t index = static_cast<int16_t>(paramIndex);
    const uint16_t elements = static_cast<uint16_t>(count);
    Append(out, &index, 2);
    Append(out, &elements, 2);
}

void AppendTerminator(dynamic_array<uint8_t>& out)
{
    AppendEntryHeader(out, size_t(uint16_t(-1)), 0);
}

bool Encodable(const dynamic_array<GpuValueParam>& params)
{
    if (params.size() > size_t(kMaxParamIndex) + 1)
        return false;
    for (const GpuValueParam& param : params)
    {
        if (param.arraySize < 0 || param.arraySize > kMaxCount)
            return false;
    }
    return true;
}

// Indices become int16 and counts uint16 in the stream: a reflection beyond
// them would write entries the devices read as other parameters.
bool ReflectionIsEncodable(const GpuProgramReflection& reflection)
{
    bool ok = Encodable(reflection.valueParams);
    for (const GpuConstantBuffer& buffer : reflection.constantBuffers)
        ok = ok && Encodable(buffer.valueParams);
    if (!ok)
        LogMessage("Parameter value stream: the program's parameter counts cannot be encoded", 0, "", 0,
                   kLogModeError, 0, 0, 0);
    return ok;
}

void WriteSheetBlock(const dynamic_array<GpuValueParam>& params, const Counts& counts, const ShaderValueBlock& sheet,
                     dynamic_array<uint8_t>& out)
{
    for (size_t i = 0; i < params.size(); ++i)
    {
        const int32_t kind = GroupOf(i, counts);
        const int32_t property = sheet.Find(kind, params[i].name);
        if (property < 0)
            continue;
        const uint32_t count = std::min(sheet.GetElementCount(property), FullCount(params[i]));
        AppendEntryHeader(out, i, count);
        Append(out, sheet.GetValue(property), size_t(count) * kGroupSizes[kind]);
    }
    AppendTerminator(out);
}

struct ResolvedValue
{
    const void* data;
    uint32_t elements;
    int32_t sheetPosition;
    ValueSource source;
};

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kZeros[16] = {};

ResolvedValue ResolveValue(int32_t kind, int32_t name, const ShaderValueBlock* local, const ShaderValueBlock* global,
                           const BuiltinValueBlock* builtins)
{
    if (local != nullptr)
    {
        const int32_t property = local->Find(kind, name);
        if (property >= 0)
            return {local->GetValue(property), local->GetElementCount(property), -1, kSourceLocal};
    }
    if (global != nullptr)
    {
        const int32_t property = global->Find(kind, name);
        if (property >= 0)
            return {global->GetValue(property), global->GetElementCount(property),
                    static_cast<int32_t>(global->GetOffset(property)), kSourceGlobal};
    }
    if (name == -1)
        return {kind == kShaderPropertyMatrix ? kIdentity : kZeros, 1, -1, kSourceNoName};
    const uint32_t bits = static_cast<uint32_t>(name) & kFastPropertyBuiltinMask;
    const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(name) & ~kFastPropertyBuiltinMask);
    if (builtins != nullptr && bits == kFastPropertyBuiltinVector && id < kBuiltinVectorCount && kind != kShaderPropertyMatrix)
    {
        const int32_t elements = std::min(GetBuiltinVectorArraySize(id), kBuiltinVectorCount - id);
        return {&builtins->vectors[id], static_cast<uint32_t>(kind == kShaderPropertyFloat ? 1 : elements), id,
                kSourceBuiltin};
    }
    if (builtins != nullptr && bits == kFastPropertyBuiltinMatrix && id < kBuiltinMatrixCount && kind == kShaderPropertyMatrix)
    {
        const int32_t elements = std::min(GetBuiltinMatrixArraySize(id), kBuiltinMatrixCount - id);
        return {&builtins->matrices[id], static_cast<uint32_t>(elements), id, kSourceBuiltin};
    }
    return {kind == kShaderPropertyMatrix ? kIdentity : kZeros, 1, -1, kSourceDefault};
}

void AddPatch(DisplayListPatchTables* tables, int kind, uint32_t offset, int32_t name, int32_t sheetPosition,
              int32_t argument1, int32_t argument2, uint32_t knownCount, uint32_t count)
{
    if (tables == nullptr)
        return;
    const DisplayListPatch patch = {offset, name, sheetPosition, argument1, argument2, knownCount, count};
    if (tables->tables[kind].push_back(patch))
        tables->totals[kind] += kind == kPatchTextures || kind == kPatchBuffers ? 1 : count;
}

void WriteAllBlock(const dynamic_array<GpuValueParam>& params, const Counts& counts, const ShaderValueBlock* local,
                   const ShaderValueBlock* global, const BuiltinValueBlock* builtins, dynamic_array<uint8_t>& out,
                   uint32_t patchBase, DisplayListPatchTables* tables)
{
    for (size_t i = 0; i < params.size(); ++i)
    {
        const int32_t kind = GroupOf(i, counts);
        const uint32_t elementSize = kGroupSizes[kind];
        const uint32_t count = FullCount(params[i]);
        const ResolvedValue value = ResolveValue(kind, params[i].name, local, global, builtins);
        const uint32_t copied = std::min(value.elements, count);
        AppendEntryHeader(out, i, count);
        const size_t position = Append(out, value.data, size_t(copied) * elementSize);
        Append(out, nullptr, size_t(count - copied) * elementSize);
        if (value.source == kSourceGlobal || value.source == kSourceBuiltin || value.source == kSourceDefault)
            AddPatch(tables, kind, patchBase + static_cast<uint32_t>(position), params[i].name, value.sheetPosition,
                     0, 0, value.elements, count);
    }
    AppendTerminator(out);
}

ShaderTextureValue DefaultTexture(int32_t dimension)
{
    return ShaderTextureValue{0, dimension, 0, 0};
}

struct ResolvedTexture
{
    ShaderTextureValue texture;
    int32_t sheetPosition;
    ValueSource source;
};

ResolvedTexture ResolveTexture(const GpuTextureParam& param, const ShaderValueBlock* local,
                               const ShaderValueBlock* global, const BuiltinValueBlock* builtins)
{
    if (local != nullptr)
    {
        if (const ShaderTextureValue* texture = local->FindTexture(param.name))
            return {*texture, -1, kSourceLocal};
    }
    if (global != nullptr)
    {
        const int32_t property = global->Find(kShaderPropertyTexture, param.name);
        if (property >= 0)
            return {*reinterpret_cast<const ShaderTextureValue*>(global->GetValue(property)),
                    static_cast<int32_t>(global->GetOffset(property)), kSourceGlobal};
    }
    const uint32_t bits = static_cast<uint32_t>(param.name) & kFastPropertyBuiltinMask;
    const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(param.name) & ~kFastPropertyBuiltinMask);
    if (param.name != -1 && builtins != nullptr && bits == kFastPropertyBuiltinTexture && id < kBuiltinTextureCount)
    {
        const BuiltinTextureRecord& record = builtins->textures[id];
        return {ShaderTextureValue{record.textureID, record.boundDimension, 0, 0}, id, kSourceBuiltin};
    }
    return {DefaultTexture(param.dimension), -1, kSourceDefault};
}
} // namespace

bool WriteSheetValues(const GpuProgramReflection& reflection, const ShaderValueBlock& sheet, dynamic_array<uint8_t>& out)
{
    if (!ReflectionIsEncodable(reflection))
        return false;
    WriteSheetBlock(reflection.valueParams, Counts{reflection.floatCount, reflection.vectorCount}, sheet, out);
    for (const GpuConstantBuffer& buffer : reflection.constantBuffers)
    {
        if (buffer.kind == kGpuConstantBufferFixedLayout)
            AppendTerminator(out);
        else
            WriteSheetBlock(buffer.valueParams, Counts{buffer.floatCount, buffer.vectorCount}, sheet, out);
    }

    const size_t countPosition = Append(out, nullptr, 4);
    int32_t textures = 0;
    for (const GpuTextureParam& param : reflection.textureParams)
    {
        const ShaderTextureValue* texture = sheet.FindTexture(param.name);
        if (texture == nullptr || texture->texture == 0)
            continue;
        if (param.dimension != texture->dimension && param.dimension != 1)
            continue;
        GfxTextureBinding binding;
        BuildTextureBinding(*texture, param.index, static_cast<int16_t>(param.samplerIndex), param.multiSampled,
                            binding);
        Append(out, &binding, sizeof(binding));
        ++textures;
    }
    if (textures != 0 && out.size() >= countPosition + 4)
        std::memcpy(out.data() + countPosition, &textures, 4);

    for (size_t j = 0; j < reflection.bufferParams.size(); ++j)
    {
        int32_t value = 0;
        if (!sheet.FindBuffer(reflection.bufferParams[j].name, value))
            continue;
        AppendInt32(out, static_cast<int32_t>(j));
        AppendInt32(out, value);
    }
    AppendInt32(out, -1);
    AppendInt32(out, 0);
    return true;
}

const uint8_t* WriteAllValues(const GpuProgramReflection& reflection, const ShaderValueBlock* localSheet,
                              const ShaderValueBlock* globalSheet, dynamic_array<uint8_t>& out, uint32_t patchBase,
                              DisplayListPatchTables* patchTables, bool* outUsesDefaultTexture,
                              const BuiltinValueBlock* builtins)
{
    if (!ReflectionIsEncodable(reflection))
        return nullptr;
    out.reserve(out.size() + static_cast<size_t>(reflection.valueStreamSize));
    WriteAllBlock(reflection.valueParams, Counts{reflection.floatCount, reflection.vectorCount}, localSheet,
                  globalSheet, builtins, out, patchBase, patchTables);
    for (const GpuConstantBuffer& buffer : reflection.constantBuffers)
    {
        if (buffer.kind == kGpuConstantBufferOrdinary)
            WriteAllBlock(buffer.valueParams, Counts{buffer.floatCount, buffer.vectorCount}, localSheet, globalSheet,
                          builtins, out, patchBase, patchTables);
        else
            AppendTerminator(out);
    }

    const size_t countPosition = Append(out, nullptr, 4);
    for (const GpuTextureParam& param : reflection.textureParams)
    {
        const ResolvedTexture resolved = ResolveTexture(param, localSheet, globalSheet, builtins);
        GfxTextureBinding binding;
        BuildTextureBinding(resolved.texture, param.index, static_cast<int16_t>(param.samplerIndex),
                            param.multiSampled, binding);
        const size_t position = Append(out, &binding, sizeof(binding));
        if (resolved.source == kSourceGlobal || resolved.source == kSourceBuiltin)
            AddPatch(patchTables, kPatchTextures, patchBase + static_cast<uint32_t>(position), param.name,
                     resolved.sheetPosition, param.index, param.samplerIndex, 1, 1);
        else if (resolved.source == kSourceDefault && patchTables != nullptr && outUsesDefaultTexture != nullptr)
            *outUsesDefaultTexture = true;
    }
    const int32_t textures = static_cast<int32_t>(reflection.textureParams.size());
    if (textures != 0 && out.size() >= countPosition + 4)
        std::memcpy(out.data() + countPosition, &textures, 4);

    for (size_t j = 0; j < reflection.bufferParams.size(); ++j)
    {
        const int32_t name = reflection.bufferParams[j].name;
        int32_t value = 0;
        ValueSource source = kSourceDefault;
        int32_t sheetPosition = -1;
        if (localSheet != nullptr && localSheet->FindBuffer(name, value))
            source = kSourceLocal;
        else if (globalSheet != nullptr && globalSheet->FindBuffer(name, value))
        {
            source = kSourceGlobal;
            sheetPosition = static_cast<int32_t>(globalSheet->GetOffset(globalSheet->Find(kShaderPropertyBuffer, name)));
        }
        else
            value = 0;
        AppendInt32(out, static_cast<int32_t>(j));
        const size_t position = Append(out, &value, sizeof(value));
        if (source != kSourceLocal)
            AddPatch(patchTables, kPatchBuffers, patchBase + static_cast<uint32_t>(position), name, sheetPosition, 0,
                     0, 1, 1);
    }
    AppendInt32(out, -1);

    AppendInt32(out, static_cast<int32_t>(reflection.samplers.size()));
    for (const GpuSamplerParam& sampler : reflection.samplers)
        Append(out, &sampler, sizeof(sampler));
    return out.data();
}

const uint8_t* ApplyTexturesFromStream(const uint8_t* position, GfxDevice& device, ShaderType stage)
{
    int32_t count = 0;
    std::memcpy(&count, position, sizeof(count));
    position += 4;
    if (count > 0)
    {
        device.SetTextures(stage, count, reinterpret_cast<const GfxTextureBinding*>(position));
        position += size_t(count) * sizeof(GfxTextureBinding);
    }
    return position;
}

const uint8_t* ApplySamplersFromStream(const uint8_t* position, GfxDevice& device, ShaderType stage)
{
    int32_t count = 0;
    std::memcpy(&count, position, sizeof(count));
    position += 4;
    if (count > 0)
    {
        device.SetSamplers(stage, count, reinterpret_cast<const GfxSamplerBinding*>(position));
        position += size_t(count) * sizeof(GfxSamplerBinding);
    }
    return position;
}
