#include "Runtime/GfxDevice/ParameterValueStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Rendering/FastPropertyName.h"
#include "Runtime/Rendering/ShaderValueBlock.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace
{
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& stream)
{
    return std::vector<uint8_t>(stream.begin(), stream.end());
}

int32_t Int32At(const dynamic_array<uint8_t>& stream, size_t offset)
{
    int32_t value;
    std::memcpy(&value, stream.data() + offset, 4);
    return value;
}

uint16_t Uint16At(const dynamic_array<uint8_t>& stream, size_t offset)
{
    uint16_t value;
    std::memcpy(&value, stream.data() + offset, 2);
    return value;
}

float FloatAt(const dynamic_array<uint8_t>& stream, size_t offset)
{
    float value;
    std::memcpy(&value, stream.data() + offset, 4);
    return value;
}

const std::vector<uint8_t> kEmptyStream = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};

TEST(ParameterValueStreamTest, NoParametersGiveSixteenBytesFromBothWriters)
{
    GpuProgramReflection reflection;
    reflection.MakeReady();
    ShaderValueBlock sheet(kMemTest);
    dynamic_array<uint8_t> sheetStream(kMemTest), allStream(kMemTest);
    ASSERT_TRUE(WriteSheetValues(reflection, sheet, sheetStream));
    EXPECT_EQ(Bytes(sheetStream), kEmptyStream);
    ASSERT_NE(WriteAllValues(reflection, &sheet, nullptr, allStream, 0, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(Bytes(allStream), kEmptyStream);
    EXPECT_LE(allStream.size(), size_t(reflection.valueStreamSize));
}

TEST(ParameterValueStreamTest, AnArrayShorterThanItsParameterIsCutOrFilled)
{
    GpuProgramReflection reflection;
    ASSERT_TRUE(reflection.AddVectorParam("_Weights", 0, 4, 0, 1, -1, -1, nullptr));
    ASSERT_TRUE(reflection.AddVectorParam("_Single", 0, 0, 0, 1, -1, -1, nullptr));
    reflection.MakeReady();
    ShaderValueBlock sheet(kMemTest);
    const float two[2] = {3.0f, 4.0f};
    sheet.SetArray(MakePropertyNameHandle("_Weights"), kShaderPropertyFloat, two, 2);
    sheet.SetFloat(MakePropertyNameHandle("_Single"), 9.0f);

    dynamic_array<uint8_t> sheetStream(kMemTest);
    ASSERT_TRUE(WriteSheetValues(reflection, sheet, sheetStream));
    // _Single sorts first or second: find _Weights by its count.
    size_t at = 0;
    if (Uint16At(sheetStream, 2) != 2)
        at = 8;
    EXPECT_EQ(Uint16At(sheetStream, at + 2), 2);
    EXPECT_EQ(FloatAt(sheetStream, at + 4), 3.0f);
    EXPECT_EQ(FloatAt(sheetStream, at + 8), 4.0f);
    EXPECT_EQ(sheetStream.size(), 4u + 8u + 4u + 4u + 4u + 12u);

    dynamic_array<uint8_t> allStream(kMemTest);
    ASSERT_NE(WriteAllValues(reflection, &sheet, nullptr, allStream, 0, nullptr, nullptr, nullptr), nullptr);
    at = Uint16At(allStream, 2) == 4 ? 0 : 8;
    EXPECT_EQ(Uint16At(allStream, at + 2), 4);
    EXPECT_EQ(FloatAt(allStream, at + 8), 4.0f);
    EXPECT_EQ(FloatAt(allStream, at + 12), 0.0f);
    EXPECT_EQ(FloatAt(allStream, at + 16), 0.0f);
    // arraySize 0 is one element.
    const size_t single = at == 0 ? 20 : 0;
    EXPECT_EQ(Uint16At(allStream, single + 2), 1);
    EXPECT_EQ(FloatAt(allStream, single + 4), 9.0f);
}

TEST(ParameterValueStreamTest, AMissingMatrixArrayIsTheIdentityThenZeros)
{
    GpuProgramReflection reflection;
    ASSERT_TRUE(reflection.AddMatrixParam("_Bones", 0, 3, 0, 4, 4, -1, -1, nullptr));
    reflection.MakeReady();
    dynamic_array<uint8_t> stream(kMemTest);
    DisplayListPatchTables patches(kMemTest);
    ASSERT_NE(WriteAllValues(reflection, nullptr, nullptr, stream, 1000, &patches, nullptr, nullptr), nullptr);
    EXPECT_EQ(Uint16At(stream, 2), 3);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(stream.data() + 4, identity, 64), 0);
    for (size_t i = 68; i < 4 + 3 * 64; ++i)
        ASSERT_EQ(stream[i], 0) << i;
    // A default is patched at patchBase + its position, with the one element it had.
    ASSERT_EQ(patches.tables[kPatchMatrices].size(), 1u);
    EXPECT_EQ(patches.tables[kPatchMatrices][0].offset, 1004u);
    EXPECT_EQ(patches.tables[kPatchMatrices][0].sheetPosition, -1);
    EXPECT_EQ(patches.tables[kPatchMatrices][0].knownCount, 1u);
    EXPECT_EQ(patches.tables[kPatchMatrices][0].count, 3u);
    EXPECT_EQ(patches.totals[kPatchMatrices], 3u);
}

TEST(ParameterValueStreamTest, GlobalAndBuiltinValuesArePatchedAndLocalOnesAreNot)
{
    GpuProgramReflection reflection;
    ASSERT_TRUE(reflection.AddVectorParam("_LocalColor", 0, 0, 0, 4, -1, -1, nullptr));
    ASSERT_TRUE(reflection.AddVectorParam("_GlobalTint", 16, 0, 0, 4, -1, -1, nullptr));
    reflection.MakeReady();
    ShaderValueBlock local(kMemTest);
    ShaderValueBlock global(kMemTest);
    const float color[4] = {1, 2, 3, 4};
    const float tint[4] = {5, 6, 7, 8};
    global.SetFloat(MakePropertyNameHandle("_Padding"), 1.0f);
    local.SetVector(MakePropertyNameHandle("_LocalColor"), color);
    global.SetVector(MakePropertyNameHandle("_GlobalTint"), tint);
    dynamic_array<uint8_t> stream(kMemTest);
    DisplayListPatchTables patches(kMemTest);
    ASSERT_NE(WriteAllValues(reflection, &local, &global, stream, 40, &patches, nullptr, nullptr), nullptr);
    ASSERT_EQ(patches.tables[kPatchVectors].size(), 1u);
    const DisplayListPatch& patch = patches.tables[kPatchVectors][0];
    EXPECT_EQ(patch.name, MakePropertyNameHandle("_GlobalTint"));
    // After the float property's 4 bytes in the global sheet.
    EXPECT_EQ(patch.sheetPosition, 4);
    EXPECT_EQ(FloatAt(stream, patch.offset - 40), 5.0f);
    EXPECT_EQ(patches.totals[kPatchVectors], 1u);
}

TEST(ParameterValueStreamTest, InstancingBuffersAreFilledOnlyByTheSheetWriter)
{
    GpuProgramReflection reflection;
    for (int32_t kind : {kGpuConstantBufferInstancing, kGpuConstantBufferFixedLayout})
    {
        GpuConstantBuffer* buffer = reflection.constantBuffers.emplace_back();
        ASSERT_NE(buffer, nullptr);
        buffer->kind = kind;
        buffer->size = 16;
    }
    ASSERT_TRUE(reflection.AddVectorParam("_InstanceValue", 0, 0, 0, 1, 0, -1, nullptr));
    ASSERT_TRUE(reflection.AddVectorParam("_InstanceValue", 0, 0, 0, 1, 1, -1, nullptr));
    reflection.MakeReady();
    ShaderValueBlock sheet(kMemTest);
    sheet.SetFloat(MakePropertyNameHandle("_InstanceValue"), 2.5f);
    dynamic_array<uint8_t> sheetStream(kMemTest), allStream(kMemTest);
    ASSERT_TRUE(WriteSheetValues(reflection, sheet, sheetStream));
    // Global terminator; kind 1 with its entry; kind 2 terminator only.
    EXPECT_EQ(Int32At(sheetStream, 0), int32_t(0x0000FFFF));
    EXPECT_EQ(Uint16At(sheetStream, 6), 1);
    EXPECT_EQ(FloatAt(sheetStream, 8), 2.5f);
    EXPECT_EQ(Int32At(sheetStream, 12), int32_t(0x0000FFFF));
    EXPECT_EQ(Int32At(sheetStream, 16), int32_t(0x0000FFFF));
    ASSERT_NE(WriteAllValues(reflection, &sheet, nullptr, allStream, 0, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(allStream.size(), 3u * 4u + 12u);
}

TEST(ParameterValueStreamTest, TexturesFollowTheirDimensionAndMissingOnesAreDefaults)
{
    GpuProgramReflection reflection;
    reflection.AddTextureParam("_AnyTex", 3, 1, false, 1, nullptr);
    reflection.AddTextureParam("_FlatTex", 5, 2, false, 2, nullptr);
    reflection.MakeReady();
    ShaderValueBlock sheet(kMemTest);
    sheet.SetTextureWithDimension(MakePropertyNameHandle("_AnyTex"), 40, 4, 0);
    sheet.SetTextureWithDimension(MakePropertyNameHandle("_FlatTex"), 41, 4, 0);
    dynamic_array<uint8_t> stream(kMemTest);
    ASSERT_TRUE(WriteSheetValues(reflection, sheet, stream));
    ASSERT_EQ(Int32At(stream, 4), 1);
    EXPECT_EQ(Int32At(stream, 8), 3);
    EXPECT_EQ(Int32At(stream, 12), 1);
    EXPECT_EQ(Int32At(stream, 20), 40);

    ShaderValueBlock empty(kMemTest);
    dynamic_array<uint8_t> sheetStream(kMemTest), allStream(kMemTest);
    ASSERT_TRUE(WriteSheetValues(reflection, empty, sheetStream));
    EXPECT_EQ(Int32At(sheetStream, 4), 0);
    bool usesDefault = false;
    DisplayListPatchTables patches(kMemTest);
    ASSERT_NE(WriteAllValues(reflection, &empty, nullptr, allStream, 0, &patches, &usesDefault, nullptr), nullptr);
    EXPECT_EQ(Int32At(allStream, 4), 2);
    EXPECT_TRUE(usesDefault);
    EXPECT_TRUE(patches.tables[kPatchTextures].empty());
    bool withoutTables = false;
    allStream.clear();
    WriteAllValues(reflection, &empty, nullptr, allStream, 0, nullptr, &withoutTables, nullptr);
    EXPECT_FALSE(withoutTables);
}

TEST(ParameterValueStreamTest, BuffersAndSamplers)
{
    GpuProgramReflection reflection;
    reflection.AddBufferParam("_Data", 0, nullptr, -1, -1);
    reflection.AddBufferParam("_Other", 1, nullptr, -1, -1);
    GpuSamplerParam sampler = {2, 0x55};
    reflection.samplers.push_back(sampler);
    reflection.MakeReady();
    ShaderValueBlock sheet(kMemTest);
    sheet.SetBuffer(MakePropertyNameHandle("_Other"), 77);
    dynamic_array<uint8_t> sheetStream(kMemTest), allStream(kMemTest);
    ASSERT_TRUE(WriteSheetValues(reflection, sheet, sheetStream));
    // terminator, 0 textures, {1, 77}, -1, 0 samplers.
    EXPECT_EQ(sheetStream.size(), 24u);
    EXPECT_EQ(Int32At(sheetStream, 8), 1);
    EXPECT_EQ(Int32At(sheetStream, 12), 77);
    EXPECT_EQ(Int32At(sheetStream, 16), -1);
    DisplayListPatchTables patches(kMemTest);
    ASSERT_NE(WriteAllValues(reflection, &sheet, nullptr, allStream, 100, &patches, nullptr, nullptr), nullptr);
    EXPECT_EQ(Int32At(allStream, 8), 0);
    EXPECT_EQ(Int32At(allStream, 12), 0);
    EXPECT_EQ(Int32At(allStream, 20), 77);
    EXPECT_EQ(Int32At(allStream, 24), -1);
    EXPECT_EQ(Int32At(allStream, 28), 1);
    EXPECT_EQ(Int32At(allStream, 32), 2);
    ASSERT_EQ(patches.tables[kPatchBuffers].size(), 1u);
    EXPECT_EQ(patches.tables[kPatchBuffers][0].offset, 112u);
    EXPECT_LE(allStream.size(), size_t(reflection.valueStreamSize));
}

class TextureStageDevice : public StubGfxDevice
{
public:
    void SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* bindings) override
    {
        lastStage = stage;
        textures.assign(bindings, bindings + count);
    }
    void SetSamplers(ShaderType, int32_t count, const GfxSamplerBinding*) override { samplers = count; }
    ShaderType lastStage = kShaderNone;
    std::vector<GfxTextureBinding> textures;
    int32_t samplers = -1;
};

TEST(ParameterValueStreamTest, TheReadersHandTheirRecordsToTheDeviceAndStepOverThem)
{
    GpuProgramReflection reflection;
    reflection.AddTextureParam("_MainTex", 0, 0, false, 2, nullptr);
    reflection.samplers.push_back(GpuSamplerParam{0, 1});
    reflection.MakeReady();
    ShaderValueBlock sheet(kMemTest);
    sheet.SetTextureWithDimension(MakePropertyNameHandle("_MainTex"), 12, 2, 0);
    dynamic_array<uint8_t> stream(kMemTest);
    ASSERT_NE(WriteAllValues(reflection, &sheet, nullptr, stream, 0, nullptr, nullptr, nullptr), nullptr);
    TextureStageDevice device;
    const uint8_t* textures = stream.data() + 4;
    const uint8_t* buffers = ApplyTexturesFromStream(textures, device, kShaderFragment);
    EXPECT_EQ(buffers - textures, 20);
    ASSERT_EQ(device.textures.size(), 1u);
    EXPECT_EQ(device.textures[0].texture, 12);
    EXPECT_EQ(device.lastStage, kShaderFragment);
    const uint8_t* end = ApplySamplersFromStream(buffers + 4, device, kShaderFragment);
    EXPECT_EQ(device.samplers, 1);
    EXPECT_EQ(end, stream.data() + stream.size());
}

TEST(ParameterValueStreamTest, CountsTheStreamCannotHoldAreRefusedBeforeWriting)
{
    struct Case
    {
        int32_t arraySize;
        int32_t extraParams;
    };
    const Case cases[] = {{-1, 0}, {65536, 0}, {1, 32768}};
    for (const Case& test : cases)
    {
        GpuProgramReflection reflection;
        ASSERT_TRUE(reflection.AddVectorParam("_Big", 0, 1, 0, 4, -1, -1, nullptr));
        reflection.valueParams[0].arraySize = test.arraySize;
        for (int32_t i = 0; i < test.extraParams; ++i)
            reflection.valueParams.push_back(reflection.valueParams[0]);
        reflection.MakeReady();
        orvix::test::EngineMessageCapture capture;
        ShaderValueBlock sheet(kMemTest);
        dynamic_array<uint8_t> stream(kMemTest);
        EXPECT_FALSE(WriteSheetValues(reflection, sheet, stream));
        EXPECT_EQ(WriteAllValues(reflection, &sheet, nullptr, stream, 0, nullptr, nullptr, nullptr), nullptr);
        EXPECT_TRUE(stream.empty());
        EXPECT_EQ(capture.CountStartingWith("Parameter value stream: the program's parameter counts cannot be encoded"),
                  2);
    }
}
} // namespace
