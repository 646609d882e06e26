#include "Runtime/GfxDevice/GpuProgram.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/opengles/GpuProgramGLES.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"
#include "Tests/Support/LogCapture.h"

namespace
{
constexpr char kUnrecognised[] = "GpuProgram creation error: shader program type is unrecognised. You might have a "
                                 "precompiled shader asset from an old Orvix version.";

// A renderer's device installed as the real one and the calling thread's.
class GpuProgramTest : public testing::Test
{
protected:
    void TearDown() override
    {
        SetRealGfxDevice(nullptr);
        SetGfxDeviceForThread(nullptr);
        ResetGraphicsCaps();
    }

    void UseRenderer(RendererDevice& device, std::vector<int32_t> programTypes = {})
    {
        SetRealGfxDevice(&device);
        SetGfxDeviceForThread(&device);
        GraphicsCaps& caps = *GetGraphicsCaps();
        caps.glProgramTypeCount = static_cast<int32_t>(programTypes.size());
        for (size_t i = 0; i < programTypes.size(); ++i)
            caps.glProgramTypes[i] = programTypes[i];
    }

    GpuProgram* Create(GfxDevice& device, ShaderGpuProgramType type, size_t codeSize)
    {
        std::vector<uint8_t> code(codeSize, 0x20);
        InitGpuProgramCreateParams(params);
        GpuProgram* program = device.CreateGpuProgram(type, code.data(), code.size(), params);
        DestroyGpuProgramCreateParams(params);
        return program;
    }

    GpuProgramCreateParams params;
};

TEST_F(GpuProgramTest, EachRendererTakesOnlyItsOwnProgramTypes)
{
    struct Case
    {
        int32_t renderer;
        ShaderGpuProgramType type;
        size_t codeSize;
        enum Result
        {
            kNull,
            kGLProgram,
            kEmpty
        } result;
    };
    const Case cases[] = {
        {kGfxRendererOpenGLCore, 5, 16, Case::kNull}, // not in the list {6, 7, 8}
        {kGfxRendererOpenGLCore, 6, 16, Case::kGLProgram},
        {kGfxRendererOpenGLCore, 8, 16, Case::kGLProgram},
        {kGfxRendererOpenGLCore, 25, 100, Case::kNull},
        {kGfxRendererOpenGLES3x, 25, 100, Case::kNull},
        {kGfxRendererOpenGLCore, 1, 16, Case::kNull},
        {kGfxRendererOpenGLCore, 12, 16, Case::kNull},
        {kGfxRendererOpenGLCore, 24, 16, Case::kNull},
        {kGfxRendererVulkan, 6, 16, Case::kNull},
        {kGfxRendererVulkan, 25, 43, Case::kEmpty},
        {kGfxRendererVulkan, 25, 0, Case::kEmpty},
        // Past 43 bytes the Vulkan device's creation decides; it makes nothing yet.
        {kGfxRendererVulkan, 25, 44, Case::kNull},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "renderer " << test.renderer << " type " << test.type << " bytes "
                                        << test.codeSize);
        RendererDevice device(test.renderer);
        UseRenderer(device, {6, 7, 8});
        orvix::test::LogCapture log;
        GpuProgram* program = Create(device, test.type, test.codeSize);
        EXPECT_TRUE(log.Writes().empty()) << log.Text();
        switch (test.result)
        {
        case Case::kNull:
            EXPECT_EQ(program, nullptr);
            break;
        case Case::kGLProgram:
            ASSERT_NE(dynamic_cast<GpuProgramGLES*>(program), nullptr);
            EXPECT_EQ(program->GetKind(), 6);
            break;
        case Case::kEmpty:
            ASSERT_NE(dynamic_cast<EmptyGpuProgram*>(program), nullptr);
            EXPECT_TRUE(program->IsSupported());
            break;
        }
        device.DestroyGpuProgram(program);
    }
}

TEST_F(GpuProgramTest, UnrecognisedTypesWarnOnceWhateverTheRenderer)
{
    for (int32_t renderer : {kGfxRendererOpenGLCore, kGfxRendererVulkan, kGfxRendererOpenGLES20})
    {
        for (ShaderGpuProgramType type : {0, 26, 99, -3})
        {
            SCOPED_TRACE(testing::Message() << "renderer " << renderer << " type " << type);
            RendererDevice device(renderer);
            UseRenderer(device, {6, 7, 8});
            orvix::test::LogCapture log;
            EXPECT_EQ(Create(device, type, 64), nullptr);
            ASSERT_EQ(log.Writes().size(), 1u) << log.Text();
            EXPECT_TRUE(log.Contains(kUnrecognised));
        }
    }
}

TEST_F(GpuProgramTest, TheTypeCheckFollowsTheCallingThreadsRenderer)
{
    struct Case
    {
        int32_t renderer;
        ShaderGpuProgramType type;
        int32_t verdict;
    };
    const Case cases[] = {
        {kGfxRendererNull, 0, 0},        {kGfxRendererNull, 1, 0},        {kGfxRendererNull, 25, 0},
        {kGfxRendererNull, 99, 0},       {kGfxRendererOpenGLCore, 6, 0},  {kGfxRendererOpenGLCore, 5, 1},
        {kGfxRendererOpenGLCore, 25, 1}, {kGfxRendererOpenGLCore, 14, 1}, {kGfxRendererOpenGLCore, 10, 1},
        {kGfxRendererOpenGLCore, 1, 1},  {kGfxRendererOpenGLCore, 26, 0}, {kGfxRendererOpenGLCore, 0, 0},
        {kGfxRendererVulkan, 25, 0},     {kGfxRendererVulkan, 6, 1},      {kGfxRendererVulkan, 26, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "renderer " << test.renderer << " type " << test.type);
        RendererDevice device(test.renderer);
        UseRenderer(device, {6, 7, 8});
        EXPECT_EQ(IsGpuProgramTypeUsable(test.type), test.verdict);
    }
}

TEST_F(GpuProgramTest, ANewProgramHasNoKindAndUnboundInputs)
{
    RendererDevice device(kGfxRendererVulkan);
    UseRenderer(device);
    GpuProgram* program = Create(device, kShaderGpuProgramSPIRV, 8);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->GetKind(), -1);
    for (int i = 0; i < kGpuProgramInputBindingCount; ++i)
        EXPECT_EQ(program->GetInputBindings()[i], -1);
    device.DestroyGpuProgram(program);
}

TEST_F(GpuProgramTest, TheOpenGLProgramCutsItsStagesAndWaitsForABuild)
{
    const char source[] = "shared;\n#ifdef VERTEX\nvertex;\n#endif\n#ifdef FRAGMENT\nfragment;\n#endif\ntail;\n";
    GpuProgramCreateParams request;
    InitGpuProgramCreateParams(request);
    GpuProgramGLES program(reinterpret_cast<const uint8_t*>(source), sizeof(source) - 1, request);
    EXPECT_FALSE(program.IsSupported());
    EXPECT_STREQ(program.GetStageSource(0).c_str(), "\nvertex;\n");
    EXPECT_STREQ(program.GetStageSource(1).c_str(), "\nfragment;\n");
    EXPECT_TRUE(program.GetStageSource(2).empty());
    EXPECT_STREQ(program.GetSharedSource().c_str(), "shared;\ntail;\n");
    DestroyGpuProgramCreateParams(request);
}

TEST_F(GpuProgramTest, CreateParamsStartEmptyAndFreeTheirReflection)
{
    GpuProgramCreateParams request;
    InitGpuProgramCreateParams(request);
    EXPECT_EQ(request.reflection, nullptr);
    EXPECT_EQ(request.deviceResult, -1);
    EXPECT_EQ(request.nameSet, nullptr);
    EXPECT_EQ(request.shaderName, nullptr);
    EXPECT_EQ(request.presetReflection.valueParams.size(), 0u);
    GpuProgramReflection* reflection = CreateGpuProgramReflection(request);
    EXPECT_EQ(request.reflection, reflection);
    reflection->AddBufferParam("_Buffer", 1, nullptr, -1, -1);
    // Frees the owned reflection; a leak would show in the sanitizer build.
    DestroyGpuProgramCreateParams(request);
    EXPECT_EQ(request.reflection, nullptr);
}
} // namespace
