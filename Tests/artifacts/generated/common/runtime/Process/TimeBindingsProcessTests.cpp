// The time calls over the real runtime (the platform's Mono behind the shim),
// started once for this process: a fixture assembly's scripts read and set
// the time manager through the 23 internal calls as the registrar names them.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Tests/Runtime/Mono/RealRuntimeStart.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/common/runtime/RuntimeBindingsRegistration.h"

namespace
{
const std::string kData = ORVIX_TIME_DATA_FOLDER;

double g_Now = 0.0;
double FakeClock()
{
    return g_Now;
}

struct Runtime
{
    orvix::test::RealRuntimeStart start;
    MonoImage* fixture = nullptr;
};

const Runtime& StartedRuntime()
{
    static const Runtime runtime = [] {
        Runtime result{orvix::test::StartRealRuntime(kData)};
        if (!result.start.started)
            return result;
        RegisterTimeBindings();
        MonoApiTable& mono = GetMonoApi();
        MonoAssembly* fixture =
            mono.mono_domain_assembly_open(mono.mono_domain_get(), (kData + "/Managed/OrvixTimeFixture.dll").c_str());
        result.fixture = fixture != nullptr ? mono.mono_assembly_get_image(fixture) : nullptr;
        return result;
    }();
    return runtime;
}

class TimeBindingsProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartedRuntime().start.started) << StartedRuntime().start.log;
        ASSERT_NE(StartedRuntime().fixture, nullptr);
        g_Now = 10.0;
        TimeManager::SetClock(&FakeClock);
        time = new TimeManager(kMemBaseObject, kObjectCreateNormal);
        time->Reset();
        time->AwakeAfterLoad(0);
        time->ResetTime(true);
        SetGameManagerByIndex(kTimeManager, time);
    }
    void TearDown() override
    {
        SetGameManagerByIndex(kTimeManager, nullptr);
        delete time;
        TimeManager::SetClock(nullptr);
    }

    template<class T> T Call(const char* method, void* argument = nullptr)
    {
        MonoApiTable& mono = GetMonoApi();
        MonoClass* probe = mono.mono_class_from_name(StartedRuntime().fixture, "OrvixEngine", "TimeProbe");
        MonoMethod* found = mono.mono_class_get_method_from_name(probe, method, argument != nullptr ? 1 : 0);
        EXPECT_NE(found, nullptr) << method;
        if (found == nullptr)
            return T{};
        void* arguments[] = {argument};
        MonoObject* exception = nullptr;
        MonoObject* boxed = mono.mono_runtime_invoke(found, nullptr, argument != nullptr ? arguments : nullptr,
                                                     &exception);
        EXPECT_EQ(exception, nullptr) << method;
        return boxed != nullptr ? *static_cast<T*>(mono.mono_object_unbox(boxed)) : T{};
    }

    TimeManager* time = nullptr;
};

TEST_F(TimeBindingsProcessTest, ScriptsReadTheClocksOfTheTimeManager)
{
    time->SetCaptureFrameRate(4);
    time->Update();
    time->Update();
    EXPECT_EQ(Call<float>("FrameTime"), 0.5f);
    EXPECT_EQ(Call<float>("Delta"), 0.25f);
    EXPECT_EQ(Call<int>("Frames"), 2002);
    EXPECT_EQ(Call<float>("SceneTime"), 0.5f);
    EXPECT_FALSE(Call<bool>("InFixedStep"));
    ASSERT_TRUE(time->CheckFixedStep());
    EXPECT_TRUE(Call<bool>("InFixedStep"));
    EXPECT_EQ(Call<float>("FixedTime"), 0.0f);
    g_Now += 2.5;
    EXPECT_EQ(Call<float>("Realtime"), 2.5f);
}

TEST_F(TimeBindingsProcessTest, ScriptsSetTheTimeManagerWithItsChecks)
{
    float scale = 100.0f;
    EXPECT_EQ(Call<float>("SetScale", &scale), 100.0f);
    float tooLarge = 100.5f;
    orvix::test::LogCapture log;
    EXPECT_EQ(Call<float>("SetScale", &tooLarge), 100.0f);
    EXPECT_TRUE(log.Contains("Time.timeScale is out of range. Needs to be between 0 and 100."));
    float zero = 0.0f;
    EXPECT_EQ(Call<float>("SetFixedDelta", &zero), 0.0001f);
    float maximum = 0.5f;
    EXPECT_EQ(Call<float>("SetMaximum", &maximum), 1.0f);
    int rate = -3;
    EXPECT_EQ(Call<int>("SetCapture", &rate), -3);
    EXPECT_EQ(time->GetCaptureFrameRate(), -3);
}
} // namespace
