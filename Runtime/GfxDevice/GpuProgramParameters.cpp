#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/FastPropertyName.h"
#include "Runtime/Rendering/ShaderPropertyNameSet.h"

namespace
{
// Kinds 0 and 1 are set by the device only; the others are values as well.
bool IsDeviceOnlyMatrix(int32_t kind)
{
    return kind == 0 || kind == 1;
}

// Built-in handles are fed by the device and not listed; -1 is listed.
void RecordName(ShaderPropertyNameSet* nameSet, int32_t handle)
{
    if (nameSet == nullptr)
        return;
    if (handle != FastPropertyName::kNone && (static_cast<uint32_t>(handle) & kFastPropertyBuiltinMask) != 0)
        return;
    nameSet->Insert(handle);
}

bool IsMatrix(const GpuValueParam& param)
{
    return (param.matrixFlags & 1) != 0;
}

bool SortsBefore(const GpuValueParam& a, const GpuValueParam& b)
{
    if (a.rowCount != b.rowCount)
        return a.rowCount < b.rowCount;
    if (a.columnCount != b.columnCount)
        return a.columnCount < b.columnCount;
    return !IsMatrix(a) && IsMatrix(b);
}

struct GroupCounts
{
    int32_t floats = 0;
    int32_t vectors = 0;
    int32_t matrices = 0;
};

GroupCounts SortAndCount(dynamic_array<GpuValueParam>& params)
{
    std::stable_sort(params.begin(), params.end(), SortsBefore);
    GroupCounts counts;
    size_t i = 0;
    const size_t size = params.size();
    while (i < size && params[i].columnCount == 1 && !IsMatrix(params[i]))
    {
        ++counts.floats;
        ++i;
    }
    while (i < size && !IsMatrix(params[i]))
    {
        ++counts.vectors;
        ++i;
    }
    counts.matrices = static_cast<int32_t>(size - i);
    return counts;
}

int64_t Elements(const GpuValueParam& param)
{
    return param.arraySize == 0 ? 1 : param.arraySize;
}

// Bytes of the value block: each entry a 4-byte header and its elements, then
// the terminator.
int64_t ValueBlockSize(const dynamic_array<GpuValueParam>& params, const GroupCounts& counts)
{
    int64_t size = 4;
    for (size_t i = 0; i < params.size(); ++i)
    {
        const int64_t element = i < size_t(counts.floats) ? 4 : i < size_t(counts.floats + counts.vectors) ? 16 : 64;
        size += element * Elements(params[i]) + 4;
    }
    return size;
}
} // namespace

GpuProgramReflection::GpuProgramReflection()
    : valueParams(kMemDynamicArray), textureParams(kMemDynamicArray), uavParams(kMemDynamicArray),
      bufferParams(kMemDynamicArray), samplers(kMemDynamicArray), constantBuffers(kMemDynamicArray),
      imageBindings(kMemDynamicArray), atomicCounterBindings(kMemDynamicArray)
{
    for (int kind = 0; kind < kProgramMatrixKindCount; ++kind)
    {
        programMatrices[kind] = ProgramMatrixSlot{-1, 0, 0, 0, 0, false};
        for (ProgramMatrixAlternate& alternate : programMatrixAlternates[kind])
            alternate = ProgramMatrixAlternate{-1, 0, 0};
    }
}

void GpuProgramReflection::Clear()
{
    floatCount = vectorCount = matrixCount = valueStreamSize = 0;
    valueParams.clear();
    textureParams.clear();
    uavParams.clear();
    bufferParams.clear();
    samplers.clear();
    constantBuffers.clear();
    imageBindings.clear();
    atomicCounterBindings.clear();
    for (int kind = 0; kind < kProgramMatrixKindCount; ++kind)
    {
        programMatrices[kind] = ProgramMatrixSlot{-1, 0, 0, 0, 0, false};
        for (ProgramMatrixAlternate& alternate : programMatrixAlternates[kind])
            alternate = ProgramMatrixAlternate{-1, 0, 0};
    }
}

bool GpuProgramReflection::IsValidTarget(int32_t cbIndex, int32_t structIndex) const
{
    if (cbIndex < -1 || structIndex < -1)
        return false;
    if (cbIndex == -1)
        return structIndex == -1;
    if (static_cast<size_t>(cbIndex) >= constantBuffers.size())
        return false;
    return structIndex == -1 || static_cast<size_t>(structIndex) < constantBuffers[cbIndex].structParams.size();
}

void GpuProgramReflection::BindProgramMatrix(int32_t kind, int32_t index, int32_t rowCount, int32_t columnCount,
                                             int32_t cbIndex, bool transposedLayout)
{
    ProgramMatrixSlot& slot = programMatrices[kind];
    if (slot.index != -1)
    {
        // The earlier binding moves to the first free alternate; with none
        // free it is dropped.
        for (ProgramMatrixAlternate& alternate : programMatrixAlternates[kind])
        {
            if (alternate.index == -1)
            {
                alternate = ProgramMatrixAlternate{slot.index, slot.cbName, slot.cbSize};
                break;
            }
        }
    }
    FillProgramMatrixSlot(slot, index, rowCount, columnCount, cbIndex, transposedLayout ? 2u : 0u);
}

void GpuProgramReflection::FillProgramMatrixSlot(ProgramMatrixSlot& slot, int32_t index, int32_t rowCount,
                                                 int32_t columnCount, int32_t cbIndex, uint32_t flags) const
{
    slot.index = index;
    slot.rowCount = static_cast<uint16_t>(rowCount);
    slot.columnCount = static_cast<uint16_t>(columnCount);
    if (cbIndex >= 0 && static_cast<size_t>(cbIndex) < constantBuffers.size())
    {
        slot.cbName = constantBuffers[cbIndex].name;
        slot.cbSize = constantBuffers[cbIndex].size;
    }
    slot.transposedLayout = (flags & 2) != 0;
}

bool GpuProgramReflection::AddValue(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount,
                                    int32_t columnCount, int32_t cbIndex, int32_t structIndex, uint8_t matrixFlags,
                                    bool transposedLayout, bool isMatrix, ShaderPropertyNameSet* nameSet)
{
    // A producer that names a buffer or struct it never made gets nothing
    // written, rather than a write past the arrays.
    if (!IsValidTarget(cbIndex, structIndex))
        return false;
    FastPropertyName property;
    property.Init(name);
    const int32_t handle = property.index;
    if (structIndex != -1)
    {
        GpuStructParam& owner = constantBuffers[cbIndex].structParams[structIndex];
        owner.members.push_back(
            GpuStructMember{handle, index, type, static_cast<uint8_t>(rowCount), static_cast<uint8_t>(columnCount)});
        RecordName(nameSet, handle);
        return true;
    }
    int32_t kind = 0;
    const bool programMatrix = isMatrix && FindProgramMatrix(name, &kind);
    if (programMatrix)
    {
        BindProgramMatrix(kind, index, rowCount, columnCount, cbIndex, transposedLayout);
        if (IsDeviceOnlyMatrix(kind))
            return true;
    }
    dynamic_array<GpuValueParam>& target = cbIndex >= 0 ? constantBuffers[cbIndex].valueParams : valueParams;
    target.push_back(GpuValueParam{handle, index, arraySize, type, static_cast<uint8_t>(rowCount),
                                   static_cast<uint8_t>(columnCount), matrixFlags});
    // The view and projection matrices the program also reads as values are
    // listed although their handles are built-in ones: the shader's set
    // tells which transforms its programs take as values.
    if (programMatrix && nameSet != nullptr)
        nameSet->Insert(handle);
    else
        RecordName(nameSet, handle);
    return true;
}

bool GpuProgramReflection::AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                          int32_t columnCount, int32_t cbIndex, int32_t structIndex,
                                          ShaderPropertyNameSet* nameSet)
{
    return AddValue(name, index, arraySize, type, 1, columnCount, cbIndex, structIndex, 0, false, false, nameSet);
}

bool GpuProgramReflection::AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                          int32_t rowCount, int32_t columnCount, int32_t cbIndex, int32_t structIndex,
                                          ShaderPropertyNameSet* nameSet)
{
    return AddValue(name, index, arraySize, type, rowCount, columnCount, cbIndex, structIndex, 1, false, true, nameSet);
}

bool GpuProgramReflection::AddMatrixParamWithFlags(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                                   int32_t rowCount, int32_t columnCount, int32_t cbIndex,
                                                   int32_t structIndex, uint32_t flags, ShaderPropertyNameSet* nameSet)
{
    return AddValue(name, index, arraySize, type, rowCount, columnCount, cbIndex, structIndex,
                    static_cast<uint8_t>(flags), (flags & 2) != 0, true, nameSet);
}

void GpuProgramReflection::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, bool multiSampled,
                                           int32_t dimension, ShaderPropertyNameSet* nameSet)
{
    const int32_t handle = MakePropertyNameHandle(name);
    textureParams.push_back(GpuTextureParam{handle, index, samplerIndex, multiSampled, dimension});
    RecordName(nameSet, handle);
}

void GpuProgramReflection::AddUAVParam(const char* name, int32_t index, int32_t originalIndex,
                                       ShaderPropertyNameSet* nameSet)
{
    const int32_t handle = MakePropertyNameHandle(name);
    uavParams.push_back(GpuUAVParam{handle, index, originalIndex});
    RecordName(nameSet, handle);
}

void GpuProgramReflection::AddBufferParam(const char* name, int32_t index, ShaderPropertyNameSet* nameSet,
                                          int32_t counterIndex, int32_t counterOffset)
{
    const int32_t handle = MakePropertyNameHandle(name);
    bufferParams.push_back(GpuBufferParam{handle, index, counterIndex, counterOffset});
    RecordName(nameSet, handle);
}

GpuTextureParam* GpuProgramReflection::FindTextureParam(int32_t nameHandle, int32_t dimension)
{
    for (GpuTextureParam& param : textureParams)
    {
        if (param.name == nameHandle && param.dimension == dimension)
            return &param;
    }
    return nullptr;
}

void GpuProgramReflection::MakeReady()
{
    const GroupCounts global = SortAndCount(valueParams);
    floatCount = global.floats;
    vectorCount = global.vectors;
    matrixCount = global.matrices;
    int64_t size = ValueBlockSize(valueParams, global);
    for (GpuConstantBuffer& buffer : constantBuffers)
    {
        const GroupCounts counts = SortAndCount(buffer.valueParams);
        buffer.floatCount = counts.floats;
        buffer.vectorCount = counts.vectors;
        buffer.matrixCount = counts.matrices;
        // Buffers the stream leaves empty hold only their terminator.
        size += buffer.kind == kGpuConstantBufferOrdinary ? ValueBlockSize(buffer.valueParams, counts) : 4;
    }
    size += 16 * int64_t(textureParams.size()) + 20 * int64_t(bufferParams.size()) + 8 * int64_t(samplers.size()) + 12;
    valueStreamSize = static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

GpuProgramReflection* CreateGpuProgramReflection(GpuProgramCreateParams& params)
{
    GpuProgramReflection* reflection = new (kMemGfxDevice, 16, __FILE__, __LINE__) GpuProgramReflection();
    params.reflection = reflection;
    return reflection;
}

void DestroyGpuProgramReflection(GpuProgramReflection* reflection)
{
    DeleteLabelled(reflection, kMemGfxDevice);
}
