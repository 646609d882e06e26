#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Rendering/FastPropertyName.h"
#include "Runtime/Rendering/ShaderPropertyNameSet.h"

namespace
{
class GpuProgramParametersTest : public testing::Test
{
public:
    void SetUp() override { BuiltinParamNames::Create(); }
    void TearDown() override { BuiltinParamNames::Destroy(); }

    static int32_t Handle(const char* name) { return MakePropertyNameHandle(name); }

    // A constant buffer made the way producers make them, before its values.
    GpuConstantBuffer& AddBuffer(const char* name, int32_t size, int32_t kind = kGpuConstantBufferOrdinary)
    {
        GpuConstantBuffer* buffer = reflection.constantBuffers.emplace_back();
        buffer->name = Handle(name);
        buffer->size = size;
        buffer->kind = kind;
        return *buffer;
    }

    GpuProgramReflection reflection;
    ShaderPropertyNameSet names;
};

TEST_F(GpuProgramParametersTest, DeviceOnlyMatricesFillTheirSlotAlone)
{
    ASSERT_TRUE(reflection.AddMatrixParam("orvix_ObjectToWorld", 12, 0, 0, 4, 4, -1, -1, &names));
    EXPECT_EQ(reflection.programMatrices[0].index, 12);
    EXPECT_EQ(reflection.programMatrices[0].rowCount, 4);
    EXPECT_EQ(reflection.programMatrices[0].columnCount, 4);
    EXPECT_EQ(reflection.valueParams.size(), 0u);
    EXPECT_TRUE(names.handles.empty());
    for (int kind = 1; kind < kProgramMatrixKindCount; ++kind)
        EXPECT_EQ(reflection.programMatrices[kind].index, -1) << kind;
}

TEST_F(GpuProgramParametersTest, OtherProgramMatricesAreAlsoValues)
{
    ASSERT_TRUE(reflection.AddMatrixParam("orvix_MatrixV", 20, 0, 0, 4, 4, -1, -1, &names));
    EXPECT_EQ(reflection.programMatrices[2].index, 20);
    ASSERT_EQ(reflection.valueParams.size(), 1u);
    const GpuValueParam& value = reflection.valueParams[0];
    EXPECT_EQ(value.name, Handle("orvix_MatrixV"));
    EXPECT_EQ(value.index, 20);
    EXPECT_EQ(value.matrixFlags, 1);
    ASSERT_EQ(names.handles.size(), 1u);
    EXPECT_EQ(names.handles[0], Handle("orvix_MatrixV"));
}

TEST_F(GpuProgramParametersTest, RebindingAProgramMatrixKeepsFourEarlierBindings)
{
    std::vector<int32_t> sizes;
    for (int i = 0; i < 6; ++i)
        AddBuffer(i == 0 ? "First" : "Other", 64 * (i + 1));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(reflection.AddMatrixParam("glstate_matrix_projection", i * 100, 0, 0, 4, 4, i, -1, nullptr));

    const ProgramMatrixSlot& slot = reflection.programMatrices[4];
    EXPECT_EQ(slot.index, 500);
    EXPECT_EQ(slot.cbSize, 64 * 6);
    // The four alternates hold the bindings 0 to 3 in their order; the fifth
    // binding (400) was displaced by the sixth with no room left, and dropped.
    for (int i = 0; i < kProgramMatrixAlternateCount; ++i)
    {
        EXPECT_EQ(reflection.programMatrixAlternates[4][i].index, i * 100) << i;
        EXPECT_EQ(reflection.programMatrixAlternates[4][i].cbSize, 64 * (i + 1)) << i;
    }
    EXPECT_EQ(reflection.programMatrixAlternates[4][0].cbName, Handle("First"));
}

TEST_F(GpuProgramParametersTest, MakeReadySortsFloatsVectorsThenMatricesAndCountsThem)
{
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}};
    for (const std::vector<int>& order : orders)
    {
        GpuProgramReflection ready;
        for (int which : order)
        {
            switch (which)
            {
            case 0:
                ready.AddVectorParam("_Float", 0, 0, 0, 1, -1, -1, nullptr);
                break;
            case 1:
                ready.AddVectorParam("_Float4", 16, 0, 0, 4, -1, -1, nullptr);
                break;
            case 2:
                ready.AddVectorParam("_Float2", 32, 0, 0, 2, -1, -1, nullptr);
                break;
            case 3:
                ready.AddMatrixParam("_Float4x4", 48, 0, 0, 4, 4, -1, -1, nullptr);
                break;
            }
        }
        ready.MakeReady();
        ASSERT_EQ(ready.valueParams.size(), 4u);
        EXPECT_EQ(ready.valueParams[0].name, Handle("_Float"));
        EXPECT_EQ(ready.valueParams[1].name, Handle("_Float2"));
        EXPECT_EQ(ready.valueParams[2].name, Handle("_Float4"));
        EXPECT_EQ(ready.valueParams[3].name, Handle("_Float4x4"));
        EXPECT_EQ(ready.floatCount, 1);
        EXPECT_EQ(ready.vectorCount, 2);
        EXPECT_EQ(ready.matrixCount, 1);
    }
}

TEST_F(GpuProgramParametersTest, ValueStreamSizeIsAnUpperBoundOfThePackedStream)
{
    struct Case
    {
        const char* what;
        void (*fill)(GpuProgramParametersTest& test);
        int32_t size;
    };
    const Case cases[] = {
        {"nothing", [](GpuProgramParametersTest&) {}, 4 + 12},
        {"the example: float[8], two textures, one buffer",
         [](GpuProgramParametersTest& test) {
             test.reflection.AddVectorParam("_Weights", 0, 8, 0, 1, -1, -1, nullptr);
             test.reflection.AddTextureParam("_MainTex", 0, 0, false, 2, nullptr);
             test.reflection.AddTextureParam("_BumpMap", 1, 1, false, 2, nullptr);
             test.reflection.AddBufferParam("_Data", 0, nullptr, -1, -1);
         },
         104},
        {"array size 0 counts once",
         [](GpuProgramParametersTest& test) { test.reflection.AddVectorParam("_Color", 0, 0, 0, 4, -1, -1, nullptr); },
         (16 + 4) + 4 + 12},
        {"kinds 1 and 2 give 4 bytes whatever they hold",
         [](GpuProgramParametersTest& test) {
             test.AddBuffer("OrvixInstancing_Props", 256, kGpuConstantBufferInstancing);
             test.AddBuffer("OrvixStereoGlobals", 256, kGpuConstantBufferFixedLayout);
             test.reflection.AddMatrixParam("_Big", 0, 10, 0, 4, 4, 0, -1, nullptr);
             test.reflection.AddMatrixParam("_Big", 0, 10, 0, 4, 4, 1, -1, nullptr);
         },
         4 + 4 + 4 + 12},
        {"an ordinary buffer packs its values like the global block",
         [](GpuProgramParametersTest& test) {
             test.AddBuffer("UnityPerDraw", 128);
             test.reflection.AddMatrixParam("_Big", 0, 2, 0, 4, 4, 0, -1, nullptr);
             test.reflection.AddVectorParam("_Small", 128, 0, 0, 1, 0, -1, nullptr);
         },
         4 + (64 * 2 + 4 + 4 + 4 + 4) + 12},
        {"samplers take 8 bytes each",
         [](GpuProgramParametersTest& test) {
             test.reflection.samplers.push_back(GpuSamplerParam{0, 7});
         },
         4 + 8 + 12},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        reflection.Clear();
        test.fill(*this);
        reflection.MakeReady();
        EXPECT_EQ(reflection.valueStreamSize, test.size);
    }
}

TEST_F(GpuProgramParametersTest, ConstantBufferCountsAreTheirOwn)
{
    AddBuffer("Globals", 64);
    reflection.AddVectorParam("_Tint", 0, 0, 0, 4, 0, -1, nullptr);
    reflection.AddVectorParam("_Scale", 16, 0, 0, 1, 0, -1, nullptr);
    reflection.AddVectorParam("_Loose", 0, 0, 0, 1, -1, -1, nullptr);
    reflection.MakeReady();
    EXPECT_EQ(reflection.floatCount, 1);
    EXPECT_EQ(reflection.vectorCount, 0);
    const GpuConstantBuffer& buffer = reflection.constantBuffers[0];
    EXPECT_EQ(buffer.floatCount, 1);
    EXPECT_EQ(buffer.vectorCount, 1);
    EXPECT_EQ(buffer.matrixCount, 0);
    EXPECT_EQ(buffer.valueParams[0].name, Handle("_Scale"));
}

TEST_F(GpuProgramParametersTest, StructMembersGoToTheirStruct)
{
    GpuConstantBuffer& buffer = AddBuffer("Lights", 256);
    GpuStructParam* lights = buffer.structParams.emplace_back();
    lights->name = Handle("lights");
    ASSERT_TRUE(reflection.AddVectorParam("color", 16, 0, 3, 4, 0, 0, &names));
    ASSERT_TRUE(reflection.AddMatrixParam("orvix_MatrixV", 32, 0, 0, 4, 4, 0, 0, &names));
    ASSERT_TRUE(reflection.AddMatrixParam("shadowMatrix", 96, 0, 0, 4, 4, 0, 0, &names));
    ASSERT_EQ(lights->members.size(), 3u);
    EXPECT_EQ(lights->members[0].name, Handle("color"));
    EXPECT_EQ(lights->members[0].rowCount, 1);
    EXPECT_EQ(lights->members[1].rowCount, 4);
    // A struct member is never a program matrix binding nor a value.
    EXPECT_EQ(reflection.programMatrices[2].index, -1);
    EXPECT_EQ(buffer.valueParams.size(), 0u);
    // The built-in view matrix is a member here and not listed.
    EXPECT_EQ(names.handles.size(), 2u);
    EXPECT_FALSE(names.Contains(Handle("orvix_MatrixV")));
}

TEST_F(GpuProgramParametersTest, AddsNamingMissingBuffersOrStructsWriteNothing)
{
    AddBuffer("Only", 64);
    struct Case
    {
        int32_t cbIndex;
        int32_t structIndex;
    };
    const Case cases[] = {{1, -1}, {7, -1}, {-2, -1}, {0, 0}, {0, 3}, {-1, 0}, {0, -5}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.cbIndex << ", " << test.structIndex);
        EXPECT_FALSE(reflection.AddVectorParam("_Value", 0, 0, 0, 4, test.cbIndex, test.structIndex, &names));
        EXPECT_FALSE(reflection.AddMatrixParam("glstate_matrix_projection", 0, 0, 0, 4, 4, test.cbIndex,
                                               test.structIndex, &names));
        EXPECT_FALSE(
            reflection.AddMatrixParamWithFlags("_M", 0, 0, 0, 4, 4, test.cbIndex, test.structIndex, 3, &names));
    }
    EXPECT_EQ(reflection.valueParams.size(), 0u);
    EXPECT_EQ(reflection.constantBuffers[0].valueParams.size(), 0u);
    EXPECT_EQ(reflection.programMatrices[4].index, -1);
    EXPECT_TRUE(names.handles.empty());
}

TEST_F(GpuProgramParametersTest, TheNameSetKeepsSortedOrdinaryHandlesOnce)
{
    reflection.AddTextureParam("_Zeta", 0, -1, false, 2, &names);
    reflection.AddTextureParam("_Alpha", 1, -1, false, 2, &names);
    reflection.AddBufferParam("_Zeta", 0, &names, -1, -1);
    reflection.AddUAVParam("<noninit>", 0, 0, &names);
    reflection.AddUAVParam("<noninit>", 1, 1, &names);
    // Built-ins are fed by the device: a vector one is not listed.
    reflection.AddVectorParam("_ProjectionParams", 0, 0, 0, 4, -1, -1, &names);
    reflection.AppendTextureParam(GpuTextureParam{Handle("_Appended"), 3, -1, false, 2});

    std::vector<int32_t> expected = {Handle("_Zeta"), Handle("_Alpha"), -1};
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(names.handles.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(names.handles[i], expected[i]) << i;
    EXPECT_NE(static_cast<uint32_t>(Handle("_ProjectionParams")) & kFastPropertyBuiltinMask, 0u);
}

TEST_F(GpuProgramParametersTest, TexturesAreFoundByNameAndExactDimension)
{
    reflection.AddTextureParam("_MainTex", 0, 1, false, 2, nullptr);
    reflection.AddTextureParam("_MainTex", 1, 2, true, 4, nullptr);
    const int32_t name = Handle("_MainTex");
    ASSERT_NE(reflection.FindTextureParam(name, 4), nullptr);
    EXPECT_EQ(reflection.FindTextureParam(name, 4)->index, 1);
    EXPECT_TRUE(reflection.FindTextureParam(name, 4)->multiSampled);
    EXPECT_EQ(reflection.FindTextureParam(name, 2)->samplerIndex, 1);
    EXPECT_EQ(reflection.FindTextureParam(name, 3), nullptr);
    EXPECT_EQ(reflection.FindTextureParam(Handle("_Other"), 2), nullptr);
}

TEST_F(GpuProgramParametersTest, TheOpenGLFormKeepsItsFlagsAndTransposedLayout)
{
    ASSERT_TRUE(reflection.AddMatrixParamWithFlags("orvix_MatrixVP", 5, 0, 0, 4, 4, -1, -1, 3, nullptr));
    EXPECT_TRUE(reflection.programMatrices[5].transposedLayout);
    EXPECT_EQ(reflection.valueParams[0].matrixFlags, 3);
    ASSERT_TRUE(reflection.AddMatrixParam("orvix_MatrixInvV", 9, 0, 0, 4, 4, -1, -1, nullptr));
    EXPECT_FALSE(reflection.programMatrices[3].transposedLayout);
}

TEST_F(GpuProgramParametersTest, ConcurrentProgramsShareOneNameSet)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([this, t] {
            GpuProgramReflection own;
            for (int i = 0; i < 50; ++i)
            {
                const std::string name = "_Shared" + std::to_string((i * 7 + t) % 60);
                own.AddTextureParam(name.c_str(), i, -1, false, 2, &names);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(names.handles.size(), 60u);
    EXPECT_TRUE(std::is_sorted(names.handles.begin(), names.handles.end()));
}
} // namespace
