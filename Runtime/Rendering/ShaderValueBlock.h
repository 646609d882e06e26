#pragma once
// A property sheet: the values that materials, renderers, command buffers and
// the global shader state pass to shaders. Properties are kept grouped by
// kind (floats, vectors, matrices, textures, buffers), so a lookup searches
// only its own kind; each has one description word (bits 0-19 the byte
// offset of its value in the data, bits 20-29 its element count).

#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

enum ShaderPropertyKind : int32_t
{
    kShaderPropertyFloat = 0,
    kShaderPropertyVector = 1,
    kShaderPropertyMatrix = 2,
    kShaderPropertyTexture = 3,
    kShaderPropertyBuffer = 4,
    kShaderPropertyKindCount = 5,
};

// The stored form of a texture property.
struct ShaderTextureValue
{
    int32_t texture;
    int32_t dimension;
    uint32_t extra;
    // 1: a multisampled texture.
    int32_t multisampled;
};

struct ShaderValueBlock
{
    static constexpr uint32_t kOffsetMask = 0xFFFFF;
    static constexpr int kCountShift = 20;
    static constexpr uint32_t kCountMask = 0x3FF;
    // Arrays are capped at this many elements.
    static constexpr int32_t kMaxArraySize = 1023;

    explicit ShaderValueBlock(MemoryLabel label);
    ShaderValueBlock(const ShaderValueBlock&) = delete;
    ShaderValueBlock& operator=(const ShaderValueBlock&) = delete;

    // Bytes of one element of a kind.
    static uint32_t ElementSize(int32_t kind);

    void SetFloat(int32_t name, float value, uint32_t flags = 0);
    void SetVector(int32_t name, const float value[4], uint32_t flags = 0);
    void SetMatrix(int32_t name, const float value[16], uint32_t flags = 0);
    // kind: float, vector or matrix; count is capped at kMaxArraySize.
    void SetArray(int32_t name, int32_t kind, const void* data, int32_t count);
    void SetTextureWithDimension(int32_t name, int32_t texture, int32_t dimension, uint32_t extra,
                                 int32_t multisampled = 0);
    void SetBuffer(int32_t name, int32_t buffer, uint32_t flags = 0);
    void Clear();

    // The property's index, or -1.
    int32_t Find(int32_t kind, int32_t name) const;
    int32_t GetPropertyCount() const { return static_cast<int32_t>(names.size()); }
    uint32_t GetElementCount(int32_t index) const { return (descriptions[index] >> kCountShift) & kCountMask; }
    uint32_t GetOffset(int32_t index) const { return descriptions[index] & kOffsetMask; }
    const uint8_t* GetValue(int32_t index) const { return data.data() + GetOffset(index); }
    const ShaderTextureValue* FindTexture(int32_t name) const;
    // False when the sheet holds no such buffer.
    bool FindBuffer(int32_t name, int32_t& outBuffer) const;

    // The flattened form the threaded device carries: the kind starts as
    // three 64-bit words (the property count in the upper half of the
    // third), the names, the descriptions, the data, then the data size and
    // a reserved zero.
    size_t GetSerializedSize() const;
    // destination holds GetSerializedSize() bytes.
    void Serialize(void* destination) const;
    // Makes the sheet a view over flattened bytes, which must outlive it:
    // nothing is copied and nothing is freed. False, and the sheet left
    // empty, when the bytes do not hold a consistent sheet of that size.
    bool InitFromFlattened(const void* bytes, size_t size);

    dynamic_array<int32_t> names;
    dynamic_array<uint32_t> descriptions;
    dynamic_array<uint8_t> data;
    // Index of each kind's first property; kindStart[5] is the end.
    int32_t kindStart[kShaderPropertyKindCount + 1] = {};

private:
    // Storage for count elements of the property, added when missing; null
    // when the data cannot grow.
    uint8_t* Reserve(int32_t kind, int32_t name, uint32_t count, uint32_t elementSize);
};

// The values every shader sees unless a sheet of its own overrides them.
ShaderValueBlock& GetGlobalShaderProperties();

struct GfxTextureBinding;

// The binding of a sheet's texture to a program's texture unit. A texture
// whose multisampling disagrees with the sampler is reported and replaced by
// the default texture (texture 0 until textures supply defaults).
void BuildTextureBinding(const ShaderTextureValue& texture, int32_t bindingIndex, int16_t samplerIndex,
                         int32_t multisampledSampler, GfxTextureBinding& out);
