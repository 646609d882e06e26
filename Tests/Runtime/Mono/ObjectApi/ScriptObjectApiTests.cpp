// The argument faults of the object API that managed callers must see,
// without a runtime: the raisers are recorded instead.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Runtime/Mono/ManagedArgumentErrors.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ObjectApi/ScriptComponentSearch.h"
#include "Runtime/Mono/ObjectApi/ScriptMessages.h"

namespace
{
std::vector<std::string> g_Raised;

void RecordRaise(const char* message)
{
    g_Raised.push_back(message);
}

class ScriptObjectApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Raised.clear();
        SetManagedArgumentRaiser(&RecordRaise);
        SetManagedEngineExceptionRaiser(&RecordRaise);
    }
    void TearDown() override
    {
        SetManagedArgumentRaiser(nullptr);
        SetManagedEngineExceptionRaiser(nullptr);
    }
};

TEST_F(ScriptObjectApiTest, ANullTypeIsRefusedByEveryQueryForm)
{
    ComponentSearchRequest request;
    EXPECT_EQ(RunComponentQuery(request), nullptr);
    request.singleResult = 1;
    request.recursive = 1;
    EXPECT_EQ(RunComponentQuery(request), nullptr);
    ASSERT_EQ(g_Raised.size(), 2u);
    for (const std::string& message : g_Raised)
        EXPECT_EQ(message, "Type cannot be null.");
}

TEST_F(ScriptObjectApiTest, RepeatRatesAtOrBelowTheLimitRaiseBeforeAnythingIsQueued)
{
    struct Case
    {
        float rate;
        bool raises;
    };
    const Case cases[] = {{0.000001f, true},
                          {0.00001f, true},
                          {std::numeric_limits<float>::quiet_NaN(), true},
                          {-1.0f, true},
                          {0.0f, false},
                          {0.00002f, false},
                          {3.0f, false}};
    for (const Case& c : cases)
    {
        g_Raised.clear();
        InvokeScriptMethod(nullptr, nullptr, 1.0f, c.rate);
        ASSERT_EQ(g_Raised.size(), c.raises ? 1u : 0u) << c.rate;
        if (c.raises)
        {
            EXPECT_EQ(g_Raised[0], "Invoke repeat rate has to be larger than 0.00001F)");
        }
    }
}
} // namespace
