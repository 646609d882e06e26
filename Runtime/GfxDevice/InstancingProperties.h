#pragma once
// The layout of the per-instance values of one shader pass: which instancing
// constant buffers it has, which members sit at which offsets and strides,
// which built-in arrays it declares and how many instances one draw takes.
// Built from the reflections of the pass's programs; read by the packers and
// the instanced draws.

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

class GfxDevice;
class GpuProgramReflection;
class Matrix4x4f;
class RenderNodeQueue;
struct JobSyncPoint;
struct RenderNodeRunItem;
struct SharedShaderValueBlock;
struct ShaderValueBlock;
struct PropertySheetInstances;
struct RenderNodeInstances;

// Property name in the low 32 bits, size in bytes in the high 32 bits.
using ConstantBufferKey = uint64_t;

inline ConstantBufferKey MakeConstantBufferKey(int32_t name, uint32_t size)
{
    return (uint64_t(size) << 32) | uint32_t(name);
}
inline uint32_t ConstantBufferKeySize(ConstantBufferKey key)
{
    return uint32_t(key >> 32);
}
inline ConstantBufferKey WithConstantBufferKeySize(ConstantBufferKey key, uint32_t size)
{
    return (key & 0xFFFFFFFFull) | (uint64_t(size) << 32);
}

enum InstancingBuiltin : uint8_t
{
    kInstancingLODFade = 0,
    kInstancingSpriteFlip = 1,
    kInstancingSpriteColor = 2,
    kInstancingObjectToWorld = 3,
    kInstancingWorldToObject = 4,
    // Sprite colour followed by sprite flip.
    kInstancingSpriteColorAndFlip = 5,
    // Object-to-world followed by world-to-object.
    kInstancingObjectAndWorldMatrices = 6,
    kInstancingUserProperty = 127,
};

enum InstancingDataType : uint8_t
{
    kInstancingDataFloat = 0,
    kInstancingDataHalf = 1,
    kInstancingDataInt = 2,
};

enum InstancingShape : uint8_t
{
    kInstancingScalar = 0,
    kInstancingVector = 1,
    kInstancingMatrix = 2,
};

// One instanced value inside an instancing constant buffer.
struct InstancingMember
{
    static constexpr uint8_t kMergedBit = 0x80;

    // -1 for a combined member.
    int32_t name;
    uint8_t bufferIndex;
    // Low 7 bits the InstancingBuiltin; the top bit: covered by a combined member.
    uint8_t kindByte;
    // Low 4 bits the data type, high 4 bits the shape.
    uint8_t typeByte;
    uint8_t componentCount;
    uint16_t offset;
    uint16_t stride;

    InstancingBuiltin Kind() const { return InstancingBuiltin(kindByte & 0x7F); }
    bool IsMerged() const { return (kindByte & kMergedBit) != 0; }
    InstancingDataType DataType() const { return InstancingDataType(typeByte & 0x0F); }
    InstancingShape Shape() const { return InstancingShape(typeByte >> 4); }
    uint32_t ElementSize() const { return DataType() == kInstancingDataHalf ? 2u : 4u; }
    uint32_t End() const { return offset + componentCount * ElementSize(); }

    // Where the member's value sits: 0 in the instance sheet, 1 in the
    // default sheet (index and data offset set), 2 nowhere (index -1).
    static int FindValue(const InstancingMember& member, const ShaderValueBlock* instanceSheet,
                         const ShaderValueBlock& defaultSheet, int32_t& outIndex, uint32_t& outOffset);
    // The default sheet only: 1 or 2.
    static int FindDefault(const InstancingMember& member, const ShaderValueBlock& defaultSheet, int32_t& outIndex,
                           uint32_t& outOffset);
};
static_assert(sizeof(InstancingMember) == 12);

// The member operations of the layout build, and the two packers that write
// members' per-instance values (InstancingPacking.cpp).
struct InstancingMemberList
{
    // Keeps (buffer index, offset) order. Null when the place is taken, or for
    // a reflected type that has no instanced form (that member stays, sized 0).
    static const InstancingMember* Insert(dynamic_array<InstancingMember>& list, int32_t name, uint8_t bufferIndex,
                                          int32_t reflectedType, int32_t rows, int32_t columns,
                                          uint16_t strideOverride, uint16_t offset);
    // Puts a combined member before the last member of the first kind when
    // the last of the second kind follows it directly in the same buffer.
    static void Merge(dynamic_array<InstancingMember>& list, InstancingBuiltin first, InstancingBuiltin second,
                      InstancingBuiltin combined);

    // Instance first + k of a member goes to destinations[buffer] + offset +
    // k * stride. The default sheet must exist (it may be empty). Either may
    // run as a job: it reads only its arguments and writes only the destinations.
    static void PackFromPropertySheets(const InstancingMember* members, size_t memberCount, void* const* destinations,
                                       uint32_t first, uint32_t count, const ShaderValueBlock& defaultSheet,
                                       const PropertySheetInstances& source);
    static void PackFromRenderNodes(const InstancingMember* members, size_t memberCount, void* const* destinations,
                                    uint32_t first, uint32_t count, const ShaderValueBlock& defaultSheet,
                                    const RenderNodeInstances& source);

    // The half of instanced values: the float's mantissa truncated to 10 bits
    // for 2^-14 <= |f| < 65536, signed zero below, +-65504 above (infinities
    // too), 0x7E00 for a NaN. Not the rounding conversion of pixel and vertex
    // data (Runtime/Core/HalfFloat.h): shaders read these as they were packed.
    static uint16_t FloatToHalf(float value)
    {
        uint32_t bits;
        __builtin_memcpy(&bits, &value, sizeof(bits));
        const uint32_t magnitude = bits & 0x7FFFFFFFu;
        const bool isNaN = magnitude > 0x7F800000u;
        // Selects rather than early returns, so that loops over values vectorise.
        uint32_t half = (magnitude - 0x38000000u) >> 13;
        half = magnitude < 0x38800000u ? 0u : half;
        half = magnitude >= 0x47800000u ? 0x7BFFu : half;
        half = isNaN ? 0x7E00u : half;
        const uint32_t sign = isNaN ? 0u : (bits >> 16) & 0x8000u;
        return uint16_t(sign | half);
    }
};

// 0, 1, 2: instanced as a scalar, vector or matrix; 3: used, not per instance.
struct InstancingPropertyUsage
{
    static constexpr int32_t kUsedNotInstanced = 3;

    int32_t name;
    int32_t usage;
};

struct InstancingProperties
{
    static constexpr uint32_t kNoInstancedMember = 0xFFFFFFFFu;
    static constexpr int kPassStageCount = 6;

    InstancingProperties();
    ~InstancingProperties() = default;
    InstancingProperties(const InstancingProperties&) = delete;
    InstancingProperties& operator=(const InstancingProperties&) = delete;

    // Empty, variable arrays false, bound all ones.
    static void Init(InstancingProperties& layout);
    // Empty; variable arrays as the device allows them.
    static void Reset(InstancingProperties& layout);
    // Null reflections are skipped.
    static void BuildFromPrograms(InstancingProperties& layout, const GpuProgramReflection* const* programs,
                                  int count);
    // The six stage programs of a pass; each may be null.
    static void BuildFromPass(InstancingProperties& layout,
                              const GpuProgramReflection* const (&stagePrograms)[kPassStageCount]);
    // Whether a renderer's own sheet may join an instanced batch of this layout.
    static bool IsCompatible(const InstancingProperties& layout, const ShaderValueBlock& sheet);

    // Sizes and obtains the buffers of one chunk of n (>= 1) instances; the
    // keys come in as the previous chunk's and leave as this one's.
    static void PrepareConstantBuffers(const InstancingProperties& layout, GfxDevice& device, void** destinations,
                                       ConstantBufferKey* keys, uint32_t* sizes, uint32_t n);
    // With variable arrays, binds the layout's own keys again (instance count 0).
    static void RestoreConstantBuffers(const InstancingProperties& layout, GfxDevice& device,
                                       const ConstantBufferKey* keys);
    // Sizes the buffers for the bound and packs one identity instance; false,
    // touching nothing, without variable arrays.
    static bool PrepareWarmup(const InstancingProperties& layout, GfxDevice& device);
    // Copy what the packers need and run them on a job worker; the fence goes
    // to EndConstantBufferWrites. The render-node queue must outlive the job
    // (its fence list holds it); the job keeps a reference on the sheet.
    static void ScheduleRenderNodePacking(const InstancingProperties& layout, JobSyncPoint& fence,
                                          void* const* destinations, uint32_t first, uint32_t count,
                                          const RenderNodeRunItem* items, const RenderNodeQueue& queue);
    static void SchedulePropertySheetPacking(const InstancingProperties& layout, JobSyncPoint& fence,
                                             void* const* destinations, uint32_t first, uint32_t count,
                                             const Matrix4x4f* matrices, SharedShaderValueBlock& sheet);

    // A draw needs at least one instance per chunk and a stride in every buffer.
    bool CanDraw() const;
    bool HasInstancedMembers() const { return instanceBound != kNoInstancedMember; }
    // -1 when the name has no entry.
    int32_t FindUsage(int32_t name) const;

    bool variableArrays = false;
    uint32_t instanceBound = kNoInstancedMember;
    // Bit k for a member of built-in kind k (0 to 4).
    uint32_t builtinMask = 0;
    // Not owned; set by the caller after the build.
    const ShaderValueBlock* defaultProperties = nullptr;
    // Sorted by name, one entry per name.
    dynamic_array<InstancingPropertyUsage> propertyUsage;
    dynamic_array<ConstantBufferKey> constantBuffers;
    // Per buffer, the index of the member that ends last in it.
    dynamic_array<uint32_t> lastMembers;
    // Ordered by (buffer index, offset).
    dynamic_array<InstancingMember> members;
};
