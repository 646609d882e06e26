// The recording device's display-list side: the recording bracket, the
// capture of shader values with their patches, and the call of a list.

#include <cstring>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderPassPrograms.h"
#include "Runtime/GfxDevice/ThreadCapableGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecorder.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/ShaderValueBlock.h"
#include "Runtime/Threading/RingStreamBuffer.h"

namespace
{
// A program of this kind binds both the vertex and the fragment stage.
constexpr int32_t kCombinedVertexFragmentKind = 6;
constexpr size_t kShaderStageHeaderSize = 96;

size_t AlignedTo(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// Calls a list must not replay: their effect belongs to the one time they were made.
bool IsNotCacheableCommand(uint32_t command)
{
    switch (command)
    {
    case kGfxCommandDestroyShaderVariantProgram:
    case kGfxCommandDestroyGpuProgram:
    case kGfxCommandCopyTexture:
    case kGfxCommandCopyTextureElement:
    case kGfxCommandCopyTextureRegion:
    case kGfxCommandCreateSparseTexture:
    case kGfxCommandCreateComputeProgram:
    case kGfxCommandUploadTexture2D:
    case kGfxCommandUploadTextureSubData2D:
    case kGfxCommandUploadTextureCube:
    case kGfxCommandUploadTexture3D:
    case kGfxCommandUploadTexture2DArray:
    case kGfxCommandUploadTextureCubeArray:
    case kGfxCommandUploadSparseTextureTile:
    case kGfxCommandSetTextureName:
    case kGfxCommandSetRenderSurfaceName:
    case kGfxCommandSetBufferName:
    case kGfxCommandSetGpuProgramName:
    case kGfxCommandSetComputeProgramName:
    case kGfxCommandSetComputeBufferData:
        return true;
    default:
        return false;
    }
}

struct PatchTableSizes
{
    size_t sizes[kPatchKindCount];
    uint32_t totals[kPatchKindCount];
};

PatchTableSizes SavePatchTableSizes(const DisplayListPatchTables& tables)
{
    PatchTableSizes saved = {};
    for (int kind = 0; kind < kPatchKindCount; ++kind)
    {
        saved.sizes[kind] = tables.tables[kind].size();
        saved.totals[kind] = tables.totals[kind];
    }
    return saved;
}

void RestorePatchTableSizes(DisplayListPatchTables& tables, const PatchTableSizes& saved)
{
    for (int kind = 0; kind < kPatchKindCount; ++kind)
    {
        tables.tables[kind].resize_uninitialized(saved.sizes[kind]);
        tables.totals[kind] = saved.totals[kind];
    }
}
} // namespace

void GfxCommandRecorder::MarkNotCacheable(uint32_t command)
{
    if (IsNotCacheableCommand(command))
        m_CurrentContext->notCacheable = 1;
}

void GfxCommandRecorder::SetPassStencilRef(int32_t stencilRef)
{
    GfxDevice::SetPassStencilRef(stencilRef);
    m_CurrentContext->passStencilRef = stencilRef;
}

bool GfxCommandRecorder::IsShaderActive(ShaderType stage) const
{
    return stage >= 0 && stage < kShaderTypeCount && m_CurrentContext->stageFlags[stage] != 0;
}

void GfxCommandRecorder::SetShadersMainThread(const ShaderPassPrograms& programs, const ShaderValueBlock& properties,
                                              const ShaderKeywordData& keywords)
{
    RecordingContext& context = *m_CurrentContext;
    std::memset(context.stageFlags, 0, sizeof(context.stageFlags));
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        const GpuProgram* program = programs.stages[stage].program;
        if (program == nullptr)
            continue;
        if (program->GetKind() == stage)
            context.stageFlags[stage] = 1;
        if (program->GetKind() == kCombinedVertexFragmentKind)
            context.stageFlags[kShaderVertex] = context.stageFlags[kShaderFragment] = 1;
    }
    context.shadersSet = 1;
    if (m_Serialize)
        RecordShaders(programs, properties);
    else
        SetShadersDirect(programs, properties, keywords);
}

void GfxCommandRecorder::RecordShaders(const ShaderPassPrograms& programs, const ShaderValueBlock& properties)
{
    RecordingContext& context = *m_CurrentContext;
    RingStreamBuffer& stream = *m_CurrentStream;
    const ShaderValueBlock& global = GetGlobalShaderProperties();
    // Patches only while a list is recorded, into a growable stream that
    // never wraps: each value's place in it follows from the write position.
    DisplayListPatchTables* patches = m_RecordingDisplayList ? &context.patches : nullptr;
    const PatchTableSizes saved = SavePatchTableSizes(context.patches);

    uint64_t header[2 * kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        const ShaderPassStage& entry = programs.stages[stage];
        header[stage] = reinterpret_cast<uint64_t>(entry.program);
        header[kShaderTypeCount + stage] = entry.program != nullptr ? reinterpret_cast<uint64_t>(entry.layout) : 0;
    }
    size_t cursor = AlignedTo(stream.GetDataSize() + 4, 8) + kShaderStageHeaderSize;
    size_t starts[kShaderTypeCount] = {};
    size_t sizes[kShaderTypeCount] = {};
    bool usesDefaultTexture = false;
    bool encoded = true;
    m_StageValueScratch.clear();
    for (int stage = 0; stage < kShaderTypeCount && encoded; ++stage)
    {
        const ShaderPassStage& entry = programs.stages[stage];
        if (entry.program == nullptr)
            continue;
        cursor += 4;
        starts[stage] = m_StageValueScratch.size();
        if (entry.layout != nullptr)
        {
            const uint32_t patchBase = static_cast<uint32_t>(cursor - starts[stage]);
            encoded = WriteAllValues(*entry.layout, &properties, &global, m_StageValueScratch, patchBase, patches,
                                     &usesDefaultTexture, &GetBuiltinValues()) != nullptr;
        }
        const size_t written = m_StageValueScratch.size() - starts[stage];
        const size_t declared = entry.layout != nullptr && entry.layout->valueStreamSize > 0
                                    ? static_cast<size_t>(entry.layout->valueStreamSize)
                                    : 0;
        sizes[stage] = written > declared ? written : declared;
        // The padding stays in the scratch too, so later stages' positions match the stream's.
        const size_t padded = AlignedTo(sizes[stage], 4);
        if (!m_StageValueScratch.ResizeInitialized(starts[stage] + padded))
            encoded = false;
        cursor += padded;
    }
    if (!encoded)
    {
        // Reported by the value writer; a pass whose values cannot travel is not bound.
        RestorePatchTableSizes(context.patches, saved);
        return;
    }

    GfxCommandArgs args;
    args.AddSpan(header, sizeof(header));
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (programs.stages[stage].program == nullptr)
            continue;
        args.AddValue(sizes[stage]);
        args.AddSpan(m_StageValueScratch.data() + starts[stage], sizes[stage]);
    }
    const bool written = WriteGfxCommand(stream, kGfxCommandSetShadersMainThread, args);
    if (patches != nullptr && (!written || stream.GetDataSize() != cursor))
    {
        // The values are not where the patches say: the list cannot be replayed.
        RestorePatchTableSizes(context.patches, saved);
        context.notCacheable = 1;
    }
    // A default texture stands in for a value the patches do not follow.
    if (patches != nullptr && usesDefaultTexture)
        context.notCacheable = 1;
    if (written)
        stream.PublishWritten();
}

void GfxCommandRecorder::SetShadersDirect(const ShaderPassPrograms& programs, const ShaderValueBlock& properties,
                                          const ShaderKeywordData& keywords)
{
    if (auto* threadable = dynamic_cast<ThreadCapableGfxDevice*>(m_RealDevice))
    {
        GpuProgram* stagePrograms[kShaderTypeCount];
        const GpuProgramReflection* stageLayouts[kShaderTypeCount];
        const uint8_t* stageValues[kShaderTypeCount];
        dynamic_array<uint8_t> packed(kMemGfxThread);
        if (PackShaderStageValues(packed, stagePrograms, stageLayouts, stageValues, programs, properties,
                                  GetGlobalShaderProperties(), GetBuiltinValues()))
            threadable->SetShadersThreadable(stagePrograms, stageLayouts, stageValues);
    }
    else
        m_RealDevice->SetShadersMainThread(programs, properties, keywords);
    m_RealDevice->ClearMatrixChangedFlags();
}

bool GfxCommandRecorder::BeginRecording()
{
    // One recording context past the live one: recordings do not nest.
    if (m_RecordingLevel != 0)
        return false;
    const RecordingContext& previous = *m_CurrentContext;
    m_SerializeBeforeRecording = m_Serialize;
    m_RecordingLevel += 1;
    m_CurrentContext = &m_RecordingContexts[m_RecordingLevel];
    std::memcpy(m_CurrentContext->stageFlags, previous.stageFlags, sizeof(previous.stageFlags));
    m_CurrentContext->shadersSet = 0;
    m_CurrentContext->passStencilRef = 0;
    m_RecordingDisplayList = true;
    m_Serialize = true;
    m_CurrentStream = m_CurrentContext->stream;
    return true;
}

bool GfxCommandRecorder::EndRecording(DisplayList** outList, const DisplayListPatchData* patchData)
{
    if (outList != nullptr)
        *outList = nullptr;
    if (m_RecordingLevel <= 0)
        return false;
    RecordEmpty(kGfxCommandEndOfDisplayList, false);
    RecordingContext& context = *m_CurrentContext;
    const bool notCacheable = context.notCacheable != 0;
    auto* list = new (kMemGfxDevice, 16, __FILE__, __LINE__)
        RecordedDisplayList(kMemGfxDevice, m_CurrentStream->GetReadBuffer(), m_CurrentStream->GetDataSize(), context);
    context.Reset();

    const int32_t level = m_RecordingLevel;
    m_RecordingLevel = level - 1;
    m_RecordingDisplayList = level != 1;
    // Back to the routing the recording began in: inside an ownership
    // bracket that is the direct one, which the worker must not see.
    m_Serialize = level != 1 ? true : m_SerializeBeforeRecording;
    m_CurrentContext = &m_RecordingContexts[level - 1];
    m_CurrentStream = m_CurrentContext->stream;
    if (list == nullptr)
        return false;

    const ShaderValueBlock& properties =
        patchData != nullptr && patchData->properties != nullptr ? *patchData->properties : GetGlobalShaderProperties();
    // The captured pass takes effect now, whether or not the list is kept.
    CallDisplayList(*list, properties);
    if (notCacheable || outList == nullptr)
    {
        list->Release();
        return !notCacheable;
    }
    *outList = list;
    return true;
}

void GfxCommandRecorder::CallDisplayList(RecordedDisplayList& list, const ShaderValueBlock& properties)
{
    const BuiltinValueBlock& builtins = GetBuiltinValues();
    if (m_Serialize)
    {
        // A list called inside another recording holds one reference for
        // one replay: the outer list cannot be replayed again.
        if (m_RecordingLevel > 0)
            m_CurrentContext->notCacheable = 1;
        dynamic_array<uint8_t> values(kMemGfxThread);
        size_t ends[kPatchKindCount] = {};
        for (int kind = 0; kind < kPatchKindCount; ++kind)
        {
            list.WritePatchValues(kind, properties, builtins, values);
            ends[kind] = values.size();
        }
        GfxCommandArgs args;
        args.AddValue(list.StreamRecord());
        size_t start = 0;
        for (int kind = 0; kind < kPatchKindCount; ++kind)
        {
            args.AddSpan(values.data() + start, ends[kind] - start);
            start = ends[kind];
        }
        // The worker drops this reference once it has replayed the call.
        list.AddReference();
        if (WriteGfxCommand(*m_CurrentStream, kGfxCommandCallDisplayList, args))
            m_CurrentStream->PublishWritten();
        else
            list.Release();
    }
    else if (m_Worker != nullptr)
    {
        list.PatchInPlace(properties, builtins);
        m_Worker->CallRecordedBlock(list);
    }
    if (list.GetShadersSet())
        std::memcpy(m_CurrentContext->stageFlags, list.GetStageFlags(), sizeof(m_CurrentContext->stageFlags));
    SetPassStencilRef(list.GetPassStencilRef());
}
