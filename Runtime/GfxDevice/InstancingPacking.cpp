#include "Runtime/GfxDevice/InstancingPacking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <emmintrin.h>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Rendering/2D/SpriteRenderNodeData.h"
#include "Runtime/Rendering/FastPropertyName.h"
#include "Runtime/Rendering/RenderNodeQueue.h"
#include "Runtime/Rendering/ShaderValueBlock.h"

namespace
{
constexpr LogModeFlags kPackingWarningMode = kLogModeScriptWarning;
constexpr float kZeroBlock[16] = {};

enum PackAction
{
    kPackSkip,
    kPackSheetValue,
    kPackUserProperty,
    kPackObjectToWorld,
    kPackWorldToObject,
    kPackBothMatrices,
    kPackLODFade,
    kPackSpriteFlip,
    kPackSpriteColor,
    kPackSpriteColorAndFlip,
    kPackUnhandled,
    kPackUnsupported,
};

void WarnMember(const char* format, const InstancingMember& member, int32_t instanceID)
{
    FastPropertyName name;
    name.index = member.name;
    char message[512];
    std::snprintf(message, sizeof(message), format, name.GetName());
    LogMessage(message, 0, "", __LINE__, kPackingWarningMode, instanceID, 0, 0);
}

bool IsListedFloatCount(uint32_t c)
{
    return (c >= 1 && c <= 4) || c == 6 || c == 8 || c == 12;
}

PackAction SheetAction(const InstancingMember& member)
{
    const InstancingBuiltin kind = member.Kind();
    if (kind == kInstancingSpriteColorAndFlip)
        return kPackSkip;
    if (member.IsMerged() && (kind == kInstancingObjectToWorld || kind == kInstancingWorldToObject))
        return kPackSkip;
    const uint32_t c = member.componentCount;
    switch (member.DataType())
    {
    case kInstancingDataFloat:
        if (IsListedFloatCount(c))
            return kPackSheetValue;
        if (c == 16)
            return kind == kInstancingObjectToWorld   ? kPackObjectToWorld
                   : kind == kInstancingWorldToObject ? kPackWorldToObject
                                                      : kPackSheetValue;
        if (c == 32)
            return kind == kInstancingObjectAndWorldMatrices ? kPackBothMatrices : kPackUnhandled;
        return kPackUnsupported;
    case kInstancingDataHalf:
        if (IsListedFloatCount(c) || c == 16)
            return kPackSheetValue;
        return c == 32 ? kPackUnhandled : kPackUnsupported;
    case kInstancingDataInt:
        return c >= 1 && c <= 4 ? kPackSheetValue : kPackUnsupported;
    }
    return kPackUnsupported;
}

PackAction NodeAction(const InstancingMember& member)
{
    if (member.IsMerged())
        return kPackSkip;
    const InstancingBuiltin kind = member.Kind();
    const uint32_t c = member.componentCount;
    const InstancingDataType type = member.DataType();
    if (type == kInstancingDataInt)
        return c >= 1 && c <= 4 ? kPackUserProperty : kPackUnsupported;
    if (type != kInstancingDataFloat && type != kInstancingDataHalf)
        return kPackUnsupported;
    const bool isFloat = type == kInstancingDataFloat;
    switch (c)
    {
    case 1:
        return isFloat && kind == kInstancingLODFade ? kPackLODFade : kPackUserProperty;
    case 2:
        return kind == kInstancingSpriteFlip ? kPackSpriteFlip : kPackUserProperty;
    case 3:
    case 8:
    case 12:
        return kPackUserProperty;
    case 4:
        return kind == kInstancingSpriteColor ? kPackSpriteColor : kPackUserProperty;
    case 6:
        return kind == kInstancingSpriteColorAndFlip ? kPackSpriteColorAndFlip : kPackUserProperty;
    case 16:
        if (!isFloat)
            return kPackUserProperty;
        return kind == kInstancingObjectToWorld   ? kPackObjectToWorld
               : kind == kInstancingWorldToObject ? kPackWorldToObject
                                                  : kPackUserProperty;
    case 32:
        return isFloat && kind == kInstancingObjectAndWorldMatrices ? kPackBothMatrices : kPackUnhandled;
    default:
        return kPackUnsupported;
    }
}

// Truncation toward zero; a NaN gives 0 and values past the range its ends.
int32_t TruncateToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

struct CopyFloat
{
    using Out = float;
    static float Convert(float value) { return value; }
};
struct ToHalf
{
    using Out = uint16_t;
    static uint16_t Convert(float value) { return InstancingMemberList::FloatToHalf(value); }
};
struct ToInt
{
    using Out = int32_t;
    static int32_t Convert(float value) { return TruncateToInt(value); }
};

// The common shapes: all C components from the source, C known here so that
// the loop body is straight-line.
template<typename Conversion, uint32_t C>
void WriteFixedValues(uint8_t* destination, uint32_t stride, uint32_t count, const uint8_t* source,
                      uint32_t sourceStride)
{
    using Out = typename Conversion::Out;
    for (uint32_t k = 0; k < count; ++k, destination += stride, source += sourceStride)
    {
        float values[C];
        std::memcpy(values, source, sizeof(values));
        Out converted[C];
        for (uint32_t i = 0; i < C; ++i)
            converted[i] = Conversion::Convert(values[i]);
        std::memcpy(destination, converted, sizeof(converted));
    }
}

// Four halves at once, lane for lane InstancingMemberList::FloatToHalf. The
// magnitudes fit in 31 bits, so signed compares order them.
inline void FourFloatsToHalves(const uint8_t* source, uint8_t* destination)
{
    const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i magnitude = _mm_and_si128(bits, _mm_set1_epi32(0x7FFFFFFF));
    const __m128i isNaN = _mm_cmpgt_epi32(magnitude, _mm_set1_epi32(0x7F800000));
    const __m128i tooSmall = _mm_cmplt_epi32(magnitude, _mm_set1_epi32(0x38800000));
    const __m128i tooLarge = _mm_cmpgt_epi32(magnitude, _mm_set1_epi32(0x477FFFFF));
    __m128i half = _mm_srli_epi32(_mm_sub_epi32(magnitude, _mm_set1_epi32(0x38000000)), 13);
    half = _mm_andnot_si128(tooSmall, half);
    half = _mm_or_si128(_mm_andnot_si128(tooLarge, half), _mm_and_si128(tooLarge, _mm_set1_epi32(0x7BFF)));
    half = _mm_or_si128(_mm_andnot_si128(isNaN, half), _mm_and_si128(isNaN, _mm_set1_epi32(0x7E00)));
    const __m128i sign = _mm_andnot_si128(isNaN, _mm_and_si128(_mm_srli_epi32(bits, 16), _mm_set1_epi32(0x8000)));
    // Sign-extended from 16 bits, the lanes pack without saturating.
    const __m128i lanes = _mm_srai_epi32(_mm_slli_epi32(_mm_or_si128(half, sign), 16), 16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(destination), _mm_packs_epi32(lanes, lanes));
}

template<>
void WriteFixedValues<ToHalf, 4>(uint8_t* destination, uint32_t stride, uint32_t count, const uint8_t* source,
                                 uint32_t sourceStride)
{
    for (uint32_t k = 0; k < count; ++k, destination += stride, source += sourceStride)
        FourFloatsToHalves(source, destination);
}

// Any other shape: sourceFloats of the c components from the source, the rest 0.
template<typename Conversion>
void WriteAnyValues(uint8_t* destination, uint32_t stride, uint32_t count, const uint8_t* source,
                    uint32_t sourceStride, uint32_t c, uint32_t sourceFloats)
{
    using Out = typename Conversion::Out;
    for (uint32_t k = 0; k < count; ++k, destination += stride, source += sourceStride)
    {
        float values[32] = {};
        std::memcpy(values, source, sourceFloats * sizeof(float));
        Out converted[32];
        for (uint32_t i = 0; i < c; ++i)
            converted[i] = Conversion::Convert(values[i]);
        std::memcpy(destination, converted, c * sizeof(Out));
    }
}

template<typename Conversion>
void WriteConverted(uint8_t* destination, uint32_t stride, uint32_t count, const uint8_t* source,
                    uint32_t sourceStride, uint32_t c, uint32_t sourceFloats)
{
    if (sourceFloats >= c)
    {
        switch (c)
        {
        case 1:
            return WriteFixedValues<Conversion, 1>(destination, stride, count, source, sourceStride);
        case 2:
            return WriteFixedValues<Conversion, 2>(destination, stride, count, source, sourceStride);
        case 3:
            return WriteFixedValues<Conversion, 3>(destination, stride, count, source, sourceStride);
        case 4:
            return WriteFixedValues<Conversion, 4>(destination, stride, count, source, sourceStride);
        case 16:
            return WriteFixedValues<Conversion, 16>(destination, stride, count, source, sourceStride);
        default:
            break;
        }
    }
    WriteAnyValues<Conversion>(destination, stride, count, source, sourceStride, c, std::min(c, sourceFloats));
}

// count instances of one value each, source advancing by sourceStride bytes
// (0: the same value for all). sourceFloats of the c components come from
// the source, the rest are 0.
void WriteValues(uint8_t* destination, uint32_t stride, uint32_t count, const uint8_t* source, uint32_t sourceStride,
                 uint32_t c, uint32_t sourceFloats, InstancingDataType type)
{
    c = std::min(c, 32u);
    switch (type)
    {
    case kInstancingDataFloat:
        WriteConverted<CopyFloat>(destination, stride, count, source, sourceStride, c, sourceFloats);
        break;
    case kInstancingDataHalf:
        WriteConverted<ToHalf>(destination, stride, count, source, sourceStride, c, sourceFloats);
        break;
    case kInstancingDataInt:
        WriteConverted<ToInt>(destination, stride, count, source, sourceStride, c, sourceFloats);
        break;
    }
}

int32_t ShapeKind(const InstancingMember& member)
{
    switch (member.Shape())
    {
    case kInstancingScalar:
        return kShaderPropertyFloat;
    case kInstancingVector:
        return kShaderPropertyVector;
    default:
        return kShaderPropertyMatrix;
    }
}

uint8_t* MemberDestination(const InstancingMember& member, void* const* destinations)
{
    return static_cast<uint8_t*>(destinations[member.bufferIndex]) + member.offset;
}

void PackSheetValue(const InstancingMember& member, uint8_t* destination, uint32_t first, uint32_t count,
                    const ShaderValueBlock* instanceSheet, const ShaderValueBlock& defaultSheet)
{
    const uint32_t elementSize = ShaderValueBlock::ElementSize(ShapeKind(member));
    const uint32_t sourceFloats = elementSize / sizeof(float);
    const uint32_t c = member.componentCount;
    int32_t index = -1;
    uint32_t offset = 0;
    const int found = InstancingMember::FindValue(member, instanceSheet, defaultSheet, index, offset);
    uint32_t done = 0;
    if (found == 0)
    {
        const uint32_t elements = instanceSheet->GetElementCount(index);
        const uint32_t end = std::min(elements, first + count);
        if (end > first)
        {
            done = end - first;
            WriteValues(destination, member.stride, done, instanceSheet->data.data() + offset + first * elementSize,
                        elementSize, c, sourceFloats, member.DataType());
        }
        if (done == count)
            return;
    }
    const uint8_t* fallback = reinterpret_cast<const uint8_t*>(kZeroBlock);
    if (InstancingMember::FindDefault(member, defaultSheet, index, offset) == 1)
        fallback = defaultSheet.data.data() + offset;
    WriteValues(destination + done * member.stride, member.stride, count - done, fallback, 0, c, sourceFloats,
                member.DataType());
}

void WriteMatrix(uint8_t* destination, const Matrix4x4f& matrix)
{
    std::memcpy(destination, matrix.m_Data, sizeof(matrix.m_Data));
}

void WriteInverse(uint8_t* destination, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    matrix.InvertAffine(inverse);
    std::memcpy(destination, inverse.m_Data, sizeof(inverse.m_Data));
}

void PackMatrixArray(PackAction action, const InstancingMember& member, uint8_t* destination, uint32_t first,
                     uint32_t count, const Matrix4x4f* matrices)
{
    const uint32_t stride = member.stride;
    const Matrix4x4f* source = matrices + first;
    if (action == kPackObjectToWorld)
    {
        for (uint32_t k = 0; k < count; ++k, destination += stride)
            WriteMatrix(destination, source[k]);
    }
    else if (action == kPackWorldToObject)
    {
        for (uint32_t k = 0; k < count; ++k, destination += stride)
            WriteInverse(destination, source[k]);
    }
    else
    {
        for (uint32_t k = 0; k < count; ++k, destination += stride)
        {
            WriteMatrix(destination, source[k]);
            WriteInverse(destination + sizeof(Matrix4x4f), source[k]);
        }
    }
}

float PackedLODFade(float fade)
{
    if (fade <= 0.0f)
        return -fade;
    return std::min(std::trunc(16.0f * fade), 15.0f) / 16.0f;
}

// The values of one sprite member for a node: colour, flip, or both.
uint32_t SpriteValues(PackAction action, const RenderNode& node, float out[6])
{
    const SpriteRenderNodeData* sprite = static_cast<const SpriteRenderNodeData*>(node.customDrawData);
    const SpriteRenderNodeData none = {{0.0f, 0.0f, 0.0f, 0.0f}, 0, 0};
    if (sprite == nullptr)
        sprite = &none;
    const float flip[2] = {1.0f - 2.0f * float(sprite->flipX), 1.0f - 2.0f * float(sprite->flipY)};
    if (action == kPackSpriteFlip)
    {
        out[0] = flip[0];
        out[1] = flip[1];
        return 2;
    }
    std::memcpy(out, sprite->color, sizeof(sprite->color));
    if (action == kPackSpriteColor)
        return 4;
    out[4] = flip[0];
    out[5] = flip[1];
    return 6;
}

class RenderNodePacking
{
public:
    RenderNodePacking(void* const* destinations, uint32_t first, uint32_t count, const ShaderValueBlock& defaultSheet,
                      const RenderNodeInstances& source)
        : m_Destinations(destinations), m_First(first), m_Count(count), m_DefaultSheet(defaultSheet),
          m_Source(source)
    {
    }

    void Pack(const InstancingMember& member)
    {
        if (m_Destinations[member.bufferIndex] == nullptr)
            return;
        const PackAction action = NodeAction(member);
        switch (action)
        {
        case kPackSkip:
            return;
        case kPackUnhandled:
            WarnMember("Instancing: Unhandled property '%s'. Values are undefined.", member, FirstRendererID());
            return;
        case kPackUnsupported:
            WarnMember("Instancing: Ignore property '%s' because the data type is not supported. Values are undefined.",
                       member, FirstRendererID());
            return;
        case kPackLODFade:
            PackLODFade(member);
            return;
        case kPackObjectToWorld:
        case kPackWorldToObject:
        case kPackBothMatrices:
            PackMatrices(action, member);
            return;
        case kPackSpriteFlip:
        case kPackSpriteColor:
        case kPackSpriteColorAndFlip:
            if (IsSpriteBatch())
                PackSprite(action, member);
            return;
        default:
            PackUserProperty(member);
            return;
        }
    }

private:
    const RenderNode& NodeAt(uint32_t k) const
    {
        return m_Source.queue->GetNode(m_Source.items[m_First + k].nodeIndex);
    }

    uint8_t* Destination(const InstancingMember& member) const { return MemberDestination(member, m_Destinations); }
    int32_t FirstRendererID() const { return NodeAt(0).rendererInstanceID; }

    // The first item stands for the whole batch; asked once per packing.
    bool IsSpriteBatch()
    {
        if (m_SpriteCheck < 0)
            m_SpriteCheck = CheckSpriteRendererBatch(m_Source.items[m_First], *m_Source.queue) ? 1 : 0;
        return m_SpriteCheck == 1;
    }

    void PackLODFade(const InstancingMember& member)
    {
        uint8_t* destination = Destination(member);
        for (uint32_t k = 0; k < m_Count; ++k, destination += member.stride)
        {
            const float value = PackedLODFade(NodeAt(k).lodFade);
            std::memcpy(destination, &value, sizeof(value));
        }
    }

    void PackMatrices(PackAction action, const InstancingMember& member)
    {
        uint8_t* destination = Destination(member);
        for (uint32_t k = 0; k < m_Count; ++k, destination += member.stride)
        {
            const Matrix4x4f& world = NodeAt(k).worldMatrix;
            if (action == kPackObjectToWorld)
                WriteMatrix(destination, world);
            else if (action == kPackWorldToObject)
                WriteInverse(destination, world);
            else
            {
                WriteMatrix(destination, world);
                WriteInverse(destination + sizeof(Matrix4x4f), world);
            }
        }
    }

    void PackSprite(PackAction action, const InstancingMember& member)
    {
        uint8_t* destination = Destination(member);
        for (uint32_t k = 0; k < m_Count; ++k, destination += member.stride)
        {
            float values[6];
            const uint32_t produced = SpriteValues(action, NodeAt(k), values);
            WriteValues(destination, member.stride, 1, reinterpret_cast<const uint8_t*>(values), 0,
                        member.componentCount, produced, member.DataType());
        }
    }

    // Runs of nodes whose sheets share a layout take their values at one offset.
    void PackUserProperty(const InstancingMember& member)
    {
        const uint32_t sourceFloats = ShaderValueBlock::ElementSize(ShapeKind(member)) / sizeof(float);
        uint8_t* destination = Destination(member);
        uint32_t k = 0;
        while (k < m_Count)
        {
            const RenderNode& groupNode = NodeAt(k);
            const uint32_t hash = groupNode.customPropertiesHash;
            int32_t index = -1;
            uint32_t offset = 0;
            const int found =
                InstancingMember::FindValue(member, groupNode.customProperties, m_DefaultSheet, index, offset);
            uint32_t end = k + 1;
            while (end < m_Count && NodeAt(end).customPropertiesHash == hash)
                ++end;
            if (found == 0)
            {
                for (; k < end; ++k, destination += member.stride)
                {
                    const ShaderValueBlock* sheet = NodeAt(k).customProperties;
                    const uint8_t* value = sheet != nullptr && offset < sheet->data.size()
                                               ? sheet->data.data() + offset
                                               : reinterpret_cast<const uint8_t*>(kZeroBlock);
                    WriteValues(destination, member.stride, 1, value, 0, member.componentCount, sourceFloats,
                                member.DataType());
                }
                continue;
            }
            const uint8_t* value = found == 1 ? m_DefaultSheet.data.data() + offset
                                              : reinterpret_cast<const uint8_t*>(kZeroBlock);
            WriteValues(destination, member.stride, end - k, value, 0, member.componentCount, sourceFloats,
                        member.DataType());
            destination += size_t(end - k) * member.stride;
            k = end;
        }
    }

    void* const* m_Destinations;
    uint32_t m_First;
    uint32_t m_Count;
    const ShaderValueBlock& m_DefaultSheet;
    const RenderNodeInstances& m_Source;
    int m_SpriteCheck = -1;
};
} // namespace

int InstancingMember::FindValue(const InstancingMember& member, const ShaderValueBlock* instanceSheet,
                                const ShaderValueBlock& defaultSheet, int32_t& outIndex, uint32_t& outOffset)
{
    if (instanceSheet != nullptr)
    {
        const int32_t index = instanceSheet->Find(ShapeKind(member), member.name);
        if (index >= 0)
        {
            outIndex = index;
            outOffset = instanceSheet->GetOffset(index);
            return 0;
        }
    }
    return FindDefault(member, defaultSheet, outIndex, outOffset);
}

int InstancingMember::FindDefault(const InstancingMember& member, const ShaderValueBlock& defaultSheet,
                                  int32_t& outIndex, uint32_t& outOffset)
{
    const int32_t index = defaultSheet.Find(ShapeKind(member), member.name);
    if (index >= 0)
    {
        outIndex = index;
        outOffset = defaultSheet.GetOffset(index);
        return 1;
    }
    outIndex = -1;
    outOffset = 0;
    return 2;
}

void InstancingMemberList::PackFromPropertySheets(const InstancingMember* members, size_t memberCount,
                                                  void* const* destinations, uint32_t first, uint32_t count,
                                                  const ShaderValueBlock& defaultSheet,
                                                  const PropertySheetInstances& source)
{
    if (count == 0)
        return;
    for (size_t m = 0; m < memberCount; ++m)
    {
        const InstancingMember& member = members[m];
        if (destinations[member.bufferIndex] == nullptr)
            continue;
        const PackAction action = SheetAction(member);
        switch (action)
        {
        case kPackSkip:
            break;
        case kPackUnhandled:
            WarnMember("Instancing: Unhandled property '%s'. Values are undefined.", member, 0);
            break;
        case kPackUnsupported:
            WarnMember("Instancing: Ignore property '%s' because the data type is not supported. Values are undefined.",
                       member, 0);
            break;
        case kPackObjectToWorld:
        case kPackWorldToObject:
        case kPackBothMatrices:
            if (source.matrices != nullptr)
                PackMatrixArray(action, member, MemberDestination(member, destinations), first, count,
                                source.matrices);
            break;
        default:
            PackSheetValue(member, MemberDestination(member, destinations), first, count, source.sheet,
                           defaultSheet);
            break;
        }
    }
}

void InstancingMemberList::PackFromRenderNodes(const InstancingMember* members, size_t memberCount,
                                               void* const* destinations, uint32_t first, uint32_t count,
                                               const ShaderValueBlock& defaultSheet, const RenderNodeInstances& source)
{
    if (count == 0 || source.items == nullptr || source.queue == nullptr)
        return;
    RenderNodePacking packing(destinations, first, count, defaultSheet, source);
    for (size_t m = 0; m < memberCount; ++m)
        packing.Pack(members[m]);
}

bool CheckSpriteRendererBatch(const RenderNodeRunItem& firstItem, const RenderNodeQueue& queue)
{
    const RenderNode& node = queue.GetNode(firstItem.nodeIndex);
    if (node.GetRendererKind() == kRenderNodeSpriteRenderer)
        return true;
    LogMessage("Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. Values are "
               "undefined.",
               0, "", __LINE__, kPackingWarningMode, node.rendererInstanceID, 0, 0);
    return false;
}
