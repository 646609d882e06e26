// Transform::GetPosition and Transform::GetLocalToWorldMatrix walk the parent
// indices of the hierarchy's arrays; the peer makes GLM local matrices from the
// same position, rotation and scale and multiplies them along the chain. Each pair reports its speed ratio
// (peer time / engine time); the goal is a ratio of at least 1.0.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TransformChangeDispatch.h"
#include "Runtime/Objects/TransformHierarchyChangeDispatch.h"

namespace
{
struct Chain
{
    struct Local
    {
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    explicit Chain(int depth)
    {
        CreateTransformChangeDispatch();
        CreateTransformHierarchyChangeDispatch();
        std::mt19937 random(static_cast<unsigned>(depth));
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (int i = 0; i < depth; ++i)
        {
            transforms.emplace_back(std::make_unique<Transform>(kMemDefault, kObjectCreateNormal));
            Transform& t = *transforms.back();
            const glm::quat q = glm::normalize(glm::quat(unit(random), unit(random), unit(random), unit(random)));
            const Vector3f p(unit(random), unit(random), unit(random));
            const float s = 0.9f + 0.1f * unit(random);
            t.SetSerializedLocalValues(p, Quaternionf(q.x, q.y, q.z, q.w), Vector3f(s, s, s));
            if (i > 0)
            {
                Transform& parent = *transforms[static_cast<size_t>(i) - 1];
                t.SetParentInternal(&parent);
                parent.GetChildrenInternal().push_back(&t);
            }
            locals.push_back(Local{glm::vec3(p.x, p.y, p.z), q, glm::vec3(s, s, s)});
        }
        BuildTransformHierarchy(*transforms.back());
    }
    ~Chain()
    {
        DestroyTransformHierarchy(transforms.front()->GetHierarchy());
        for (auto& t : transforms)
            t->SetHierarchyRefInternal(nullptr, static_cast<uint32_t>(-1));
    }
    Transform& Leaf() { return *transforms.back(); }
    // The peer keeps the same local values and multiplies the local matrices
    // they make, root first.
    static glm::mat4 LocalMatrix(const Local& l)
    {
        return glm::scale(glm::translate(glm::mat4(1.0f), l.position) * glm::mat4_cast(l.rotation), l.scale);
    }
    glm::mat4 Product() const
    {
        glm::mat4 m = LocalMatrix(locals.front());
        for (size_t i = 1; i < locals.size(); ++i)
            m = m * LocalMatrix(locals[i]);
        return m;
    }

    std::vector<std::unique_ptr<Transform>> transforms;
    std::vector<Local> locals;
};

double SecondsPerCall(const std::function<void()>& call)
{
    constexpr int kCalls = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i)
        call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kCalls;
}

void BM_GetPosition(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.Leaf().GetPosition());
    const double engine = SecondsPerCall([&] { benchmark::DoNotOptimize(chain.Leaf().GetPosition()); });
    const double peer = SecondsPerCall([&] { benchmark::DoNotOptimize(chain.Product()[3]); });
    state.counters["speed_ratio"] = peer / engine;
}

void BM_GlmChainPosition(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.Product()[3]);
}

void BM_GetLocalToWorldMatrix(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)));
    // Both sides must compute the same matrix for the ratio to mean anything.
    const Matrix4x4f engineMatrix = chain.Leaf().GetLocalToWorldMatrix();
    const glm::mat4 peerMatrix = chain.Product();
    for (int i = 0; i < 16; ++i)
    {
        if (std::fabs(engineMatrix.m_Data[i] - (&peerMatrix[0][0])[i]) > 1e-3f)
        {
            state.SkipWithError("the engine and the peer disagree");
            return;
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.Leaf().GetLocalToWorldMatrix());
    const double engine = SecondsPerCall([&] { benchmark::DoNotOptimize(chain.Leaf().GetLocalToWorldMatrix()); });
    const double peer = SecondsPerCall([&] { benchmark::DoNotOptimize(chain.Product()); });
    state.counters["speed_ratio"] = peer / engine;
}

void BM_GlmChainMatrix(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.Product());
}
} // namespace

BENCHMARK(BM_GetPosition)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_GlmChainPosition)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_GetLocalToWorldMatrix)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_GlmChainMatrix)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK_MAIN();
