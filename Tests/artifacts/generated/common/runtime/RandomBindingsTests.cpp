#include "artifacts/generated/common/runtime/RandomBindings.gen.h"

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
TEST(RandomBindings, TableNamesInOrder)
{
    const char* expected[] = {"set_seed",
                              "InitState",
                              "get_seed",
                              "INTERNAL_get_state",
                              "INTERNAL_set_state",
                              "get_value",
                              "Range",
                              "RandomRangeInt",
                              "INTERNAL_get_onUnitSphere",
                              "INTERNAL_get_insideUnitSphere",
                              "GetRandomUnitCircle",
                              "INTERNAL_get_rotation",
                              "INTERNAL_get_rotationUniform"};
    ASSERT_EQ(RandomBindings::kInternalCallCount, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(std::string(RandomBindings::kInternalCalls[i].managedName),
                  std::string("OrvixEngine.Random::") + expected[i]);
}

TEST(RandomBindings, InitStateAndSeed)
{
    RandomBindings::InitState(5);
    RandomBindings::State state;
    RandomBindings::INTERNAL_get_state(&state);
    EXPECT_EQ(state.x, 5u);
    EXPECT_EQ(state.y, 472231674u);
    EXPECT_EQ(state.z, 2253902499u);
    EXPECT_EQ(state.w, 2262062416u);
    EXPECT_EQ(RandomBindings::get_seed(), 5);
    RandomBindings::get_value();
    EXPECT_NE(RandomBindings::get_seed(), 5) << "the first state word moves on after a draw";

    RandomBindings::set_seed(5);
    float first = RandomBindings::get_value();
    RandomBindings::INTERNAL_set_state(state);
    EXPECT_EQ(RandomBindings::get_value(), first) << "state round trip replays the sequence";
}

TEST(RandomBindings, IntegerRangeEdges)
{
    RandomBindings::InitState(9);
    RandomBindings::State before, after;
    RandomBindings::INTERNAL_get_state(&before);
    EXPECT_EQ(RandomBindings::RandomRangeInt(3, 3), 3);
    RandomBindings::INTERNAL_get_state(&after);
    EXPECT_EQ(before.w, after.w) << "equal ends draw nothing";
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(RandomBindings::RandomRangeInt(0, 1), 0);
        int v = RandomBindings::RandomRangeInt(10, 0);
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 10);
        RandomBindings::RandomRangeInt(INT_MIN, INT_MAX);
        RandomBindings::RandomRangeInt(INT_MAX, INT_MIN);
    }
    RandomBindings::INTERNAL_get_state(&after);
    EXPECT_NE(before.w, after.w);
}

TEST(RandomBindings, ShapesUseTheScriptingGenerator)
{
    RandomBindings::InitState(1);
    Vector3f onSphere;
    RandomBindings::INTERNAL_get_onUnitSphere(&onSphere);
    Rand expected(1);
    float z = 1.0f - 2.0f * expected.GetFloat();
    EXPECT_EQ(onSphere.z, z);
    Vector3f inside;
    RandomBindings::INTERNAL_get_insideUnitSphere(&inside);
    EXPECT_LE(Magnitude(inside), 1.0f + 1e-5f);
    Vector2f circle;
    RandomBindings::GetRandomUnitCircle(&circle);
    EXPECT_LE(circle.x * circle.x + circle.y * circle.y, 1.0f + 1e-5f);
    Quaternionf q, u;
    RandomBindings::INTERNAL_get_rotation(&q);
    RandomBindings::INTERNAL_get_rotationUniform(&u);
    EXPECT_GE(q.w, 0.0f);
    EXPECT_GE(u.w, 0.0f);
    float r = RandomBindings::Range(2.0f, 2.0f);
    EXPECT_EQ(r, 2.0f);
}
} // namespace
