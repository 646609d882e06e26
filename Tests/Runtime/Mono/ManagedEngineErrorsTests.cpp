#include "Runtime/Mono/ManagedEngineErrors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/Support/LogCapture.h"

namespace
{
std::vector<std::string> g_Raised;
void RecordRaise(const char* message)
{
    g_Raised.push_back(message);
}

TEST(ManagedEngineErrors, RaisersPassTheirTextOrLogWithoutARuntime)
{
    g_Raised.clear();
    SetManagedEngineExceptionRaiser(&RecordRaise);
    SetManagedNullReferenceRaiser(&RecordRaise);
    RaiseEngineException("Transform child out of %s", "bounds");
    ScriptingWrapper wrapper{};
    RaiseNullReference(&wrapper);
    RaiseNullReference(nullptr);
    EXPECT_EQ(g_Raised, (std::vector<std::string>{"Transform child out of bounds", "", ""}));
    SetManagedEngineExceptionRaiser(nullptr);
    SetManagedNullReferenceRaiser(nullptr);

    orvix::test::LogMessageRecorder recorder;
    RaiseEngineException("no runtime %d", 7);
    ASSERT_EQ(recorder.CountContaining("no runtime 7"), 1u);
    EXPECT_EQ(recorder.Messages()[0].mode, kLogModeError);
    EXPECT_EQ(g_Raised.size(), 3u);
}
} // namespace
