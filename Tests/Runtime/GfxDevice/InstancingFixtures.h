#pragma once
// Small fixtures of the instancing tests: the built-in array names, program
// reflections with instancing buffers, support settings for a renderer, and
// a device that records what an instanced draw asks of it.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancingProperties.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Rendering/ShaderValueBlock.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"

namespace orvix::test
{
inline void InitInstancingNames()
{
    kInstancingBaseInstanceIDName.Init("orvix_BaseInstanceID");
    kInstancingLODFadeArrayName.Init("orvix_LODFadeArray");
    kInstancingSpriteFlipArrayName.Init("orvix_SpriteFlipArray");
    kInstancingSpriteColorArrayName.Init("orvix_SpriteRendererColorArray");
    kInstancingObjectToWorldArrayName.Init("orvix_ObjectToWorldArray");
    kInstancingWorldToObjectArrayName.Init("orvix_WorldToObjectArray");
}

inline int32_t Name(const char* text)
{
    return MakePropertyNameHandle(text);
}

// Reflected types: 0 float, 1 and 5 integer, 3 half.
inline GpuValueParam Value(const char* name, int32_t offset, int32_t arraySize, int32_t rows, int32_t columns,
                           int32_t type = 0)
{
    return GpuValueParam{Name(name), offset, arraySize, type, uint8_t(rows), uint8_t(columns), 0};
}

inline GpuStructMember Member(const char* name, int32_t offset, int32_t rows, int32_t columns, int32_t type = 0)
{
    return GpuStructMember{Name(name), offset, type, uint8_t(rows), uint8_t(columns)};
}

inline GpuConstantBuffer& AddBuffer(GpuProgramReflection& program, const char* name, int32_t size,
                                    int32_t kind = kGpuConstantBufferInstancing)
{
    GpuConstantBuffer* buffer = program.constantBuffers.emplace_back();
    buffer->name = Name(name);
    buffer->size = size;
    buffer->kind = kind;
    return *buffer;
}

inline GpuStructParam& AddStruct(GpuConstantBuffer& buffer, const char* name, int32_t offset, int32_t structSize,
                                 int32_t arraySize)
{
    GpuStructParam* structParam = buffer.structParams.emplace_back();
    structParam->name = Name(name);
    structParam->index = offset;
    structParam->structSize = structSize;
    structParam->arraySize = arraySize;
    return *structParam;
}

// Installs a renderer device and capabilities, and computes the support
// globals as the capabilities' finishing step does; undone on destruction.
class InstancingSupportScope
{
public:
    InstancingSupportScope(int renderer, int32_t maxConstantBufferSize, bool instancing = true) : m_Device(renderer)
    {
        SetGfxDevice(&m_Device);
        GraphicsCaps& caps = *GetGraphicsCaps();
        m_SavedShaderCaps = caps.shaderCaps;
        m_SavedMaximum = caps.maxConstantBufferSize;
        caps.shaderCaps = instancing ? (caps.shaderCaps | (1 << 11)) : (caps.shaderCaps & ~(1 << 11));
        caps.maxConstantBufferSize = maxConstantBufferSize;
        InitializeInstancingSupport();
    }
    ~InstancingSupportScope()
    {
        GraphicsCaps& caps = *GetGraphicsCaps();
        caps.shaderCaps = m_SavedShaderCaps;
        caps.maxConstantBufferSize = m_SavedMaximum;
        caps.shaderCaps &= ~(1 << 11);
        InitializeInstancingSupport();
        SetGfxDevice(nullptr);
    }

private:
    RendererDevice m_Device;
    int32_t m_SavedShaderCaps;
    int32_t m_SavedMaximum;
};

// Records the calls of instanced draws, in order.
class InstancingRecordingDevice : public StubGfxDevice
{
public:
    explicit InstancingRecordingDevice(int renderer) { m_Renderer = renderer; }

    struct Draw
    {
        uint32_t instanceCount;
        uint32_t baseInstance;
        float baseInstanceID;
        DeviceBuffer* indexBuffer;
    };
    struct Upload
    {
        uint64_t key;
        uint32_t size;
        std::vector<uint8_t> data;
    };
    struct Replace
    {
        std::vector<uint64_t> from;
        std::vector<uint64_t> to;
        int32_t instances;
    };

    void SetWorldMirrored(bool value) override { mirrored.push_back(value); }
    void SetShaderPropertiesCopied(const ShaderValueBlock& sheet) override
    {
        ++propertySets;
        const int32_t index = sheet.Find(kShaderPropertyFloat, kInstancingBaseInstanceIDName.index);
        if (index >= 0)
            std::memcpy(&lastBaseInstanceID, sheet.GetValue(index), sizeof(float));
        lastSheetPropertyCount = sheet.GetPropertyCount();
    }
    void UpdateConstantBuffer(uint64_t key, const void* data, uint32_t size) override
    {
        Upload upload{key, size, {}};
        if (data != nullptr)
            upload.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        uploads.push_back(upload);
    }
    void ReplaceConstantBuffers(const uint64_t* from, const uint64_t* to, uint32_t count, int32_t instances) override
    {
        replaces.push_back(Replace{std::vector<uint64_t>(from, from + count), std::vector<uint64_t>(to, to + count),
                                   instances});
    }
    void DrawBuffers(DeviceBuffer* indexBuffer, uint32_t, const VertexStreamSource*, int32_t,
                     const DrawBuffersRange* ranges, int32_t, VertexDeclaration*, uint32_t) override
    {
        draws.push_back(Draw{ranges[0].instanceCount, ranges[0].baseInstance, lastBaseInstanceID, indexBuffer});
    }

    std::vector<bool> mirrored;
    std::vector<Draw> draws;
    std::vector<Upload> uploads;
    std::vector<Replace> replaces;
    int propertySets = 0;
    int32_t lastSheetPropertyCount = 0;
    float lastBaseInstanceID = -1.0f;
};
} // namespace orvix::test
