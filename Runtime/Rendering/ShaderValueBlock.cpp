#include "Runtime/Rendering/ShaderValueBlock.h"

#include <cstring>
#include <new>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr uint32_t kElementSizes[kShaderPropertyKindCount] = {4, 16, 64, sizeof(ShaderTextureValue), 4};

ShaderValueBlock* gGlobalProperties = nullptr;

void DestroyGlobalProperties(void*)
{
    DeleteLabelled(gGlobalProperties, kMemShader);
    gGlobalProperties = nullptr;
}
RegisterRuntimeInitializeAndCleanup gGlobalPropertiesCleanup(nullptr, &DestroyGlobalProperties, 0);
} // namespace

ShaderValueBlock::ShaderValueBlock(MemoryLabel label) : names(label), descriptions(label), data(label) {}

uint32_t ShaderValueBlock::ElementSize(int32_t kind)
{
    return kind >= 0 && kind < kShaderPropertyKindCount ? kElementSizes[kind] : 0;
}

int32_t ShaderValueBlock::Find(int32_t kind, int32_t name) const
{
    if (kind < 0 || kind >= kShaderPropertyKindCount)
        return -1;
    for (int32_t i = kindStart[kind]; i < kindStart[kind + 1]; ++i)
    {
        if (names[i] == name)
            return i;
    }
    return -1;
}

uint8_t* ShaderValueBlock::Reserve(int32_t kind, int32_t name, uint32_t count, uint32_t elementSize)
{
    const int32_t found = Find(kind, name);
    if (found >= 0 && GetElementCount(found) == count)
        return data.data() + GetOffset(found);
    // A new property, or one whose size changed: its value goes to the end
    // of the data (the old bytes stay unused until the sheet is cleared).
    const size_t offset = data.size();
    const size_t bytes = size_t(count) * elementSize;
    if (offset + bytes > kOffsetMask || !data.resize_uninitialized(offset + bytes))
        return nullptr;
    const uint32_t description = static_cast<uint32_t>(offset) | ((count & kCountMask) << kCountShift);
    if (found >= 0)
    {
        descriptions[found] = description;
        return data.data() + offset;
    }
    const size_t at = static_cast<size_t>(kindStart[kind + 1]);
    if (!names.push_back(name) || !descriptions.push_back(description))
    {
        if (names.size() > descriptions.size())
            names.pop_back();
        return nullptr;
    }
    // Move the later kinds up by one to make room in this kind's group.
    for (size_t i = names.size() - 1; i > at; --i)
    {
        names[i] = names[i - 1];
        descriptions[i] = descriptions[i - 1];
    }
    names[at] = name;
    descriptions[at] = description;
    for (int k = kind + 1; k <= kShaderPropertyKindCount; ++k)
        ++kindStart[k];
    return data.data() + offset;
}

void ShaderValueBlock::SetFloat(int32_t name, float value, uint32_t)
{
    SetArray(name, kShaderPropertyFloat, &value, 1);
}

void ShaderValueBlock::SetVector(int32_t name, const float value[4], uint32_t)
{
    SetArray(name, kShaderPropertyVector, value, 1);
}

void ShaderValueBlock::SetMatrix(int32_t name, const float value[16], uint32_t)
{
    SetArray(name, kShaderPropertyMatrix, value, 1);
}

void ShaderValueBlock::SetArray(int32_t name, int32_t kind, const void* values, int32_t count)
{
    if (kind < kShaderPropertyFloat || kind > kShaderPropertyMatrix || count <= 0)
        return;
    if (count > kMaxArraySize)
        count = kMaxArraySize;
    const uint32_t size = kElementSizes[kind];
    if (uint8_t* target = Reserve(kind, name, static_cast<uint32_t>(count), size))
        std::memcpy(target, values, size_t(count) * size);
}

void ShaderValueBlock::SetTextureWithDimension(int32_t name, int32_t texture, int32_t dimension, uint32_t extra,
                                               int32_t multisampled)
{
    const ShaderTextureValue value = {texture, dimension, extra, multisampled};
    if (uint8_t* target = Reserve(kShaderPropertyTexture, name, 1, sizeof(value)))
        std::memcpy(target, &value, sizeof(value));
}

void ShaderValueBlock::SetBuffer(int32_t name, int32_t buffer, uint32_t)
{
    if (uint8_t* target = Reserve(kShaderPropertyBuffer, name, 1, sizeof(buffer)))
        std::memcpy(target, &buffer, sizeof(buffer));
}

void ShaderValueBlock::Clear()
{
    names.clear();
    descriptions.clear();
    data.clear();
    for (int32_t& start : kindStart)
        start = 0;
}

const ShaderTextureValue* ShaderValueBlock::FindTexture(int32_t name) const
{
    const int32_t index = Find(kShaderPropertyTexture, name);
    return index < 0 ? nullptr : reinterpret_cast<const ShaderTextureValue*>(GetValue(index));
}

bool ShaderValueBlock::FindBuffer(int32_t name, int32_t& outBuffer) const
{
    const int32_t index = Find(kShaderPropertyBuffer, name);
    if (index < 0)
        return false;
    std::memcpy(&outBuffer, GetValue(index), sizeof(outBuffer));
    return true;
}

namespace
{
constexpr size_t kFlattenedHeaderSize = 3 * sizeof(uint64_t);
constexpr size_t kFlattenedTrailerSize = 2 * sizeof(uint32_t);
} // namespace

size_t ShaderValueBlock::GetSerializedSize() const
{
    return kFlattenedHeaderSize + kFlattenedTrailerSize + sizeof(uint32_t) * (names.size() + descriptions.size()) +
           data.size();
}

void ShaderValueBlock::Serialize(void* destination) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int word = 0; word < 3; ++word)
    {
        const uint64_t value = uint64_t(uint32_t(kindStart[2 * word])) | (uint64_t(uint32_t(kindStart[2 * word + 1])) << 32);
        std::memcpy(out, &value, sizeof(value));
        out += sizeof(value);
    }
    const size_t nameBytes = names.size() * sizeof(int32_t);
    if (nameBytes != 0)
    {
        std::memcpy(out, names.data(), nameBytes);
        std::memcpy(out + nameBytes, descriptions.data(), nameBytes);
    }
    out += 2 * nameBytes;
    if (!data.empty())
        std::memcpy(out, data.data(), data.size());
    out += data.size();
    const uint32_t trailer[2] = {static_cast<uint32_t>(data.size()), 0};
    std::memcpy(out, trailer, sizeof(trailer));
}

bool ShaderValueBlock::InitFromFlattened(const void* bytes, size_t size)
{
    // Owned storage is freed, and an earlier view is let go, so that a later
    // Set never writes into bytes the sheet does not own.
    Clear();
    names.AssignExternal(nullptr, 0);
    descriptions.AssignExternal(nullptr, 0);
    data.AssignExternal(nullptr, 0);
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    if (in == nullptr || size < kFlattenedHeaderSize + kFlattenedTrailerSize ||
        reinterpret_cast<uintptr_t>(in) % alignof(uint32_t) != 0)
        return false;
    int32_t starts[kShaderPropertyKindCount + 1];
    for (int word = 0; word < 3; ++word)
    {
        uint64_t value;
        std::memcpy(&value, in + word * sizeof(value), sizeof(value));
        starts[2 * word] = static_cast<int32_t>(static_cast<uint32_t>(value));
        starts[2 * word + 1] = static_cast<int32_t>(static_cast<uint32_t>(value >> 32));
    }
    const size_t count = static_cast<uint32_t>(starts[kShaderPropertyKindCount]);
    const size_t fixed = kFlattenedHeaderSize + kFlattenedTrailerSize;
    if (starts[0] != 0 || count > (size - fixed) / (2 * sizeof(uint32_t)))
        return false;
    for (int kind = 0; kind < kShaderPropertyKindCount; ++kind)
    {
        if (starts[kind] < 0 || starts[kind] > starts[kind + 1])
            return false;
    }
    const size_t dataSize = size - fixed - 2 * sizeof(uint32_t) * count;
    uint32_t storedDataSize;
    std::memcpy(&storedDataSize, in + size - kFlattenedTrailerSize, sizeof(storedDataSize));
    if (storedDataSize != dataSize)
        return false;
    const uint8_t* nameBytes = in + kFlattenedHeaderSize;
    const uint8_t* descriptionBytes = nameBytes + count * sizeof(uint32_t);
    // Every value must lie inside the data, so lookups never read past it.
    for (int kind = 0; kind < kShaderPropertyKindCount; ++kind)
    {
        for (int32_t i = starts[kind]; i < starts[kind + 1]; ++i)
        {
            uint32_t description;
            std::memcpy(&description, descriptionBytes + size_t(i) * sizeof(uint32_t), sizeof(description));
            const uint64_t end = uint64_t(description & kOffsetMask) +
                                 uint64_t((description >> kCountShift) & kCountMask) * kElementSizes[kind];
            if (end > dataSize)
                return false;
        }
    }
    // The view is only read; the arrays take the bytes as their own storage without owning them.
    names.AssignExternal(reinterpret_cast<int32_t*>(const_cast<uint8_t*>(nameBytes)), count);
    descriptions.AssignExternal(reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(descriptionBytes)), count);
    data.AssignExternal(const_cast<uint8_t*>(descriptionBytes + count * sizeof(uint32_t)), dataSize);
    for (int kind = 0; kind <= kShaderPropertyKindCount; ++kind)
        kindStart[kind] = starts[kind];
    return true;
}

ShaderValueBlock& GetGlobalShaderProperties()
{
    // Made on first use on the rendering thread, freed by the runtime clean-up.
    if (gGlobalProperties == nullptr)
        gGlobalProperties = new (kMemShader, 16, __FILE__, __LINE__) ShaderValueBlock(kMemShader);
    return *gGlobalProperties;
}

void BuildTextureBinding(const ShaderTextureValue& texture, int32_t bindingIndex, int16_t samplerIndex,
                         int32_t multisampledSampler, GfxTextureBinding& out)
{
    out.textureUnit = bindingIndex;
    out.samplerIndex = samplerIndex;
    out.multisampled = texture.multisampled != 0 ? 1 : 0;
    out.texture = texture.texture;
    if ((texture.multisampled != 0) == (multisampledSampler != 0))
        return;
    LogMessage(texture.multisampled != 0
                   ? "A multisampled texture being bound to a non-multisampled sampler. Disabling in order to avoid "
                     "undefined behavior. Please use Texture2DMS in the shader."
                   : "A non-multisampled texture being bound to a multisampled sampler. Disabling in order to avoid "
                     "undefined behavior. Please enable the bindMS flag on the texture.",
               0, "", 0, kLogModeError, 0, 0, 0);
    out.multisampled = multisampledSampler != 0 ? 1 : 0;
    out.texture = 0;
}
