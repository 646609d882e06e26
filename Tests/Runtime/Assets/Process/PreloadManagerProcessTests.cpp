// The loading queue over the real runtime (the platform's Mono behind the
// shim), started once for this process: the loading thread attaches to the
// main thread's domain for real, and operations handed to scripts complete
// through the managed classes of a fixture assembly.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/PreloadManagerObjectLoading.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoManager/ManagedCallEntry.h"
#include "Runtime/Threading/SleepSeconds.h"
#include "Tests/Runtime/Mono/RealRuntimeStart.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "artifacts/generated/common/runtime/ResourcesBindings.gen.h"
#include "artifacts/generated/common/runtime/RuntimeBindingsRegistration.h"

namespace
{
const std::string kData = ORVIX_PRELOAD_DATA_FOLDER;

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
        InstallManagedCallEntry();
        RegisterAsyncOperationBindings();
        RegisterResourcesBindings();
        MonoApiTable& mono = GetMonoApi();
        MonoAssembly* fixture = mono.mono_domain_assembly_open(
            mono.mono_domain_get(), (kData + "/Managed/OrvixAsyncOperationFixture.dll").c_str());
        result.fixture = fixture != nullptr ? mono.mono_assembly_get_image(fixture) : nullptr;
        return result;
    }();
    return runtime;
}

// What the loading thread saw of the runtime while it performed.
class ProbeOperation : public PreloadManagerOperation
{
public:
    explicit ProbeOperation(std::atomic<int>* destroyed = nullptr)
        : PreloadManagerOperation(kMemTest), m_Destroyed(destroyed)
    {
    }
    ~ProbeOperation() override
    {
        if (m_Destroyed != nullptr)
            ++*m_Destroyed;
    }
    void Perform() override
    {
        MonoApiTable& mono = GetMonoApi();
        domain = mono.mono_domain_get();
        attached = domain != nullptr && mono.mono_thread_current() != nullptr;
    }

    std::atomic<MonoDomain*> domain{nullptr};
    std::atomic<bool> attached{false};

private:
    std::atomic<int>* m_Destroyed;
};

class PreloadManagerProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartedRuntime().start.started) << StartedRuntime().start.log;
        ASSERT_NE(StartedRuntime().fixture, nullptr);
    }
    void TearDown() override { DestroyPreloadManager(); }

    MonoObject* Call(const char* method, int parameterCount, void** arguments)
    {
        MonoApiTable& mono = GetMonoApi();
        MonoClass* probe = mono.mono_class_from_name(StartedRuntime().fixture, "OrvixEngine", "AsyncProbe");
        MonoMethod* found = mono.mono_class_get_method_from_name(probe, method, parameterCount);
        EXPECT_NE(found, nullptr) << method;
        if (found == nullptr)
            return nullptr;
        MonoObject* exception = nullptr;
        MonoObject* result = mono.mono_runtime_invoke(found, nullptr, arguments, &exception);
        EXPECT_EQ(exception, nullptr) << method;
        return result;
    }
    template<class T> T CallOn(const char* method, ScriptingWrapper* wrapper)
    {
        void* arguments[] = {wrapper};
        MonoObject* boxed = Call(method, 1, arguments);
        return boxed != nullptr ? *static_cast<T*>(GetMonoApi().mono_object_unbox(boxed)) : T{};
    }
    int Completions()
    {
        MonoObject* boxed = Call("Completions", 0, nullptr);
        return boxed != nullptr ? *static_cast<int*>(GetMonoApi().mono_object_unbox(boxed)) : -1;
    }
};

TEST_F(PreloadManagerProcessTest, TheLoadingThreadPerformsAttachedToTheMainThreadsDomainEachTimeItStarts)
{
    PreloadManager& manager = GetPreloadManager();
    MonoDomain* mainDomain = GetMonoApi().mono_domain_get();
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        ProbeOperation operation;
        manager.AddToQueue(&operation);
        manager.WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation.IsDone());
        EXPECT_TRUE(operation.attached.load());
        EXPECT_EQ(operation.domain.load(), mainDomain);
        // The thread detaches and ends; the next operation starts a new one.
        manager.Stop();
    }
}

TEST_F(PreloadManagerProcessTest, CompletionRunsTheManagedEventOnceOnTheWrapperAndFreesItsHandle)
{
    std::atomic<int> destroyed{0};
    auto* operation = new (kMemTest, 16, __FILE__, __LINE__) ProbeOperation(&destroyed);
    ScriptingWrapper* wrapper = NewAsyncOperationWrapper(operation, "AsyncOperation");
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(GetNativeObjectPointer(wrapper), operation);
    EXPECT_NE(operation->GetScriptingHandle().handle, -1) << "the operation keeps its wrapper";
    const int before = Completions();
    GetPreloadManager().AddToQueue(operation);
    EXPECT_FALSE(CallOn<bool>("IsDone", wrapper));
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(CallOn<bool>("IsDone", wrapper)) << "through the binding";
    EXPECT_EQ(Completions(), before + 1) << "once";
    EXPECT_TRUE(CallOn<bool>("WasLastCompleted", wrapper));
    EXPECT_EQ(operation->GetScriptingHandle().handle, -1) << "the strong handle is freed after the event";
    EXPECT_EQ(operation->GetReferenceCount(), 1) << "the wrapper's";
    CallOn<bool>("Destroy", wrapper);
    EXPECT_EQ(destroyed.load(), 1) << "the wrapper's release destroys it";
}

TEST_F(PreloadManagerProcessTest, BindingsFromScripts)
{
    auto* operation = new (kMemTest, 16, __FILE__, __LINE__) ProbeOperation();
    ScriptingWrapper* wrapper = NewAsyncOperationWrapper(operation, "AsyncOperation");
    ASSERT_NE(wrapper, nullptr);
    {
        orvix::test::EngineMessageCapture capture;
        int value = -1;
        void* arguments[] = {wrapper, &value};
        MonoObject* boxed = Call("SetPriority", 2, arguments);
        ASSERT_NE(boxed, nullptr);
        EXPECT_EQ(*static_cast<int*>(GetMonoApi().mono_object_unbox(boxed)), 0);
        EXPECT_EQ(capture.CountStartingWith("Priority can't be set to negative value"), 1);
        value = 6;
        boxed = Call("SetPriority", 2, arguments);
        EXPECT_EQ(*static_cast<int*>(GetMonoApi().mono_object_unbox(boxed)), 6);
    }
    MonoObject* messages = Call("CallsOnAnEmptyWrapper", 0, nullptr);
    ASSERT_NE(messages, nullptr);
    EXPECT_STREQ(ReadManagedString(reinterpret_cast<ManagedStringRef>(messages), kMemString).c_str(),
                 "GetRef;GetRef;GetRef;GetRef;GetRef;GetRef;")
        << "every call but the destroy raises";
    CallOn<bool>("Destroy", wrapper);
}

TEST_F(PreloadManagerProcessTest, ScriptsResourceCallsReturnQueuedOperations)
{
    ScriptingWrapper* unload = ResourcesBindings::UnloadUnusedAssets();
    ASSERT_NE(unload, nullptr);
    EXPECT_FALSE(CallOn<bool>("IsResourceRequest", unload));
    auto* native = static_cast<AsyncOperation*>(GetNativeObjectPointer(unload));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetMemoryLabel(), kMemDefault);
    ScriptingWrapper* load = ResourcesBindings::LoadAsyncInternal(NewManagedStringInRuntime("missing", 7));
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(CallOn<bool>("IsResourceRequest", load));
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    for (ScriptingWrapper* wrapper : {unload, load})
    {
        EXPECT_TRUE(CallOn<bool>("IsDone", wrapper));
        EXPECT_FLOAT_EQ(CallOn<float>("Progress", wrapper), 1.0f);
        CallOn<bool>("Destroy", wrapper);
    }
}
} // namespace
