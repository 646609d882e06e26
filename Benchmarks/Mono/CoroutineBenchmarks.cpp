// Ten thousand coroutines of one script component stepped by the frame pass
// of the delayed-call manager, as the player loop steps them, against the
// bare loop of the runtime calls they are made of: "InvokeMoveNext" on the
// same ten thousand enumerators. Over the real runtime and the coroutine test
// scripts, in the object world the coroutine process tests use.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Mono/CoreInvokers.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/MonoBehaviour/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Tests/Runtime/Mono/ObjectApi/Process/ObjectApiProcessWorld.h"

namespace
{
constexpr int kCoroutines = 10000;

class CoroutineWorld : public orvix::test::ObjectApiProcessTest
{
public:
    void TestBody() override {}

    bool Start()
    {
        SetUp();
        if (HasFatalFailure())
            return false;
        GameObject& holder = NewGameObject("Holder");
        holder.Activate();
        stepper = &AddScript(holder, "Stepper");
        forever = QueryManagedMethod(ScriptClass("Stepper"), "Forever", 0, kManagedMethodAny);
        return stepper->GetInstance() != nullptr && forever != nullptr;
    }

    // A new enumerator of the endless coroutine, kept from the collector.
    ManagedObjectRef NewEnumerator(ManagedHandle& handle)
    {
        MonoObject* exception = nullptr;
        auto* enumerator =
            reinterpret_cast<ManagedObjectRef>(InvokeManagedMethod(forever, stepper->GetInstance(), nullptr, &exception));
        if (exception != nullptr)
            return nullptr;
        NewStrongManagedHandle(handle, enumerator);
        return enumerator;
    }

    // The frame pass of a later frame.
    void FramePass()
    {
        Clock() += 0.1;
        m_Delayed->Update(kRunFrame);
    }

    MonoBehaviour* stepper = nullptr;
    MonoMethod* forever = nullptr;
};

CoroutineWorld* GetWorld()
{
    static CoroutineWorld* world = [] {
        auto* made = new CoroutineWorld();
        return made->Start() ? made : nullptr;
    }();
    return world;
}

void BM_CoroutinesStepped(benchmark::State& state)
{
    CoroutineWorld* world = GetWorld();
    if (world == nullptr)
    {
        state.SkipWithError("the runtime or the scripts did not start");
        return;
    }
    std::vector<ManagedHandle> handles(kCoroutines);
    for (ManagedHandle& handle : handles)
    {
        Coroutine* running = nullptr;
        ManagedObjectRef enumerator = world->NewEnumerator(handle);
        if (enumerator == nullptr || !StartCoroutineManaged(*world->stepper, enumerator, nullptr, &running) ||
            running == nullptr)
        {
            state.SkipWithError("a coroutine did not start");
            return;
        }
    }
    for (auto _ : state)
        world->FramePass();
    state.SetItemsProcessed(state.iterations() * kCoroutines);
    world->stepper->StopAllCoroutines();
    for (ManagedHandle& handle : handles)
        FreeManagedHandle(handle);
}
BENCHMARK(BM_CoroutinesStepped)->Unit(benchmark::kMillisecond);

void BM_BareInvokeMoveNext(benchmark::State& state)
{
    CoroutineWorld* world = GetWorld();
    if (world == nullptr)
    {
        state.SkipWithError("the runtime or the scripts did not start");
        return;
    }
    std::vector<ManagedHandle> handles(kCoroutines);
    std::vector<ManagedObjectRef> enumerators;
    enumerators.reserve(kCoroutines);
    for (ManagedHandle& handle : handles)
        enumerators.push_back(world->NewEnumerator(handle));
    for (auto _ : state)
    {
        for (ManagedObjectRef enumerator : enumerators)
        {
            uint8_t hasMore = 0;
            ScriptingException* exception = nullptr;
            CoreInvoker::SetupCoroutineInvokeMoveNext(enumerator, &hasMore, &exception);
            benchmark::DoNotOptimize(hasMore);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCoroutines);
    for (ManagedHandle& handle : handles)
        FreeManagedHandle(handle);
}
BENCHMARK(BM_BareInvokeMoveNext)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
