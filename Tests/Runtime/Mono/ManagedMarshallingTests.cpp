#include "Runtime/Mono/ManagedMarshalling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedErrors.h"

namespace
{
std::vector<std::string> g_Raised;

void RecordRaise(const char* message)
{
    g_Raised.push_back(message);
}

class ManagedMarshallingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Raised.clear();
        SetManagedNullReferenceRaiser(&RecordRaise);
    }
    void TearDown() override { SetManagedNullReferenceRaiser(nullptr); }
};

TEST_F(ManagedMarshallingTest, ANullOrDeadWrapperRaisesNullReferenceWithAnEmptyMessage)
{
    int native = 0;
    ScriptingWrapper live{};
    live.cachedNativePointer = &native;
    ScriptingWrapper dead{};
    struct Case
    {
        ManagedObjectRef wrapper;
        void* expected;
        size_t raises;
    };
    const Case cases[] = {{nullptr, nullptr, 1}, {&dead, nullptr, 1}, {&live, &native, 0}};
    for (const Case& c : cases)
    {
        g_Raised.clear();
        EXPECT_EQ(GetNativeObjectOrThrow(&c.wrapper), c.expected);
        ASSERT_EQ(g_Raised.size(), c.raises);
        if (c.raises != 0)
        {
            EXPECT_EQ(g_Raised[0], "");
        }
    }
    g_Raised.clear();
    EXPECT_EQ(GetNativeObjectOrThrow(nullptr), nullptr);
    EXPECT_EQ(g_Raised.size(), 1u);
}

TEST_F(ManagedMarshallingTest, ANullStringArrayEmptiesTheVector)
{
    EngineStringVector vector;
    vector.push_back(EngineString("left over"));
    vector.push_back(EngineString("too"));
    ScriptingStringArrayToVector(nullptr, vector);
    EXPECT_TRUE(vector.empty());
}

TEST_F(ManagedMarshallingTest, NullElementsBecomeEmptyStrings)
{
    // Two null elements laid out as the runtime lays out a string[].
    std::vector<uint64_t> storage(4 + 2, 0);
    auto* array = reinterpret_cast<ScriptingArray*>(storage.data());
    array->maxLength = 2;
    EngineStringVector vector;
    vector.push_back(EngineString("shrinks"));
    vector.push_back(EngineString("grows"));
    vector.push_back(EngineString("away"));
    ScriptingStringArrayToVector(array, vector);
    ASSERT_EQ(vector.size(), 2u);
    EXPECT_TRUE(vector[0].empty());
    EXPECT_TRUE(vector[1].empty());
}
} // namespace
