#include "Runtime/GfxDevice/InstancingProperties.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Rendering/ShaderValueBlock.h"

namespace
{
constexpr size_t kMaxInstancingBuffers = 256;
constexpr LogModeFlags kInstancingWarningMode = kLogModeScriptWarning;

InstancingBuiltin BuiltinKindOfName(int32_t name)
{
    if (name == FastPropertyName::kNone)
        return kInstancingUserProperty;
    if (name == kInstancingLODFadeArrayName.index)
        return kInstancingLODFade;
    if (name == kInstancingSpriteFlipArrayName.index)
        return kInstancingSpriteFlip;
    if (name == kInstancingSpriteColorArrayName.index)
        return kInstancingSpriteColor;
    if (name == kInstancingObjectToWorldArrayName.index)
        return kInstancingObjectToWorld;
    if (name == kInstancingWorldToObjectArrayName.index)
        return kInstancingWorldToObject;
    return kInstancingUserProperty;
}

void InsertMemberAt(dynamic_array<InstancingMember>& list, size_t at, const InstancingMember& member)
{
    if (!list.push_back(member))
        return;
    InstancingMember* data = list.data();
    std::memmove(data + at + 1, data + at, (list.size() - 1 - at) * sizeof(InstancingMember));
    data[at] = member;
}

void WarnNonArrayProperty(int32_t parameterName, int32_t bufferName)
{
    FastPropertyName parameter;
    parameter.index = parameterName;
    FastPropertyName buffer;
    buffer.index = bufferName;
    char message[512];
    std::snprintf(message, sizeof(message), "Instancing: Ignore non-array property '%s' declared in cb '%s'.",
                  parameter.GetName(), buffer.GetName());
    LogMessage(message, 0, "", __LINE__, kInstancingWarningMode, 0, 0, 0);
}

// The buffer's index in the layout, appending its key on first use; -1 when
// the layout holds as many buffers as a member can name.
int FindOrAddBuffer(InstancingProperties& layout, const GpuConstantBuffer& buffer)
{
    const ConstantBufferKey key = MakeConstantBufferKey(buffer.name, uint32_t(std::max(buffer.size, 0)));
    for (size_t i = 0; i < layout.constantBuffers.size(); ++i)
    {
        if (layout.constantBuffers[i] == key)
            return int(i);
    }
    if (layout.constantBuffers.size() >= kMaxInstancingBuffers || !layout.constantBuffers.push_back(key))
        return -1;
    return int(layout.constantBuffers.size() - 1);
}

void RecordMember(InstancingProperties& layout, const InstancingMember* member)
{
    if (member == nullptr)
        return;
    const InstancingBuiltin kind = member->Kind();
    if (kind <= kInstancingWorldToObject)
        layout.builtinMask |= 1u << kind;
    else if (kind == kInstancingUserProperty)
        layout.propertyUsage.push_back(InstancingPropertyUsage{member->name, int32_t(member->Shape())});
}

bool FitsMemberField(int32_t value)
{
    return value >= 0 && value <= 0xFFFF;
}

void AddInstancingBuffer(InstancingProperties& layout, const GpuConstantBuffer& buffer)
{
    if (layout.variableArrays)
    {
        const bool oneStructArrayOfTwo =
            buffer.valueParams.empty() && buffer.structParams.size() == 1 && buffer.structParams[0].arraySize == 2;
        if (!oneStructArrayOfTwo)
            layout.variableArrays = false;
    }
    int bufferIndex = -1;
    for (const GpuValueParam& value : buffer.valueParams)
    {
        if (value.arraySize < 1)
        {
            WarnNonArrayProperty(value.name, buffer.name);
            continue;
        }
        if (bufferIndex < 0 && (bufferIndex = FindOrAddBuffer(layout, buffer)) < 0)
            return;
        layout.instanceBound = std::min(layout.instanceBound, uint32_t(value.arraySize));
        if (!FitsMemberField(value.index))
            continue;
        RecordMember(layout, InstancingMemberList::Insert(layout.members, value.name, uint8_t(bufferIndex), value.type,
                                                          value.rowCount, value.columnCount, 0,
                                                          uint16_t(value.index)));
    }
    for (const GpuStructParam& structParam : buffer.structParams)
    {
        if (structParam.arraySize < 1)
        {
            WarnNonArrayProperty(structParam.name, buffer.name);
            continue;
        }
        if (bufferIndex < 0 && (bufferIndex = FindOrAddBuffer(layout, buffer)) < 0)
            return;
        layout.instanceBound = std::min(layout.instanceBound, uint32_t(structParam.arraySize));
        if (!FitsMemberField(structParam.structSize))
            continue;
        for (const GpuStructMember& member : structParam.members)
        {
            const int32_t offset = structParam.index + member.index;
            if (!FitsMemberField(offset))
                continue;
            RecordMember(layout, InstancingMemberList::Insert(layout.members, member.name, uint8_t(bufferIndex),
                                                              member.type, member.rowCount, member.columnCount,
                                                              uint16_t(structParam.structSize), uint16_t(offset)));
        }
    }
}

void ComputeLastMembers(InstancingProperties& layout)
{
    const size_t bufferCount = layout.constantBuffers.size();
    if (!layout.lastMembers.resize_uninitialized(bufferCount))
        return;
    for (size_t i = 0; i < bufferCount; ++i)
        layout.lastMembers[i] = InstancingProperties::kNoInstancedMember;
    for (size_t i = 0; i < layout.members.size(); ++i)
    {
        const InstancingMember& member = layout.members[i];
        if (member.bufferIndex >= bufferCount)
            continue;
        uint32_t& last = layout.lastMembers[member.bufferIndex];
        if (last == InstancingProperties::kNoInstancedMember || member.End() > layout.members[last].End())
            last = uint32_t(i);
    }
}

// Per-draw sizes: as many instances as the largest buffer allows.
void BoundFromBufferSizes(InstancingProperties& layout)
{
    const uint32_t maximum = GetMaxInstancingConstantBufferSize();
    uint32_t bound = InstancingProperties::kNoInstancedMember;
    for (uint32_t last : layout.lastMembers)
    {
        if (last == InstancingProperties::kNoInstancedMember)
            continue;
        const InstancingMember& member = layout.members[last];
        // Only members of unsupported types: nothing to size the buffer by.
        if (member.stride == 0)
            continue;
        const uint32_t fits = member.offset < maximum ? (maximum - member.offset) / member.stride : 0u;
        bound = std::min(bound, fits);
    }
    layout.instanceBound = bound;
}

void AppendPlainUsage(InstancingProperties& layout, const dynamic_array<GpuValueParam>& values)
{
    for (const GpuValueParam& value : values)
        layout.propertyUsage.push_back(InstancingPropertyUsage{value.name, InstancingPropertyUsage::kUsedNotInstanced});
}

void SortAndDeduplicateUsage(dynamic_array<InstancingPropertyUsage>& usage)
{
    std::stable_sort(usage.begin(), usage.end(),
                     [](const InstancingPropertyUsage& a, const InstancingPropertyUsage& b) { return a.name < b.name; });
    size_t kept = 0;
    for (size_t i = 0; i < usage.size(); ++i)
    {
        if (kept == 0 || usage[kept - 1].name != usage[i].name)
            usage[kept++] = usage[i];
    }
    usage.resize_uninitialized(kept);
}
} // namespace

const InstancingMember* InstancingMemberList::Insert(dynamic_array<InstancingMember>& list, int32_t name,
                                                     uint8_t bufferIndex, int32_t reflectedType, int32_t rows,
                                                     int32_t columns, uint16_t strideOverride, uint16_t offset)
{
    size_t at = 0;
    while (at < list.size() && (list[at].bufferIndex < bufferIndex ||
                                (list[at].bufferIndex == bufferIndex && list[at].offset < offset)))
        ++at;
    if (at < list.size() && list[at].bufferIndex == bufferIndex && list[at].offset == offset)
        return nullptr;

    InstancingMember member{};
    member.name = name;
    member.bufferIndex = bufferIndex;
    member.kindByte = BuiltinKindOfName(name);

    InstancingDataType type;
    switch (reflectedType)
    {
    case 0:
        type = kInstancingDataFloat;
        break;
    case 1:
    case 5:
        type = kInstancingDataInt;
        break;
    case 3:
        type = kInstancingDataHalf;
        break;
    default:
        // Kept, sized 0, so that the packer can report it when it draws.
        member.typeByte = kInstancingDataFloat;
        InsertMemberAt(list, at, member);
        return nullptr;
    }
    const InstancingShape shape =
        rows < 2 ? (columns == 1 ? kInstancingScalar : kInstancingVector) : kInstancingMatrix;
    member.typeByte = uint8_t(type | (shape << 4));
    member.componentCount = uint8_t(rows * columns);
    member.stride = strideOverride != 0 ? strideOverride : uint16_t(member.componentCount * member.ElementSize());
    member.offset = offset;
    InsertMemberAt(list, at, member);
    if (at >= list.size() || list[at].name != name || list[at].offset != offset)
        return nullptr;
    return &list[at];
}

void InstancingMemberList::Merge(dynamic_array<InstancingMember>& list, InstancingBuiltin first,
                                 InstancingBuiltin second, InstancingBuiltin combined)
{
    size_t q = list.size();
    size_t r = list.size();
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].Kind() == first)
            q = i;
        else if (list[i].Kind() == second)
            r = i;
    }
    if (q == list.size() || r == list.size())
        return;
    const InstancingMember& a = list[q];
    const InstancingMember& b = list[r];
    if (a.bufferIndex != b.bufferIndex || a.stride != b.stride || a.DataType() != b.DataType() || b.offset != a.End())
        return;
    list[q].kindByte |= InstancingMember::kMergedBit;
    list[r].kindByte |= InstancingMember::kMergedBit;
    InstancingMember merged{};
    merged.name = -1;
    merged.bufferIndex = list[q].bufferIndex;
    merged.kindByte = combined;
    merged.typeByte = uint8_t(list[q].DataType() | (kInstancingScalar << 4));
    merged.componentCount = uint8_t(list[q].componentCount + list[r].componentCount);
    merged.offset = list[q].offset;
    merged.stride = list[q].stride;
    InsertMemberAt(list, q, merged);
}

InstancingProperties::InstancingProperties()
    : propertyUsage(kMemDefault), constantBuffers(kMemTempAlloc), lastMembers(kMemTempAlloc), members(kMemTempAlloc)
{
}

void InstancingProperties::Init(InstancingProperties& layout)
{
    layout.propertyUsage.clear();
    layout.constantBuffers.FreeStorage();
    layout.lastMembers.FreeStorage();
    layout.members.FreeStorage();
    layout.variableArrays = false;
    layout.instanceBound = kNoInstancedMember;
    layout.builtinMask = 0;
    layout.defaultProperties = nullptr;
}

void InstancingProperties::Reset(InstancingProperties& layout)
{
    Init(layout);
    layout.variableArrays = (GetInstancingSupportFlags() & kInstancingVariableArrays) != 0;
}

void InstancingProperties::BuildFromPrograms(InstancingProperties& layout, const GpuProgramReflection* const* programs,
                                             int count)
{
    Reset(layout);
    for (int p = 0; p < count; ++p)
    {
        if (programs[p] == nullptr)
            continue;
        for (const GpuConstantBuffer& buffer : programs[p]->constantBuffers)
        {
            if (buffer.kind == kGpuConstantBufferInstancing)
                AddInstancingBuffer(layout, buffer);
        }
    }
    if (!layout.HasInstancedMembers())
        return;
    if ((layout.builtinMask & 0x6u) == 0x6u)
        InstancingMemberList::Merge(layout.members, kInstancingSpriteColor, kInstancingSpriteFlip,
                                    kInstancingSpriteColorAndFlip);
    if ((layout.builtinMask & 0x18u) == 0x18u)
        InstancingMemberList::Merge(layout.members, kInstancingObjectToWorld, kInstancingWorldToObject,
                                    kInstancingObjectAndWorldMatrices);
    ComputeLastMembers(layout);
    if (layout.variableArrays)
        BoundFromBufferSizes(layout);
    for (int p = 0; p < count; ++p)
    {
        if (programs[p] == nullptr)
            continue;
        AppendPlainUsage(layout, programs[p]->valueParams);
        for (const GpuConstantBuffer& buffer : programs[p]->constantBuffers)
        {
            if (buffer.kind != kGpuConstantBufferInstancing)
                AppendPlainUsage(layout, buffer.valueParams);
        }
    }
    // Instanced entries came first, so the stable sort keeps them ahead of
    // plain uses of the same name.
    SortAndDeduplicateUsage(layout.propertyUsage);
}

void InstancingProperties::BuildFromPass(InstancingProperties& layout,
                                         const GpuProgramReflection* const (&stagePrograms)[kPassStageCount])
{
    BuildFromPrograms(layout, stagePrograms, kPassStageCount);
}

int32_t InstancingProperties::FindUsage(int32_t name) const
{
    const InstancingPropertyUsage* found =
        std::lower_bound(propertyUsage.begin(), propertyUsage.end(), name,
                         [](const InstancingPropertyUsage& entry, int32_t key) { return entry.name < key; });
    if (found == propertyUsage.end() || found->name != name)
        return -1;
    return found->usage;
}

bool InstancingProperties::IsCompatible(const InstancingProperties& layout, const ShaderValueBlock& sheet)
{
    const int32_t count = sheet.GetPropertyCount();
    if (count != sheet.kindStart[kShaderPropertyTexture])
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        if (sheet.GetElementCount(i) != 1)
            return false;
        const int32_t kind = i < sheet.kindStart[kShaderPropertyVector]   ? kShaderPropertyFloat
                             : i < sheet.kindStart[kShaderPropertyMatrix] ? kShaderPropertyVector
                                                                          : kShaderPropertyMatrix;
        const int32_t usage = layout.FindUsage(sheet.names[i]);
        if (usage >= 0 && usage != kind)
            return false;
    }
    return true;
}
