#pragma once
// What a GPU program reads: its values, textures, buffers, samplers and
// constant buffers, and the transform matrices a device sets on it directly.
// One producer fills it, MakeReady sorts and sizes it, and from then on it is
// read only.

#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

struct ShaderPropertyNameSet;
struct GpuProgramCreateParams;

struct GpuValueParam
{
    int32_t name;
    // Byte offset inside a constant buffer, else the location or register.
    int32_t index;
    // 0 and 1 both mean one element.
    int32_t arraySize;
    int32_t type;
    uint8_t rowCount;
    uint8_t columnCount;
    // Bit 0: a matrix; bit 1: a matrix that arrives as an array of vectors.
    uint8_t matrixFlags;
};

struct GpuTextureParam
{
    int32_t name;
    int32_t index;
    int32_t samplerIndex;
    bool multiSampled;
    int32_t dimension;
};

struct GpuUAVParam
{
    int32_t name;
    int32_t index;
    int32_t originalIndex;
};

struct GpuBufferParam
{
    int32_t name;
    int32_t index;
    int32_t counterIndex;
    int32_t counterOffset;
};

struct GpuSamplerParam
{
    int32_t bindPoint;
    uint32_t sampler;
};

struct GpuStructMember
{
    int32_t name;
    int32_t index;
    int32_t type;
    uint8_t rowCount;
    uint8_t columnCount;
};

struct GpuStructParam
{
    GpuStructParam() : members(kMemDynamicArray) {}
    explicit GpuStructParam(MemoryLabel label) : members(label) {}

    int32_t name = -1;
    int32_t index = 0;
    int32_t structSize = 0;
    int32_t arraySize = 0;
    dynamic_array<GpuStructMember> members;
};

enum GpuConstantBufferKind : int32_t
{
    kGpuConstantBufferOrdinary = 0,
    kGpuConstantBufferInstancing = 1,
    kGpuConstantBufferFixedLayout = 2,
};

struct GpuConstantBuffer
{
    GpuConstantBuffer() : GpuConstantBuffer(kMemDynamicArray) {}
    explicit GpuConstantBuffer(MemoryLabel label) : valueParams(label), structParams(label) {}

    int32_t name = -1;
    dynamic_array<GpuValueParam> valueParams;
    dynamic_array<GpuStructParam> structParams;
    int32_t size = 0;
    int32_t bindIndex = -1;
    int32_t kind = kGpuConstantBufferOrdinary;
    int32_t floatCount = 0;
    int32_t vectorCount = 0;
    int32_t matrixCount = 0;
};

struct ProgramMatrixSlot
{
    // -1: the program does not use this matrix.
    int32_t index;
    uint16_t rowCount;
    uint16_t columnCount;
    // Unchanged for a matrix outside any constant buffer.
    int32_t cbName;
    int32_t cbSize;
    bool transposedLayout;
};

struct ProgramMatrixAlternate
{
    int32_t index;
    int32_t cbName;
    int32_t cbSize;
};

inline constexpr int kProgramMatrixAlternateCount = 4;

class GpuProgramReflection
{
public:
    GpuProgramReflection();
    ~GpuProgramReflection() = default;
    GpuProgramReflection(const GpuProgramReflection&) = delete;
    GpuProgramReflection& operator=(const GpuProgramReflection&) = delete;

    // cbIndex -1: a global value; structIndex -1: not a struct member. The
    // buffers and structs are made before their values are added; an Add
    // naming one that does not exist is refused.
    bool AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t columnCount,
                        int32_t cbIndex, int32_t structIndex, ShaderPropertyNameSet* nameSet);
    bool AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount,
                        int32_t columnCount, int32_t cbIndex, int32_t structIndex, ShaderPropertyNameSet* nameSet);
    bool AddMatrixParamWithFlags(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount,
                                 int32_t columnCount, int32_t cbIndex, int32_t structIndex, uint32_t flags,
                                 ShaderPropertyNameSet* nameSet);
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, bool multiSampled, int32_t dimension,
                         ShaderPropertyNameSet* nameSet);
    void AddUAVParam(const char* name, int32_t index, int32_t originalIndex, ShaderPropertyNameSet* nameSet);
    void AddBufferParam(const char* name, int32_t index, ShaderPropertyNameSet* nameSet, int32_t counterIndex,
                        int32_t counterOffset);
    void AppendTextureParam(const GpuTextureParam& record) { textureParams.push_back(record); }
    // The first with this name and exactly this dimension.
    GpuTextureParam* FindTextureParam(int32_t nameHandle, int32_t dimension);
    // cbIndex -1 (or one that does not exist) leaves the slot's buffer fields alone.
    void FillProgramMatrixSlot(ProgramMatrixSlot& slot, int32_t index, int32_t rowCount, int32_t columnCount,
                               int32_t cbIndex, uint32_t flags) const;
    // Once, after the last Add.
    void MakeReady();
    // Empty again, as after construction.
    void Clear();

    int32_t floatCount = 0;
    int32_t vectorCount = 0;
    int32_t matrixCount = 0;
    // The most bytes a packed value stream of the program needs.
    int32_t valueStreamSize = 0;
    dynamic_array<GpuValueParam> valueParams;
    dynamic_array<GpuTextureParam> textureParams;
    dynamic_array<GpuUAVParam> uavParams;
    dynamic_array<GpuBufferParam> bufferParams;
    dynamic_array<GpuSamplerParam> samplers;
    dynamic_array<GpuConstantBuffer> constantBuffers;
    struct ImageBinding
    {
        int32_t name;
        // Bit 30: an image-buffer uniform.
        int32_t binding;
    };
    dynamic_array<ImageBinding> imageBindings;
    dynamic_array<int32_t> atomicCounterBindings;
    ProgramMatrixSlot programMatrices[kProgramMatrixKindCount];
    ProgramMatrixAlternate programMatrixAlternates[kProgramMatrixKindCount][kProgramMatrixAlternateCount];

private:
    bool AddValue(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount,
                  int32_t columnCount, int32_t cbIndex, int32_t structIndex, uint8_t matrixFlags, bool transposedLayout,
                  bool isMatrix, ShaderPropertyNameSet* nameSet);
    bool IsValidTarget(int32_t cbIndex, int32_t structIndex) const;
    void BindProgramMatrix(int32_t kind, int32_t index, int32_t rowCount, int32_t columnCount, int32_t cbIndex,
                           bool transposedLayout);
};

// Made on the heap and stored in the request's reflection; the caller owns it.
GpuProgramReflection* CreateGpuProgramReflection(GpuProgramCreateParams& params);
void DestroyGpuProgramReflection(GpuProgramReflection* reflection);
