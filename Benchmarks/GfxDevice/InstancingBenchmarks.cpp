// Packing 1,023 instances of a scripted instanced draw (the largest array a
// property sheet holds): per instance the object-to-world matrix, its affine
// inverse and a half colour, as the property-sheet packer writes them, against
// the same layout written with Eigen's Affine3f inverse and Imath's half.

#include "Runtime/GfxDevice/InstancingPacking.h"
#include "Runtime/GfxDevice/InstancingProperties.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Rendering/ShaderValueBlock.h"

#include <benchmark/benchmark.h>

#include <Eigen/Geometry>
#include <Imath/half.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kInstances = 1023;
// Per instance: both matrices (128 bytes), then four halves.
constexpr uint16_t kStride = 136;
constexpr uint16_t kColorOffset = 128;

struct PackingInput
{
    PackingInput() : sheet(kMemShader), defaultSheet(kMemShader), output(size_t(kInstances) * kStride)
    {
        kInstancingObjectToWorldArrayName.Init("orvix_ObjectToWorldArray");
        colorName = MakePropertyNameHandle("_Color");
        matrices.resize(kInstances);
        std::vector<float> colors(size_t(kInstances) * 4);
        for (uint32_t i = 0; i < kInstances; ++i)
        {
            // A rotation about z with scale and translation: an affine matrix of full rank.
            const float angle = 0.01f * float(i);
            const float scale = 1.0f + 0.001f * float(i);
            Matrix4x4f& m = matrices[i];
            m.SetIdentity();
            m.m_Data[0] = scale * std::cos(angle);
            m.m_Data[1] = scale * std::sin(angle);
            m.m_Data[4] = -scale * std::sin(angle);
            m.m_Data[5] = scale * std::cos(angle);
            m.m_Data[10] = scale;
            m.m_Data[12] = float(i);
            m.m_Data[13] = 2.0f;
            m.m_Data[14] = -float(i) * 0.5f;
            for (int c = 0; c < 4; ++c)
                colors[size_t(i) * 4 + c] = 0.25f * float(c) + 0.0001f * float(i);
        }
        sheet.SetArray(kInstancingObjectToWorldArrayName.index, kShaderPropertyMatrix, matrices.data(),
                       int32_t(kInstances));
        sheet.SetArray(colorName, kShaderPropertyVector, colors.data(), int32_t(kInstances));
        members[0] = InstancingMember{-1, 0, kInstancingObjectAndWorldMatrices, kInstancingDataFloat, 32, 0, kStride};
        members[1] = InstancingMember{colorName, 0, kInstancingUserProperty,
                                      uint8_t(kInstancingDataHalf | (kInstancingVector << 4)), 4, kColorOffset,
                                      kStride};
    }

    std::vector<Matrix4x4f> matrices;
    ShaderValueBlock sheet;
    ShaderValueBlock defaultSheet;
    std::vector<uint8_t> output;
    InstancingMember members[2];
    int32_t colorName = -1;
};

PackingInput& Input()
{
    static PackingInput input;
    return input;
}

void BM_PackFromPropertySheets(benchmark::State& state)
{
    PackingInput& input = Input();
    void* destinations[1] = {input.output.data()};
    const PropertySheetInstances source{input.matrices.data(), &input.sheet};
    for (auto _ : state)
    {
        InstancingMemberList::PackFromPropertySheets(input.members, 2, destinations, 0, kInstances,
                                                     input.defaultSheet, source);
        benchmark::DoNotOptimize(input.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kInstances);
}
BENCHMARK(BM_PackFromPropertySheets)->Unit(benchmark::kMicrosecond);

// The peer writes the same bytes from the same sheet with no member list to walk.
void BM_EigenImathPacking(benchmark::State& state)
{
    PackingInput& input = Input();
    const int32_t colorIndex = input.sheet.Find(kShaderPropertyVector, input.colorName);
    const float* colors = reinterpret_cast<const float*>(input.sheet.GetValue(colorIndex));
    const Matrix4x4f* matrices = input.matrices.data();
    for (auto _ : state)
    {
        uint8_t* out = input.output.data();
        for (uint32_t i = 0; i < kInstances; ++i, out += kStride)
        {
            Eigen::Affine3f transform;
            transform.matrix() = Eigen::Map<const Eigen::Matrix4f>(matrices[i].m_Data);
            const Eigen::Affine3f inverse = transform.inverse(Eigen::Affine);
            std::memcpy(out, matrices[i].m_Data, 64);
            std::memcpy(out + 64, inverse.matrix().data(), 64);
            uint16_t halves[4];
            for (int c = 0; c < 4; ++c)
                halves[c] = Imath::half(colors[size_t(i) * 4 + c]).bits();
            std::memcpy(out + kColorOffset, halves, sizeof(halves));
        }
        benchmark::DoNotOptimize(input.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kInstances);
}
BENCHMARK(BM_EigenImathPacking)->Unit(benchmark::kMicrosecond);
} // namespace
