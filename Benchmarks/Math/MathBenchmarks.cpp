// Matrix, quaternion and rotation-extraction speed against GLM and Eigen, on
// the same inputs in the same binary. Goals: at least 1.0x GLM; GetRotation at
// least 2x Eigen's JacobiSVD polar rotation.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>

#include <Eigen/Dense>

#include <random>
#include <vector>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rotations.h"

namespace
{
constexpr std::size_t kCount = 1024;

struct Inputs
{
    std::vector<Matrix4x4f> matrices;
    std::vector<Matrix4x4f> transforms;
    std::vector<Matrix4x4f> skewed;
    std::vector<Quaternionf> rotations;
    std::vector<Vector3f> eulers;
    std::vector<glm::mat4> glmMatrices;
    std::vector<glm::mat4> glmTransforms;
    std::vector<glm::quat> glmRotations;
    std::vector<glm::vec3> glmEulers;

    Inputs()
    {
        std::mt19937 engine(7);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        std::uniform_real_distribution<float> scale(0.5f, 3.0f);
        for (std::size_t i = 0; i < kCount; ++i)
        {
            Matrix4x4f m;
            for (float& v : m.m_Data)
                v = value(engine);
            matrices.push_back(m);
            Quaternionf q = Normalize(Quaternionf(value(engine), value(engine), value(engine), value(engine)));
            rotations.push_back(q);
            Matrix4x4f t;
            t.SetTRS(Vector3f(value(engine), value(engine), value(engine)), q,
                     Vector3f(scale(engine), scale(engine), scale(engine)));
            transforms.push_back(t);
            Matrix4x4f s;
            s.SetScale(Vector3f(scale(engine), scale(engine), scale(engine)));
            s *= t;
            skewed.push_back(s);
            eulers.push_back(Vector3f(value(engine), value(engine), value(engine)));
            glmMatrices.push_back(glm::mat4(1.0f));
            std::copy(m.m_Data, m.m_Data + 16, &glmMatrices.back()[0][0]);
            glmTransforms.push_back(glm::mat4(1.0f));
            std::copy(t.m_Data, t.m_Data + 16, &glmTransforms.back()[0][0]);
            glmRotations.push_back(glm::quat(q.w, q.x, q.y, q.z));
            glmEulers.push_back(glm::vec3(eulers.back().x, eulers.back().y, eulers.back().z));
        }
    }
};

const Inputs& GetInputs()
{
    static const Inputs inputs;
    return inputs;
}

void BM_Multiply_Orvix(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::size_t i = 0;
    for (auto _ : state)
    {
        Matrix4x4f m = in.matrices[i & (kCount - 1)];
        m *= in.matrices[(i + 1) & (kCount - 1)];
        benchmark::DoNotOptimize(m);
        ++i;
    }
}
BENCHMARK(BM_Multiply_Orvix);

void BM_Multiply_Glm(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::size_t i = 0;
    for (auto _ : state)
    {
        glm::mat4 m = in.glmMatrices[i & (kCount - 1)];
        m *= in.glmMatrices[(i + 1) & (kCount - 1)];
        benchmark::DoNotOptimize(m);
        ++i;
    }
}
BENCHMARK(BM_Multiply_Glm);

void BM_MultiplyArray1024_Orvix(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::vector<Matrix4x4f> out(kCount);
    for (auto _ : state)
    {
        MultiplyMatrixArray4x4(in.matrices.data(), in.transforms.data(), out.data(), kCount);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MultiplyArray1024_Orvix);

void BM_MultiplyArray1024_Glm(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < kCount; ++i)
            out[i] = in.glmMatrices[i] * in.glmTransforms[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MultiplyArray1024_Glm);

void BM_InvertFull_Orvix(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::size_t i = 0;
    for (auto _ : state)
    {
        Matrix4x4f out;
        benchmark::DoNotOptimize(InvertMatrix4x4Full(in.matrices[i & (kCount - 1)], out));
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(BM_InvertFull_Orvix);

void BM_InvertFull_Glm(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::size_t i = 0;
    for (auto _ : state)
    {
        glm::mat4 out = glm::inverse(in.glmMatrices[i & (kCount - 1)]);
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(BM_InvertFull_Glm);

void BM_InvertAffine_Orvix(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::size_t i = 0;
    for (auto _ : state)
    {
        Matrix4x4f out;
        benchmark::DoNotOptimize(in.transforms[i & (kCount - 1)].InvertAffine(out));
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(BM_InvertAffine_Orvix);

void BM_InvertAffine_Glm(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::size_t i = 0;
    for (auto _ : state)
    {
        glm::mat4 out = glm::affineInverse(in.glmTransforms[i & (kCount - 1)]);
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(BM_InvertAffine_Glm);

void BM_Slerp_Orvix(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::size_t i = 0;
    for (auto _ : state)
    {
        const Quaternionf q =
            QuaternionSlerp(in.rotations[i & (kCount - 1)], in.rotations[(i + 1) & (kCount - 1)], 0.3f);
        benchmark::DoNotOptimize(q);
        ++i;
    }
}
BENCHMARK(BM_Slerp_Orvix);

void BM_Slerp_Glm(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::size_t i = 0;
    for (auto _ : state)
    {
        const glm::quat q =
            glm::slerp(in.glmRotations[i & (kCount - 1)], in.glmRotations[(i + 1) & (kCount - 1)], 0.3f);
        benchmark::DoNotOptimize(q);
        ++i;
    }
}
BENCHMARK(BM_Slerp_Glm);

void BM_EulerToQuaternion_Orvix(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::size_t i = 0;
    for (auto _ : state)
    {
        const Quaternionf q = EulerToQuaternion(in.eulers[i & (kCount - 1)], kOrderXYZ);
        benchmark::DoNotOptimize(q);
        ++i;
    }
}
BENCHMARK(BM_EulerToQuaternion_Orvix);

void BM_EulerToQuaternion_Glm(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::size_t i = 0;
    for (auto _ : state)
    {
        // GLM's Euler constructor is the same X, then Y, then Z order.
        const glm::quat q(in.glmEulers[i & (kCount - 1)]);
        benchmark::DoNotOptimize(q);
        ++i;
    }
}
BENCHMARK(BM_EulerToQuaternion_Glm);

void BM_QuaternionToEuler_Orvix(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::size_t i = 0;
    for (auto _ : state)
    {
        const Vector3f e = QuaternionToEuler(in.rotations[i & (kCount - 1)], kOrderXYZ);
        benchmark::DoNotOptimize(e);
        ++i;
    }
}
BENCHMARK(BM_QuaternionToEuler_Orvix);

void BM_QuaternionToEuler_Glm(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::size_t i = 0;
    for (auto _ : state)
    {
        const glm::vec3 e = glm::eulerAngles(in.glmRotations[i & (kCount - 1)]);
        benchmark::DoNotOptimize(e);
        ++i;
    }
}
BENCHMARK(BM_QuaternionToEuler_Glm);

void BM_GetRotation_Orvix(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::size_t i = 0;
    for (auto _ : state)
    {
        // Scale after rotation: the decomposition path.
        const Quaternionf q = in.skewed[i & (kCount - 1)].GetRotation();
        benchmark::DoNotOptimize(q);
        ++i;
    }
}
BENCHMARK(BM_GetRotation_Orvix);

void BM_GetRotation_EigenJacobiSVD(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::size_t i = 0;
    for (auto _ : state)
    {
        const Matrix4x4f& m = in.skewed[i & (kCount - 1)];
        Eigen::Matrix3f a;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                a(r, c) = m.Get(r, c);
        Eigen::JacobiSVD<Eigen::Matrix3f> svd(a, Eigen::ComputeFullU | Eigen::ComputeFullV);
        Eigen::Matrix3f u = svd.matrixU();
        if ((u * svd.matrixV().transpose()).determinant() < 0.0f)
            u.col(2) *= -1.0f;
        const Eigen::Quaternionf q(Eigen::Matrix3f(u * svd.matrixV().transpose()));
        benchmark::DoNotOptimize(q);
        ++i;
    }
}
BENCHMARK(BM_GetRotation_EigenJacobiSVD);
} // namespace

BENCHMARK_MAIN();
