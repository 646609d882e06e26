#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderPassPrograms.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecorder.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/FastPropertyName.h"
#include "Runtime/Rendering/ShaderValueBlock.h"
#include "Runtime/Threading/RingStreamBuffer.h"

namespace
{
const float kDisplayListIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// -1 and registered names live in the sheet; the top two bits mark a built-in.
bool IsSheetName(int32_t name)
{
    return name == -1 || (static_cast<uint32_t>(name) & kFastPropertyBuiltinMask) == 0;
}

// The sheet's bytes at a position known at recording time, when they are
// still inside the sheet: a sheet laid out anew since then may be shorter.
const uint8_t* SheetBytesAt(const ShaderValueBlock& properties, int32_t position, size_t size)
{
    if (position < 0 || size_t(position) + size > properties.data.size())
        return nullptr;
    return properties.data.data() + position;
}

void FillMissingElements(int kind, uint8_t* out, uint32_t copied, uint32_t count)
{
    const uint32_t elementSize = DisplayListPatchElementSize(kind);
    for (uint32_t i = copied; i < count; ++i)
    {
        if (kind == kPatchMatrices)
            std::memcpy(out + size_t(i) * elementSize, kDisplayListIdentity, elementSize);
        else
            std::memset(out + size_t(i) * elementSize, 0, elementSize);
    }
}

// How many elements of a built-in the table's kind can take at the identifier.
uint32_t BuiltinElements(int kind, uint32_t bits, int32_t id, const uint8_t*& source, const BuiltinValueBlock& builtins)
{
    if (bits == kFastPropertyBuiltinVector && id < kBuiltinVectorCount && kind != kPatchMatrices)
    {
        source = reinterpret_cast<const uint8_t*>(&builtins.vectors[id]);
        // A single float takes the vector's first component, as the recording did.
        if (kind == kPatchFloats)
            return 1;
        return static_cast<uint32_t>(std::min(GetBuiltinVectorArraySize(id), kBuiltinVectorCount - id));
    }
    if (bits == kFastPropertyBuiltinMatrix && id < kBuiltinMatrixCount && kind == kPatchMatrices)
    {
        source = reinterpret_cast<const uint8_t*>(&builtins.matrices[id]);
        return static_cast<uint32_t>(std::min(GetBuiltinMatrixArraySize(id), kBuiltinMatrixCount - id));
    }
    return 0;
}

void ResolveValuePatch(int kind, const DisplayListPatch& patch, const ShaderValueBlock& properties,
                       const BuiltinValueBlock& builtins, uint8_t* out)
{
    const uint32_t elementSize = DisplayListPatchElementSize(kind);
    const uint32_t count = patch.count;
    uint32_t copied = 0;
    const uint8_t* source = nullptr;
    if (IsSheetName(patch.name))
    {
        const uint32_t known = std::min(count, patch.knownCount);
        source = SheetBytesAt(properties, patch.sheetPosition, size_t(known) * elementSize);
        if (source != nullptr)
            copied = known;
        else if (patch.name != -1 && properties.GetPropertyCount() > 0)
        {
            const int32_t property = properties.Find(kind, patch.name);
            if (property >= 0)
            {
                source = properties.GetValue(property);
                copied = std::min(count, properties.GetElementCount(property));
            }
        }
    }
    else
    {
        const uint32_t bits = static_cast<uint32_t>(patch.name) & kFastPropertyBuiltinMask;
        const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(patch.name) & ~kFastPropertyBuiltinMask);
        copied = std::min(count, BuiltinElements(kind, bits, id, source, builtins));
    }
    if (copied > 0)
        std::memcpy(out, source, size_t(copied) * elementSize);
    FillMissingElements(kind, out, copied, count);
}

void ResolveTexturePatch(const DisplayListPatch& patch, const ShaderValueBlock& properties,
                         const BuiltinValueBlock& builtins, uint8_t* out)
{
    ShaderTextureValue texture = {0, 0, 0, 0};
    if (IsSheetName(patch.name))
    {
        if (const uint8_t* known = SheetBytesAt(properties, patch.sheetPosition, sizeof(ShaderTextureValue)))
            std::memcpy(&texture, known, sizeof(texture));
        // Without a known position the name is looked up, and the binding
        // keeps its own unit and sampler either way: a texture that is gone
        // binds nothing there rather than clearing unit 0.
        else if (patch.name != -1 && properties.GetPropertyCount() > 0)
        {
            if (const ShaderTextureValue* found = properties.FindTexture(patch.name))
                texture = *found;
        }
    }
    else
    {
        const uint32_t bits = static_cast<uint32_t>(patch.name) & kFastPropertyBuiltinMask;
        const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(patch.name) & ~kFastPropertyBuiltinMask);
        if (bits == kFastPropertyBuiltinTexture && id < kBuiltinTextureCount)
            texture = ShaderTextureValue{builtins.textures[id].textureID, builtins.textures[id].boundDimension, 0, 0};
    }
    GfxTextureBinding binding;
    BuildTextureBinding(texture, patch.textureArgument1, static_cast<int16_t>(patch.textureArgument2), 0, binding);
    std::memcpy(out, &binding, sizeof(binding));
}

void ResolveBufferPatch(const DisplayListPatch& patch, const ShaderValueBlock& properties, uint8_t* out)
{
    int32_t value = 0;
    if (IsSheetName(patch.name))
    {
        if (const uint8_t* known = SheetBytesAt(properties, patch.sheetPosition, sizeof(value)))
            std::memcpy(&value, known, sizeof(value));
        else if (patch.name == -1 || properties.GetPropertyCount() == 0 || !properties.FindBuffer(patch.name, value))
            value = 0;
    }
    std::memcpy(out, &value, sizeof(value));
}

// Bytes one patch covers in its table's value block.
size_t PatchBytes(int kind, const DisplayListPatch& patch)
{
    const uint32_t elements = kind == kPatchTextures || kind == kPatchBuffers ? 1 : patch.count;
    return size_t(elements) * DisplayListPatchElementSize(kind);
}

// A patch lies wholly inside the list's bytes; the recorder makes them so.
bool PatchFits(const DisplayListPatch& patch, size_t bytes, size_t dataSize)
{
    return size_t(patch.offset) + bytes <= dataSize;
}
} // namespace

uint32_t DisplayListPatchElementSize(int kind)
{
    switch (kind)
    {
    case kPatchFloats:
    case kPatchBuffers:
        return 4;
    case kPatchMatrices:
        return 64;
    default:
        return 16;
    }
}

void ResolveDisplayListPatch(int kind, const DisplayListPatch& patch, const ShaderValueBlock& properties,
                             const BuiltinValueBlock& builtins, uint8_t* out)
{
    if (kind == kPatchTextures)
        ResolveTexturePatch(patch, properties, builtins, out);
    else if (kind == kPatchBuffers)
        ResolveBufferPatch(patch, properties, out);
    else
        ResolveValuePatch(kind, patch, properties, builtins, out);
}

void RecordingContext::Reset()
{
    notCacheable = 0;
    shadersSet = 0;
    stereo = 0;
    std::memset(stageFlags, 0, sizeof(stageFlags));
    passStencilRef = 0;
    // Only a recording's own stream is emptied: the live ring belongs to its reader too.
    if (stream != nullptr && stream->GetMode() == RingStreamBuffer::kModeGrowable)
        stream->ResetWriter();
    for (int kind = 0; kind < kPatchKindCount; ++kind)
    {
        patches.tables[kind].clear();
        patches.totals[kind] = 0;
    }
}

void DisplayList::AddReference()
{
    // Relaxed: whoever adds one already holds a reference.
    m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
}

void DisplayList::Release()
{
    // acq_rel: the last holder must see every other holder's use of the list.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const MemoryLabel label = m_Label;
    this->~DisplayList();
    FreeMemory(this, label);
}

RecordedDisplayList::RecordedDisplayList(MemoryLabel label, const void* data, size_t size,
                                         const RecordingContext& context)
    : DisplayList(label), m_Data(kMemDynamicArray), m_Patches(kMemDynamicArray), m_ShadersSet(context.shadersSet),
      m_PassStencilRef(context.passStencilRef)
{
    if (m_Data.resize_uninitialized(size) && size > 0)
        std::memcpy(m_Data.data(), data, size);
    for (int kind = 0; kind < kPatchKindCount; ++kind)
    {
        const dynamic_array<DisplayListPatch>& source = context.patches.tables[kind];
        if (m_Patches.tables[kind].resize_uninitialized(source.size()) && !source.empty())
            std::memcpy(m_Patches.tables[kind].data(), source.data(), source.size() * sizeof(DisplayListPatch));
        m_Patches.totals[kind] = context.patches.totals[kind];
    }
    std::memcpy(m_StageFlags, context.stageFlags, sizeof(m_StageFlags));
    m_Header.totals = DisplayListPatchTotals{m_Patches.totals[kPatchFloats], m_Patches.totals[kPatchVectors],
                                             m_Patches.totals[kPatchMatrices], m_Patches.totals[kPatchTextures],
                                             m_Patches.totals[kPatchBuffers]};
    m_Header.list = this;
}

RecordedDisplayList* RecordedDisplayList::FromStreamRecord(uint64_t record)
{
    if (record == 0)
        return nullptr;
    const StreamHeader* header = reinterpret_cast<const StreamHeader*>(static_cast<uintptr_t>(record));
    return header->list;
}

void RecordedDisplayList::Call(const ShaderValueBlock& properties)
{
    // Lists are made by the recording device only; on any other device there is nothing to replay.
    if (auto* recorder = dynamic_cast<GfxCommandRecorder*>(GetGfxDeviceForThread()))
        recorder->CallDisplayList(*this, properties);
}

bool RecordedDisplayList::WritePatchValues(int kind, const ShaderValueBlock& properties,
                                           const BuiltinValueBlock& builtins, dynamic_array<uint8_t>& out) const
{
    const dynamic_array<DisplayListPatch>& table = m_Patches.tables[kind];
    size_t total = 0;
    for (const DisplayListPatch& patch : table)
        total += PatchBytes(kind, patch);
    size_t position = out.size();
    if (!out.resize_uninitialized(position + total))
        return false;
    for (const DisplayListPatch& patch : table)
    {
        ResolveDisplayListPatch(kind, patch, properties, builtins, out.data() + position);
        position += PatchBytes(kind, patch);
    }
    return true;
}

void RecordedDisplayList::PatchInPlace(const ShaderValueBlock& properties, const BuiltinValueBlock& builtins)
{
    for (int kind = 0; kind < kPatchKindCount; ++kind)
    {
        for (const DisplayListPatch& patch : m_Patches.tables[kind])
        {
            if (PatchFits(patch, PatchBytes(kind, patch), m_Data.size()))
                ResolveDisplayListPatch(kind, patch, properties, builtins, m_Data.data() + patch.offset);
        }
    }
}

void RecordedDisplayList::ApplyStreamedValues(const GfxSpan* blocks)
{
    for (int kind = 0; kind < kPatchKindCount; ++kind)
    {
        const uint8_t* source = static_cast<const uint8_t*>(blocks[kind].data);
        size_t position = 0;
        for (const DisplayListPatch& patch : m_Patches.tables[kind])
        {
            const size_t bytes = PatchBytes(kind, patch);
            if (position + bytes > blocks[kind].size)
                break;
            if (PatchFits(patch, bytes, m_Data.size()))
                std::memcpy(m_Data.data() + patch.offset, source + position, bytes);
            position += bytes;
        }
    }
}

bool PackShaderStageValues(dynamic_array<uint8_t>& packed, GpuProgram* outPrograms[kShaderTypeCount],
                           const GpuProgramReflection* outLayouts[kShaderTypeCount],
                           const uint8_t* outValues[kShaderTypeCount], const ShaderPassPrograms& stages,
                           const ShaderValueBlock& properties, const ShaderValueBlock& globalProperties,
                           const BuiltinValueBlock& builtins)
{
    size_t starts[kShaderTypeCount] = {};
    bool ok = true;
    packed.clear();
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        const ShaderPassStage& entry = stages.stages[stage];
        outPrograms[stage] = entry.program;
        outLayouts[stage] = entry.program != nullptr ? entry.layout : nullptr;
        starts[stage] = packed.size();
        if (entry.program != nullptr && entry.layout != nullptr &&
            WriteAllValues(*entry.layout, &properties, &globalProperties, packed, 0, nullptr, nullptr, &builtins) ==
                nullptr)
            ok = false;
    }
    // Pointers only once the array has stopped growing.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        const ShaderPassStage& entry = stages.stages[stage];
        outValues[stage] = entry.program != nullptr && entry.layout != nullptr ? packed.data() + starts[stage] : nullptr;
    }
    return ok;
}
